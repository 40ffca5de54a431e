// How the program writes numbers in what it says: counts with their thousands grouped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cmd {

/// The number with a comma between each group of three digits: "98,999".
inline std::string Grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace cmd
