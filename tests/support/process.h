// Runs a real program as a child process, capturing what it prints.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
    std::string out;
    std::string err;
    int code = -1;
};

/// Runs argv (argv[0] a full path) in folder with input on standard input.
ProcessResult RunProcess(const std::vector<std::string> &argv, const std::string &folder,
                         const std::string &input = "");

/// The full path of the built velmora-cmd, which lies beside the test programs.
std::string InterpreterProgram();

/// Runs velmora-cmd (or program) /C commandLine in folder.
ProcessResult RunInterpreter(const std::string &commandLine, const std::string &folder,
                             const std::string &input = "", const std::string &program = "");

/// The text with every "\n" turned into CR LF, for writing expected console output.
std::string Crlf(const std::string &text);

} // namespace testing_support
