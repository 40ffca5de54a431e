// The two batch scripts of a Create run: the per-test creach.bat and the driver cr.bat.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

/// The names the two scripts are written under, in the working folder.
inline constexpr const char *kEachScriptName = "creach.bat";
inline constexpr const char *kDriverScriptName = "cr.bat";

/// The seven field texts one Create run uses, taken unchanged from the window.
struct CreateSettings {
    std::string TestSeq = "01,02,03,04,05,06,07,08,09,10";
    std::string TmpInp = "test.in#";
    std::string Input = "test";
    std::string ExtInp = "in";
    std::string TmpOut = "test.ou#";
    std::string Output = "test";
    std::string ExtOut = "out";
};

/// The name and extension each input copy gets, and each output copy: "test.in", "test.out".
inline std::string InputTarget(const CreateSettings &settings) {
    return settings.Input + "." + settings.ExtInp;
}
inline std::string OutputTarget(const CreateSettings &settings) {
    return settings.Output + "." + settings.ExtOut;
}

/// The stored per-test template; %1..%5 are the interpreter's batch parameters.
extern const char *const kEachTemplate;
/// The stored driver template; %1..%5 are the program's own placeholders.
extern const char *const kDriverTemplate;

/// The five lines of creach.bat.
std::vector<std::string> BuildEachScript();

/// The longest line cmd.exe reads whole from a batch file, in bytes without the CR LF.
inline constexpr std::size_t kMaxScriptLine = 8191;

/// The lines of cr.bat for these settings (three when no value holds a line marker). A for
/// line longer than kMaxScriptLine carries its items over as many for lines as it needs.
std::vector<std::string> BuildDriverScript(const CreateSettings &settings);

/// The items of the driver's for set, in order, split where cmd itself splits them; nothing
/// when the set is more than a plain list (an operator, an unclosed quote, a line marker).
std::optional<std::vector<std::string>> LoopItems(const CreateSettings &settings);

/// Items of the loop's set that the loop runs otherwise than they are written ("0^1" runs 01,
/// "01^,02" runs 01 and 02): the first few, and how many there are.
struct SetRewrites {
    struct Item {
        std::string written;
        std::vector<std::string> run;
    };
    std::vector<Item> shown;
    std::size_t count = 0;
};
SetRewrites RewrittenItems(const CreateSettings &settings, std::size_t shown);

} // namespace core
