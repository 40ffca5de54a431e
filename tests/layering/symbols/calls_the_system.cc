// Includes only what core may include, and calls into the system through it: <string> brings
// std::getenv and std::system along.
#include <string>

int RunsACommand(const std::string &command) {
    return std::system(command.c_str());
}

bool KnowsTheHome() {
    return std::getenv("HOME") != nullptr;
}
