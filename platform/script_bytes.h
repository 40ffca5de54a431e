// The bytes a script is written as, on every system.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// The lines, each ended by CR LF, in one string allocated once at its size: a script of one
/// line of many megabytes is not held twice while it is put together.
inline std::string ScriptBytes(const std::vector<std::string> &lines) {
    size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string &line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

} // namespace platform
