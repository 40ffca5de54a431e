// The numeric test sequence behind Make, and the digits-only rule of the From and To fields.
#include "core/sequence.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace core {

namespace {

// Turns two text fields into a comma-separated run of numbers, working out the exact length before
// any text is built. MakeSequenceWithin reads the fields, compares the length with its limit and
// only then calls MakeSequence, which reads the same fields again, reserves once and fills the
// buffer through AppendRun. SequenceLength and AppendRun must agree on the width of each number,
// or the reserved size no longer matches the text. Nothing is kept between calls.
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

// The cap is tested after each digit, so value stays far below the 64-bit limit however long the
// field is. Leading zeros are accepted: "007" reads as 7. A rejected field gives 0, just as "0"
// does, so callers cannot tell them apart.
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

namespace {

// Appends a..b, each number zero-padded to width digits and followed by a comma. The current
// number is counted in a decimal buffer; whole runs of ten numbers sharing their leading digits
// are copied as one block, in which only the digits that changed are rewritten.
void AppendRun(std::string &out, std::int64_t a, std::int64_t b, int width) {
    // ReadIndex caps the values at ten digits, so width fits here and a stride of width + 1 fits
    // the 17 bytes per number in block.
    char digits[16];
    for (std::int64_t v = a, k = width - 1; k >= 0; --k, v /= 10)
        digits[k] = static_cast<char>('0' + v % 10);
    const auto appendOne = [&] {
        out.append(digits, static_cast<size_t>(width));
        out.push_back(',');
        int k = width - 1;
        while (k > 0 && digits[k] == '9')
            digits[k--] = '0';
        // After a number made of nines only, this leaves a non-digit in the first place. That
        // number must therefore be the last of the run, which is why callers never let a run pass
        // the largest number of its width.
        ++digits[k];
    };
    // Single numbers lead up to a multiple of ten, whole tens go out as blocks, and single numbers
    // finish. With width 2, 8..31 gives 08 and 09, the blocks 10-19 and 20-29, then 30 and 31.
    std::int64_t i = a;
    for (; i <= b && i % 10 != 0; ++i)
        appendOne();
    if (b - i + 1 >= 10) {
        const int stride = width + 1;
        char block[10 * 17];
        for (int k = 0; k < 10; ++k) {
            std::memcpy(block + k * stride, digits, static_cast<size_t>(width));
            block[k * stride + width - 1] = static_cast<char>('0' + k);
            block[k * stride + width] = ',';
        }
        for (; b - i + 1 >= 10; i += 10) {
            out.append(block, static_cast<size_t>(10 * stride));
            // Carries one into the digits before the last. The last digit stays '0' in the buffer,
            // so the closing loop can go on counting from it.
            int p = width - 2;
            while (p >= 0 && digits[p] == '9')
                digits[p--] = '0';
            if (p >= 0)
                ++digits[p];
            // Columns left of p did not change, so only those from p on are rewritten in the ten
            // numbers.
            for (int q = std::max(p, 0); q <= width - 2; ++q)
                for (int k = 0; k < 10; ++k)
                    block[k * stride + q] = digits[q];
        }
    }
    for (; i <= b; ++i)
        appendOne();
}

} // namespace

std::optional<std::string> MakeSequence(std::string_view fromText, std::string_view toText,
                                        bool addZero, BufferAdvice advise) {
    const std::int64_t from = ReadIndex(fromText), to = ReadIndex(toText);
    if (to < from)
        return std::nullopt;
    const int width = DigitCount(to);
    const std::uint64_t length = SequenceLength(from, to, addZero);
    std::string text;
    text.reserve(length + 1); // one allocation; the last comma is taken off at the end
    // Must stay between the reserve and the first append: the buffer exists but is still
    // unwritten, and the reserved size keeps it from moving later.
    if (advise)
        advise(text.data(), length + 1);
    if (addZero) {
        AppendRun(text, from, to, width);
    } else {
        // One run per digit count, so that each run has a single width: 8 to 11 becomes 8..9 and
        // 10..11.
        std::int64_t low = 0, high = 9;
        for (int digits = 1; digits <= width; ++digits, low = high + 1, high = high * 10 + 9)
            if (std::max(from, low) <= std::min(to, high))
                AppendRun(text, std::max(from, low), std::min(to, high), digits);
    }
    text.pop_back();
    return text;
}

SequenceResult MakeSequenceWithin(std::string_view fromText, std::string_view toText, bool addZero,
                                  std::uint64_t limit, BufferAdvice advise) {
    SequenceResult result;
    result.from = ReadIndex(fromText);
    result.to = ReadIndex(toText);
    if (result.to < result.from)
        return result;
    result.length = SequenceLength(result.from, result.to, addZero);
    // Set before the attempt, so that both the limit check and a failed allocation leave with this
    // kind. The length is already filled in for the caller by then.
    result.kind = SequenceResult::Kind::TooLarge;
    if (result.length > limit)
        return result;
    try {
        result.text = std::move(*MakeSequence(fromText, toText, addZero, advise));
        result.kind = SequenceResult::Kind::Made;
    } catch (const std::bad_alloc &) {
    }
    return result;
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
