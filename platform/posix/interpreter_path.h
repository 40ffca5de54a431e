// Where the stand-in command interpreter is installed relative to the running program.
#pragma once

#include <string>

namespace platform {

/// True for a regular file this process may execute.
bool IsExecutableFile(const std::string &path);

/// The full path of velmora-cmd beside the running executable, else in ../libexec/velmora/
/// from it; empty when neither exists.
std::string InterpreterPath();

} // namespace platform
