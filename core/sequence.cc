// The numeric test sequence behind Make, and the digits-only rule of the From and To fields.
#include "core/sequence.h"

#include <cstring>

namespace core {

namespace {

constexpr std::int64_t kMaxIndex = 2147483647;
constexpr size_t kMaxIndexText = 255;

int DigitCount(std::int64_t value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

std::int64_t ReadIndex(std::string_view text) {
    if (text.empty() || text.size() > kMaxIndexText)
        return 0;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > kMaxIndex)
            return 0;
    }
    return value;
}

std::uint64_t SequenceLength(std::int64_t from, std::int64_t to, bool addZero) {
    if (to < from)
        return 0;
    const int width = DigitCount(to);
    std::uint64_t length = static_cast<std::uint64_t>(to - from); // the commas
    std::int64_t low = 0, high = 9;
    for (int digits = 1; digits <= width; ++digits) {
        const std::int64_t a = std::max(from, low), b = std::min(to, high);
        if (a <= b)
            length += static_cast<std::uint64_t>(b - a + 1) *
                      static_cast<std::uint64_t>(addZero ? width : digits);
        low = high + 1;
        high = high * 10 + 9;
    }
    return length;
}

std::optional<std::string> MakeSequence(std::string_view fromText, std::string_view toText,
                                        bool addZero) {
    const std::int64_t from = ReadIndex(fromText), to = ReadIndex(toText);
    if (to < from)
        return std::nullopt;
    const int width = DigitCount(to);
    std::string text(SequenceLength(from, to, addZero), '\0');

    // Count in a decimal buffer instead of formatting each number: the current value sits
    // right-aligned in digits, zero-filled to the width.
    char digits[16];
    std::memset(digits, '0', sizeof digits);
    const int end = 16;
    int significant = DigitCount(from);
    for (std::int64_t v = from, k = end - 1; k >= end - significant; --k, v /= 10)
        digits[k] = static_cast<char>('0' + v % 10);
    char* out = text.data();
    for (std::int64_t i = from;; ++i) {
        const int shown = addZero ? width : significant;
        std::memcpy(out, digits + end - shown, static_cast<size_t>(shown));
        out += shown;
        if (i == to)
            break; // checked before the increment, so 2147483647 ends the loop
        *out++ = ',';
        int k = end - 1;
        while (digits[k] == '9')
            digits[k--] = '0';
        ++digits[k];
        significant = std::max(significant, end - k);
    }
    return text;
}

std::string DigitsOnly(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

} // namespace core
