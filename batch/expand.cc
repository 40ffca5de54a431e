// The percent phase: %% , %0-%9, %*, %~n, %NAME% and its substring and replace forms.
#include "batch/expand.h"

#include <charconv>

#include "batch/text.h"
#include "batch/tokens.h"

namespace batch {

namespace {

// %VAR:~start,length% and %VAR:old=new%.
std::optional<std::string> ExpandWithEdit(std::string_view reference,
                                          const VariableLookup &lookup) {
    const size_t colon = reference.find(':');
    // Without a colon, npos makes substr take the whole reference as the name. An undefined name
    // and an edit that can't be read both end as nullopt, which ExpandBatchLine drops and
    // ExpandCommandLine leaves as typed.
    const std::optional<std::string> value = lookup(reference.substr(0, colon));
    if (colon == std::string_view::npos || !value)
        return value;
    std::string_view edit = reference.substr(colon + 1);
    if (!edit.empty() && edit[0] == '~') {
        edit.remove_prefix(1);
        const size_t comma = edit.find(',');
        // The default length runs to the end of the value once end is clamped below, as in %V:~2%.
        long start = 0, length = static_cast<long>(value->size());
        auto number = [](std::string_view text, long &out) {
            const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
            // The whole text must be a number, so an empty start, "2x" or a leading space or plus
            // refuses the edit.
            return r.ec == std::errc() && r.ptr == text.data() + text.size();
        };
        if (!number(edit.substr(0, comma), start))
            return std::nullopt;
        if (comma != std::string_view::npos && !number(edit.substr(comma + 1), length))
            return std::nullopt;
        const long size = static_cast<long>(value->size());
        // A negative start counts from the end: with "abcdef", -2 starts at 4 and -9 at 0.
        if (start < 0)
            start = std::max(0L, size + start);
        start = std::min(start, size);
        // A negative length leaves that many characters off the end: "abcdef" with ~1,-2 ends at 4
        // and gives "bcd".
        long end = length < 0 ? size + length : start + length;
        // Keeps end from falling before start, where the count below would wrap to a huge size:
        // ~4,-5 on six characters gives an empty text.
        end = std::max(start, std::min(end, size));
        return value->substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    const size_t eq = edit.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return std::nullopt;
    std::string_view from = edit.substr(0, eq), to = edit.substr(eq + 1);
    const bool leading = from[0] == '*';
    if (leading)
        from.remove_prefix(1);
    // The search runs on folded copies but cuts the original at the positions found, so FoldCase
    // must keep every character at its place.
    const std::string foldedValue = FoldCase(*value), foldedFrom = FoldCase(from);
    // Only a lone star gets here with nothing to find; an empty search would match at 0 and put
    // the new text before the value.
    if (from.empty())
        return value;
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t at = foldedValue.find(foldedFrom, pos);
        if (at == std::string::npos)
            break;
        if (leading) {
            // The star form replaces everything through the first match: "one;two" with *;=x
            // becomes "xtwo".
            out.assign(to).append(value->substr(at + from.size()));
            return out;
        }
        out.append(*value, pos, at - pos).append(to);
        // The search goes on in the value, not in the new text, so a=aa ends and turns "aba" into
        // "aabaa".
        pos = at + from.size();
    }
    if (leading)
        return value;
    out.append(*value, pos);
    return out;
}

// Reads "%~mods<digit>" at text[i]; on success sets the result and the length read.
bool ReadTildeParameter(std::string_view text, size_t i, const BatchArguments &args,
                        std::string &result, size_t &length) {
    // Skips "%~". For "%~nx1" at 0, k stops at 4, the modifiers are the two characters before it
    // and the length is 5.
    size_t k = i + 2;
    while (k < text.size() && IsTildeModifier(text[k]))
        ++k;
    if (k >= text.size() || text[k] < '0' || text[k] > '9')
        return false;
    const size_t n = static_cast<size_t>(text[k] - '0');
    result = ApplyTildeModifiers(text.substr(i + 2, k - i - 2), args.Value(n).Flat(), {});
    length = k + 1 - i;
    return true;
}

} // namespace

// m_words holds offsets into m_all, so it must be initialized after it, and from the member, as
// the parameter has been moved from by then.
BatchArguments::BatchArguments(std::string name, Rope all)
    : m_name(std::move(name)), m_all(std::move(all)), m_words(WordSpans(m_all)) {}

Rope BatchArguments::Value(size_t n) const {
    Rope value;
    AppendTo(value, n);
    return value;
}

void BatchArguments::AppendTo(Rope &out, size_t n) const {
    if (n == 0)
        out.AppendOwned(m_name);
    else if (n == std::string_view::npos)
        out.Append(m_all);
    else if (n <= m_words.size())
        out.Append(m_all, m_words[n - 1].first, m_words[n - 1].second);
}

std::string ApplyTildeModifiers(std::string_view modifiers, std::string_view value,
                                const std::string &workingFolder) {
    // A pair of quotes or a lone opening one is removed; a lone closing quote stays.
    std::string plain;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        plain = std::string(value.substr(1, value.size() - 2));
    else if (!value.empty() && value.front() == '"')
        plain = std::string(value.substr(1));
    else
        plain = std::string(value);
    if (modifiers.empty())
        return plain;
    // The folder keeps its last separator, so the parts join again as they are. The extension
    // starts at the last dot of the file part: "d.x\a.tar.gz" gives "a.tar" and ".gz".
    const size_t cut = plain.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "" : plain.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? plain : plain.substr(cut + 1);
    const size_t dot = file.rfind('.');
    const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    std::string out;
    for (char m : modifiers) {
        switch (m) {
        case 'f':
        case 's':
            // Returns at once, dropping parts gathered from earlier modifiers: "nf" gives the same
            // as "f".
            return folder.empty() && !workingFolder.empty() ? workingFolder + "\\" + file : plain;
        case 'p':
            out += folder;
            break;
        case 'n':
            out += name;
            break;
        case 'x':
            out += ext;
            break;
        default:
            break; // d, a, t, z: no drives, attributes, times or sizes to show here
        }
    }
    return out;
}

// Copies the text between percents and replaces each reference in one pass; values put in are not
// read again, so a percent inside one stays.
Rope ExpandBatchLine(std::string_view line, const BatchArguments &args,
                     const VariableLookup &lookup) {
    Rope out;
    out.Reserve(line.size() + 64);
    size_t i = 0;
    while (i < line.size()) {
        const size_t next = line.find('%', i);
        if (next == std::string_view::npos) {
            out.Append(line.substr(i));
            break;
        }
        out.Append(line.substr(i, next - i));
        i = next;
        const cmd::PercentReference reference = cmd::ReadPercent(line, i);
        switch (reference.form) {
        case cmd::Percent::Escaped:
            out.Append(line.substr(i, 1));
            break;
        case cmd::Percent::Argument:
            args.AppendTo(out, static_cast<size_t>(line[i + 1] - '0'));
            break;
        case cmd::Percent::AllArguments:
            args.AppendTo(out, std::string_view::npos);
            break;
        case cmd::Percent::Tilde: {
            std::string result;
            size_t length = 0;
            if (ReadTildeParameter(line, i, args, result, length)) {
                out.AppendOwned(std::move(result));
                i += length;
                // Skips the step to reference.end below, since the parameter ends at its own
                // digit.
                continue;
            }
            // Modifiers that make no argument: read as a variable, or dropped without a close.
            if (reference.end == i + 1)
                break;
            [[fallthrough]];
        }
        case cmd::Percent::Variable:
            // The end lies just past the closing percent: "%AB%" at 0 ends at 4, which leaves a
            // name of 2.
            if (auto value = ExpandWithEdit(line.substr(i + 1, reference.end - i - 2), lookup))
                out.AppendOwned(std::move(*value));
            break;
        case cmd::Percent::Dropped:
            break;
        }
        i = reference.end;
    }
    return out;
}

std::string ExpandCommandLine(std::string_view line, const VariableLookup &lookup) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '%') {
            out += line[i++];
            continue;
        }
        const size_t close = line.find('%', i + 1);
        // An empty name is no reference: of "%%" the first percent is copied below, and the second
        // may open a name.
        if (close != std::string_view::npos && close > i + 1) {
            if (auto value = ExpandWithEdit(line.substr(i + 1, close - i - 1), lookup)) {
                out += *value;
                i = close + 1;
                continue;
            }
            // Undefined: the text stays, and the closing percent may open the next name.
            out.append(line, i, close - i);
            // With A undefined and B set to 1, "%A%B%" gives "%A1": the second percent is read
            // again as an opening one.
            i = close;
            continue;
        }
        out += line[i++];
    }
    return out;
}

} // namespace batch
