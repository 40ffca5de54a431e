// How the system compares names: without regard to case, UTF-8 letters beyond ASCII too.
#include "cmdlang/names.h"

#include <cwctype>

namespace cmd {

namespace {

// Decodes one UTF-8 sequence; invalid bytes come back as themselves with length 1.
char32_t Decode(std::string_view s, size_t i, size_t &length) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow; a stray continuation byte (0x80 to
    // 0xbf) gives 0 and comes back as itself.
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    char32_t code = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0f) : (c & 0x1f);
    // The last byte would stand at i + extra, so a sequence cut short by the end of the text stops
    // here, before a read past it.
    if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        length = 1;
        return c;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((next & 0xc0) != 0x80) {
            length = 1;
            return c;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        code = (code << 6) | (next & 0x3f);
    }
    length = static_cast<size_t>(extra) + 1;
    return code;
}

// Appends the code in the shortest UTF-8 form that holds it: 0xC9 becomes C3 89.
void Encode(char32_t code, std::string &out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

} // namespace

std::string FoldCase(std::string_view text) {
    std::string out(text);
    bool ascii = true;
    for (char &c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (ascii)
        return out; // the common case, in place
    // The first pass may have upper-cased some leading letters already, so the second starts over
    // from the untouched text.
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            ++i;
            continue;
        }
        size_t length = 1;
        const char32_t code = Decode(text, i, length);
        // ASCII was handled above, so length 1 means an invalid byte; it is copied raw, since
        // Encode would turn it into two bytes.
        if (length == 1) {
            out += static_cast<char>(c);
        } else {
            // Which letters change here depends on the C locale in force.
            Encode(static_cast<char32_t>(std::towupper(static_cast<wint_t>(code))), out);
        }
        i += length;
    }
    return out;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    // Identical names are settled without building two folded copies.
    return a == b || FoldCase(a) == FoldCase(b);
}

} // namespace cmd
