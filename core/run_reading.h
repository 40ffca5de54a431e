// How the run reads the fields: the driver's loop line through cmd's phases, down to the names
// creach.bat's COPY is given, so that what the question, the refusals and the outcome say of a
// name is what the run will make of it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scripts.h"

namespace core {

/// The value of an environment variable, or an empty text when it is not set.
using EnvironmentLookup = std::function<std::string(const std::string &name)>;

/// cmd's percent phase of a line of a batch file that was started with these arguments (none
/// for cr.bat): "%%" is one '%', an argument's reference its text, a variable its value (an
/// unset one nothing), and a lone '%' goes.
std::string PercentPhase(std::string_view line, const std::vector<std::string> &arguments,
                         const EnvironmentLookup &environment);

/// A name as the system keeps it when a file is made: its folders parted at '\' and '/', "."
/// parts gone and ".." parts taking the folder before them away, the dots and blanks that end
/// a part dropped (Windows drops them). A trailing separator stays: no file can be made so.
std::string PathAsMade(std::string_view name);

/// What of a field the run would read as a command of its own.
struct CommandMark {
    std::string field; ///< "Test Sequence", "Temp Input", "Input", "Input's extension", ...
    std::string text;  ///< the item of the Test Sequence, or the field's text, that holds it
    std::string mark;  ///< "&", ")", or "\n" for the line marker
    /// What the run would do with it, as a clause: "which the run reads as ...".
    std::string reading;
};

/// The first character of the fields that the run would read as a command: an operator outside
/// quotes, a parenthesis in the Test Sequence (it ends the loop's list), a line break or line
/// marker in any field (it ends the loop's line); nothing when there is none.
std::optional<CommandMark> CommandInFields(const CreateSettings &settings);

/// What the run gives creach.bat for one item of the loop, read as cmd reads the driver's line.
struct RunReading {
    bool read = false; ///< false when the line is not one loop of one CALL
    /// CALL's arguments after its name, quotes kept: the index, the input file, the input
    /// copy's name, the output file, the output copy's name, when the names part as written.
    std::vector<std::string> arguments;
    /// The copies' names as COPY makes them (PathAsMade), "Test01\test.in".
    std::string inputCopy, outputCopy;
};
RunReading ReadRun(const CreateSettings &settings, std::string_view item,
                   const EnvironmentLookup &environment);

/// The lines under the question for what the run will split or rewrite: items of the Test
/// Sequence the loop reads otherwise than written, and names that creach.bat gets otherwise
/// than the fields give them (for the first test, item).
std::vector<std::string> RewriteNotes(const CreateSettings &settings, std::string_view item,
                                      const EnvironmentLookup &environment);

} // namespace core
