// What of a folder's names may reach the scripts.
#include "core/name_gate.h"

#include "cmdlang/syntax.h"
#include "core/text.h"

namespace core {

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // No overlong form, no surrogate, nothing past U+10FFFF.
    const unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

bool ValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

IndexFault FixedTextFaultOf(std::string_view index) {
    if (!ValidUtf8(index))
        return IndexFault::NotText;
    IndexFault fault = IndexFault::None;
    // The gravest reason a character gives stands: a command before a separator, and so on.
    auto note = [&fault](IndexFault found) {
        if (fault == IndexFault::None || found < fault)
            fault = found;
    };
    for (const char c : index) {
        const auto byte = static_cast<unsigned char>(c);
        if (cmd::IsOperator(c) || c == '(' || c == ')')
            note(IndexFault::Command);
        else if (byte < 0x20 || byte == 0x7f)
            note(IndexFault::Control);
        else if (cmd::IsDelimiter(c) || c == cmd::kCopyJoin)
            note(IndexFault::Separator);
        else if (c == '"' || c == '^' || c == '%' || c == '!')
            note(IndexFault::Rewritten);
        else if (cmd::IsWildcard(c))
            note(IndexFault::Pattern);
        else if (cmd::IsPathSeparator(c) || c == ':')
            note(IndexFault::Path);
    }
    return fault;
}

IndexFault IndexFaultOf(std::string_view index) {
    const IndexFault fault = FixedTextFaultOf(index);
    // Windows drops the dots that end a name: Test1. would be the folder Test1.
    if (fault == IndexFault::None && (index.empty() || index.back() == '.'))
        return IndexFault::Path;
    return fault;
}

std::string ShownName(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = SequenceLength(name, at);
        const auto byte = static_cast<unsigned char>(name[at]);
        if (length == 0 || byte < 0x20 || byte == 0x7f) {
            shown.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
            ++at;
            continue;
        }
        shown.append(name.substr(at, length));
        at += length;
    }
    return Abbreviated(shown);
}

} // namespace core
