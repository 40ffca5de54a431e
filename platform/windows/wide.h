// UTF-8 inside the program, UTF-16 at the Windows API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// Converts text between UTF-8 and UTF-16 in two calls each way: the first, given no buffer,
// returns the length needed, and the second fills a string of just that length.
inline std::wstring Wide(std::string_view text) {
    // The API takes a length of zero as an error, so empty text is answered before the call.
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

inline std::string Narrow(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

} // namespace platform
