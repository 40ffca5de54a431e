// The two batch scripts of a Create run: the per-test creach.bat and the driver cr.bat.
#include "core/scripts.h"

#include <optional>
#include <string_view>

#include "cmdlang/syntax.h"
#include "core/text.h"

namespace core {

const char *const kEachTemplate = "@echo off\\n"
                                  "md Test%1\\n"
                                  "copy %2 Test%1\\%3\\n"
                                  "copy %4 Test%1\\%5\\n"
                                  "echo --- Done Test%1 ---";

const char *const kDriverTemplate = "@echo off\\n"
                                    "cls\\n"
                                    "for %%i in (%1) do call creach %%i %2 %3 %4 %5";

namespace {

constexpr std::string_view kForHead = "for %%i in (";

struct Span {
    size_t begin, end;
};

// The end of the percent reference at line[at] (a '%'), as cmd's first pass reads it, or
// nothing for a form whose length cannot be told from the text alone.
std::optional<size_t> PercentEnd(std::string_view line, size_t at) {
    const cmd::PercentReference reference = cmd::ReadPercent(line, at);
    if (reference.form == cmd::Percent::Tilde)
        return std::nullopt;
    return reference.end;
}

// The items of the for set that fills line[begin, end), found where cmd itself separates
// them: at blanks, commas, semicolons and '=' outside quotes, carets and percent references.
// Nothing when the set is more than a plain list (an operator, a ')' that ends it early, a
// quote, caret or percent reference that runs past it), so it is never cut.
std::optional<std::vector<Span>> SetItems(std::string_view line, size_t begin, size_t end) {
    std::vector<Span> items;
    bool quoted = false;
    size_t itemBegin = std::string_view::npos;
    auto inItem = [&](size_t at) {
        if (itemBegin == std::string_view::npos)
            itemBegin = at;
    };
    for (size_t at = begin; at < end;) {
        const char c = line[at];
        if (c == '%') {
            // Percent references are read before quotes and carets, and vanish or turn into
            // values; either way no item ends inside one.
            const std::optional<size_t> after = PercentEnd(line, at);
            if (!after || *after > end)
                return std::nullopt;
            inItem(at);
            at = *after;
            continue;
        }
        if (c == '\r' || c == '\n')
            return std::nullopt;
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == ')' || cmd::IsOperator(c))
                return std::nullopt;
            if (cmd::IsDelimiter(c)) {
                if (itemBegin != std::string_view::npos)
                    items.push_back({itemBegin, at});
                itemBegin = std::string_view::npos;
                ++at;
                continue;
            }
            if (c == '^') {
                if (at + 1 >= end)
                    return std::nullopt; // it would escape the ')' that ends the set
                inItem(at);
                at += 2;
                continue;
            }
        }
        inItem(at);
        ++at;
    }
    if (quoted)
        return std::nullopt;
    if (itemBegin != std::string_view::npos)
        items.push_back({itemBegin, end});
    return items;
}

// The for line carried over several for lines of at most kMaxScriptLine bytes, each item
// whole and in its place; an item too long for any line gets a line of its own. Nothing when
// the line cannot be cut safely.
std::optional<std::vector<std::string>> SplitForLine(std::string_view line, size_t listSize) {
    const size_t listEnd = kForHead.size() + listSize;
    const std::optional<std::vector<Span>> items = SetItems(line, kForHead.size(), listEnd);
    if (!items || items->size() < 2)
        return std::nullopt;
    const std::string_view tail = line.substr(listEnd);
    const size_t frame = kForHead.size() + tail.size();
    if (frame >= kMaxScriptLine)
        return std::nullopt; // not even one item fits beside the loop's own text
    std::vector<std::string> lines;
    for (size_t first = 0; first < items->size();) {
        size_t last = first;
        while (last + 1 < items->size() &&
               frame + (*items)[last + 1].end - (*items)[first].begin <= kMaxScriptLine)
            ++last;
        std::string out;
        const size_t from = (*items)[first].begin, to = (*items)[last].end;
        out.reserve(frame + to - from);
        out.append(kForHead).append(line.substr(from, to - from)).append(tail);
        lines.push_back(std::move(out));
        first = last + 1;
    }
    return lines;
}

} // namespace

std::vector<std::string> BuildEachScript() {
    return SplitMarkedLines(kEachTemplate);
}

namespace {

// The driver's later passes, which also fill the placeholders a value brings in.
std::string LaterPasses(const CreateSettings &settings, std::string text) {
    text = ReplaceAll(text, "%2", ReplaceAll(settings.TmpInp, "#", "%%i"));
    text = ReplaceAll(text, "%3", InputTarget(settings));
    text = ReplaceAll(text, "%4", ReplaceAll(settings.TmpOut, "#", "%%i"));
    return ReplaceAll(text, "%5", OutputTarget(settings));
}

// The items the loop runs for one item of the set as written: outside quotes a caret is used
// up and the character after it taken as it stands, but a delimiter so kept still parts the
// items (01^,02 runs 01 and 02).
void AddRunItems(std::string_view written, std::vector<std::string> &items) {
    std::string item;
    bool quoted = false;
    for (size_t at = 0; at < written.size(); ++at) {
        char c = written[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '^' && at + 1 < written.size()) {
            c = written[++at];
            if (cmd::IsDelimiter(c)) {
                if (!item.empty())
                    items.push_back(std::move(item));
                item.clear();
                continue;
            }
        }
        item += c;
    }
    if (!item.empty())
        items.push_back(std::move(item));
}

} // namespace

std::optional<std::vector<std::string>> LoopItems(const CreateSettings &settings) {
    const std::string list = LaterPasses(settings, settings.TestSeq);
    if (list.find(kLineMarker) != std::string::npos)
        return std::nullopt;
    const std::optional<std::vector<Span>> spans = SetItems(list, 0, list.size());
    if (!spans)
        return std::nullopt;
    std::vector<std::string> items;
    items.reserve(spans->size());
    for (const Span &span : *spans)
        AddRunItems(std::string_view(list).substr(span.begin, span.end - span.begin), items);
    return items;
}

SetRewrites RewrittenItems(const CreateSettings &settings, std::size_t shown) {
    SetRewrites rewrites;
    // Only quotes, carets and percent references make an item run otherwise than written.
    if (settings.TestSeq.find_first_of("\"^%") == std::string::npos)
        return rewrites;
    const std::string list = LaterPasses(settings, settings.TestSeq);
    if (list.find(kLineMarker) != std::string::npos)
        return rewrites;
    const std::optional<std::vector<Span>> spans = SetItems(list, 0, list.size());
    if (!spans)
        return rewrites;
    std::vector<std::string> run;
    for (const Span &span : *spans) {
        const std::string_view written =
            std::string_view(list).substr(span.begin, span.end - span.begin);
        run.clear();
        AddRunItems(written, run);
        if (run.size() == 1 && run.front() == written)
            continue;
        ++rewrites.count;
        if (rewrites.shown.size() < shown)
            rewrites.shown.push_back({std::string(written), run});
    }
    return rewrites;
}

std::vector<std::string> BuildDriverScript(const CreateSettings &settings) {
    auto laterPasses = [&](std::string text) { return LaterPasses(settings, std::move(text)); };

    // Each pass works on the result of the one before, so a placeholder brought in by an
    // earlier value is filled by a later pass; the split comes last.
    std::vector<std::string> lines =
        SplitMarkedLines(laterPasses(ReplaceAll(kDriverTemplate, "%1", settings.TestSeq)));

    // cmd.exe reads at most kMaxScriptLine bytes of a line and runs the rest as another
    // command, which loses the items there; a longer loop becomes several loops.
    constexpr size_t kForLine = 2;
    if (lines.size() <= kForLine || lines[kForLine].size() <= kMaxScriptLine)
        return lines;
    // The set is the sequence after the later passes: no placeholder or line marker can
    // reach across the '(' and ')' around it.
    const std::string list = laterPasses(settings.TestSeq);
    if (list.find(kLineMarker) != std::string::npos)
        return lines;
    std::optional<std::vector<std::string>> loops = SplitForLine(lines[kForLine], list.size());
    if (!loops)
        return lines;
    lines.erase(lines.begin() + kForLine);
    lines.insert(lines.begin() + kForLine, std::make_move_iterator(loops->begin()),
                 std::make_move_iterator(loops->end()));
    return lines;
}

} // namespace core
