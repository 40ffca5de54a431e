// libFuzzer target: scripts built from the input's bytes out of CALL, FOR, blocks, ECHO and
// operators, run for real in a scratch folder, eight files deep, so that every mix of nesting
// across CALLs meets the interpreter's depth and stack limits. A crash, a hang or a sanitizer
// report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "batch/interpreter.h"

namespace {

// Each input byte picks one piece. "call next" calls the script one level down, eight levels
// deep, from one place only; loops run once and no piece passes arguments or carets on, so the
// work does not double at every level.
constexpr const char *kPieces[] = {
    "for %%a in (1) do ",
    "for %%b in (\"x y\") do ",
    "(",
    ")",
    "call next ",
    "call ",
    "call call ",
    "echo x",
    " & ",
    " && ",
    " || ",
    "\r\n",
    "if ",
    "@echo off\r\n",
    "call :label",
    "echo %~1",
    "rem ",
    "%",
};
constexpr int kLevels = 8;

void Write(const std::string &name, const std::string &text) {
    if (FILE *file = std::fopen(name.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

std::string Level(std::string script, int level) {
    const std::string call = level + 1 < kLevels ? "call l" + std::to_string(level + 1) : "rem";
    for (size_t at; (at = script.find("call next")) != std::string::npos;)
        script.replace(at, 9, call);
    return script;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The scripts run in a scratch folder of their own; what they echo goes nowhere.
    char folder[] = "/tmp/velmora-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        std::abort();
    dup2(open("/dev/null", O_WRONLY), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string script = "@echo off\r\n";
    bool calls = false;
    for (size_t i = 0; i < size && i < 200; ++i) {
        std::string piece = kPieces[data[i] % (sizeof kPieces / sizeof kPieces[0])];
        if (piece == "call next ") {
            if (calls)
                piece = "echo y ";
            calls = true;
        }
        script += piece;
    }
    script += "\r\n";
    for (int level = 0; level < kLevels; ++level)
        Write("l" + std::to_string(level) + ".bat", Level(script, level));
    batch::Interpreter interpreter;
    (void)interpreter.RunCommandLine("l0.bat");
    return 0;
}
