// The names that stand for a device in every folder, as the system reads a name: the
// interpreter opens the device, and the program's looks at the folder take no file of such a
// name for a file.
#pragma once

#include <cstddef>
#include <string_view>

namespace cmd {

/// True when the part of a path names a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9 or
/// LPT1-9, in any case, with any extension and with the dots and blanks Windows drops; isNul,
/// when given, is set to whether it is NUL.
constexpr bool IsDeviceName(std::string_view part, bool *isNul = nullptr) {
    if (isNul)
        *isNul = false;
    // Every device name is three to seven characters and begins with C, P, A, N or L: most
    // names are told at their first character.
    if (part.size() < 3 ||
        std::string_view("cpanl").find(static_cast<char>(part[0] | 0x20)) == std::string_view::npos)
        return false;
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.'))
        base.remove_suffix(1);
    if (base.size() < 3 || base.size() > 7)
        return false;
    auto is = [&base](std::string_view device) {
        if (base.size() != device.size())
            return false;
        for (std::size_t i = 0; i < base.size(); ++i) {
            const char c =
                base[i] >= 'a' && base[i] <= 'z' ? static_cast<char>(base[i] - 32) : base[i];
            if (c != device[i])
                return false;
        }
        return true;
    };
    if (isNul)
        *isNul = is("NUL");
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (is(device))
            return true;
    if (base.size() != 4 || base[3] < '1' || base[3] > '9')
        return false;
    const std::string_view family = base.substr(0, 3);
    base = family;
    return is("COM") || is("LPT");
}

} // namespace cmd
