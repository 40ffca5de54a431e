// The numeric test sequence behind Make, and the digits-only rule of the From and To fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

/// Reads an index field: empty, longer than 255 characters or above 2147483647 reads as 0.
std::int64_t ReadIndex(std::string_view text);

/// The exact length of the sequence text from..to (to >= from), commas included.
std::uint64_t SequenceLength(std::int64_t from, std::int64_t to, bool addZero);

/// Told of a fresh buffer of this size just before it is filled once, front to back (the
/// system may back it with large pages); null for no such advice.
using BufferAdvice = void (*)(void *data, std::size_t size);

/// The comma-separated numbers from..to, zero-padded to the width of to when addZero is set;
/// nothing when to is below from. Throws std::bad_alloc when the text does not fit in memory.
std::optional<std::string> MakeSequence(std::string_view fromText, std::string_view toText,
                                        bool addZero, BufferAdvice advise = nullptr);

/// What Make does with a range: nothing (to below from), a text, or a refusal when the text
/// would be longer than the limit or cannot be allocated.
struct SequenceResult {
    enum class Kind { Unchanged, Made, TooLarge } kind = Kind::Unchanged;
    std::string text;
    std::int64_t from = 0, to = 0;
    std::uint64_t length = 0;
};

/// MakeSequence for a field that holds at most limit characters.
SequenceResult MakeSequenceWithin(std::string_view fromText, std::string_view toText, bool addZero,
                                  std::uint64_t limit, BufferAdvice advise = nullptr);

/// The text with every character other than the ASCII digits 0-9 removed.
std::string DigitsOnly(std::string_view text);

} // namespace core
