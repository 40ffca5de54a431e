// A command line's rule as platform/command_line.cc holds them, but that runs the command
// itself: the library of the command line is held to the standard library without its system.
#include <cstdlib>
#include <string>

namespace platform {

int RunCommandLine(const std::string &line) {
    return std::system(line.c_str());
}

} // namespace platform
