// How the run reads the fields: the driver's loop line through cmd's phases.
#include "core/run_reading.h"

#include <algorithm>
#include <iterator>

#include "cmdlang/syntax.h"
#include "core/text.h"

namespace core {

namespace {

// Unpaired quotes go too: a"b c" becomes ab c.
std::string Unquoted(std::string_view text) {
    std::string plain;
    for (const char c : text)
        if (c != '"')
            plain += c;
    return plain;
}

// The value of a reference to the argument n: the batch file's name for 0, nothing past the
// last one.
std::string ArgumentValue(const std::vector<std::string> &arguments, std::size_t n) {
    // With the batch file's name as the only argument, %1 is therefore empty and not an error.
    return n < arguments.size() ? arguments[n] : std::string();
}

// The words of a text as CALL and COPY part them: at delimiters outside quotes, quotes kept.
std::vector<std::string> Words(std::string_view text) {
    // Delimiters in a row make no empty words, and a quote left open keeps the rest of the text in
    // one word. The text creach 1,"a b".in gives creach, 1 and "a b".in.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && cmd::IsDelimiter(c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A string that has been moved from holds no promised content, so it is emptied before
            // the next word is gathered.
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The special-character phase of one command: carets outside quotes are used up and the
// character after each taken as it stands; nothing when an operator outside quotes would start
// another command.
std::optional<std::string> SpecialPhase(std::string_view text) {
    // a^&b becomes a&b, "a&b" stays as it is, and a&b gives nothing. A quote after a caret is
    // copied without opening or closing a quoted stretch.
    std::string out;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '^') {
            // A caret that ends the text has nothing to protect and simply goes.
            if (at + 1 < text.size())
                out += text[++at];
            continue;
        } else if (!quoted && cmd::IsOperator(c)) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

// Where the loop's set that starts at line[from] ends: at its ')' outside quotes, past carets.
std::size_t SetEnd(std::string_view line, std::size_t from) {
    // A caret steps over the next character, so ^) does not close the set. The result is npos when
    // no closing parenthesis is found.
    bool quoted = false;
    for (std::size_t at = from; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '^')
            ++at;
        else if (!quoted && c == ')')
            return at;
    }
    return std::string_view::npos;
}

// The destination COPY makes of "copy %source Test%1\%target" in creach.bat.
std::string CopyDestination(const std::vector<std::string> &arguments, int source, int target) {
    // With source 2 and target 3 the line is "copy %2 Test%1\%3". For the arguments creach, 1, in1
    // and a.in it becomes "copy in1 Test1\a.in", whose third word is the destination.
    const std::string line =
        "copy %" + std::to_string(source) + " Test%1\\%" + std::to_string(target);
    const std::optional<std::string> command = SpecialPhase(PercentPhase(line, arguments, {}));
    if (!command)
        return {};
    const std::vector<std::string> words = Words(*command);
    // An argument that is empty leaves fewer words: without a source only two remain, and the
    // empty result tells the caller that no destination is known. Quotes are taken off after the
    // parting, so that a quoted blank does not split the path.
    return words.size() < 3 ? std::string() : PathAsMade(Unquoted(words[2]));
}

} // namespace

// One pass from left to right. Values go straight to out and are not searched for percents again,
// so a caller that needs a second reading, as ReadRun does for CALL, has to call this twice.
std::string PercentPhase(std::string_view line, const std::vector<std::string> &arguments,
                         const EnvironmentLookup &environment) {
    auto variable = [&](std::string_view name) {
        // CopyDestination passes no lookup at all; calling an empty std::function would throw, so
        // a variable counts as empty then.
        return environment && !name.empty() ? environment(std::string(name)) : std::string();
    };
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t percent = line.find('%', at);
        if (percent == std::string_view::npos) {
            out.append(line.substr(at));
            break;
        }
        out.append(line.substr(at, percent - at));
        const cmd::PercentReference reference = cmd::ReadPercent(line, percent);
        std::size_t end = reference.end;
        switch (reference.form) {
        case cmd::Percent::Escaped:
            out += '%';
            break;
        case cmd::Percent::Argument:
            // The digit right after the percent is the index: %3 takes arguments[3], and %0 the
            // batch file's name.
            out += ArgumentValue(arguments, static_cast<std::size_t>(line[percent + 1] - '0'));
            break;
        case cmd::Percent::AllArguments:
            // Starts at 1, so the batch file's name is left out: creach, 1 and a give "1 a".
            for (std::size_t n = 1; n < arguments.size(); ++n)
                out.append(n > 1 ? " " : "").append(arguments[n]);
            break;
        case cmd::Percent::Tilde: {
            // Any modifiers between the tilde and the digit are passed over, and the argument's
            // value loses its quotes: for "a b" as the first argument, %~1 gives a b.
            std::size_t digit = percent + 2;
            while (digit < line.size() && cmd::IsTildeModifier(line[digit]))
                ++digit;
            if (digit < line.size() && IsAsciiDigit(line[digit])) {
                out +=
                    Unquoted(ArgumentValue(arguments, static_cast<std::size_t>(line[digit] - '0')));
                end = digit + 1;
            } else if (end > percent + 1) {
                out += variable(line.substr(percent + 1, end - percent - 2));
            }
            break;
        }
        case cmd::Percent::Variable:
            // The name lies between the percents: %TMP% at 0 ends at 5, so three characters from
            // place 1 are taken.
            out += variable(line.substr(percent + 1, end - percent - 2));
            break;
        case cmd::Percent::Dropped:
            break;
        }
        // Goes on after the whole reference, which keeps a closing percent from opening another
        // one.
        at = end;
    }
    return out;
}

// Splits at the separators, resolves the parts one after another and joins them with backslashes.
// "Test1\.\a\..\b. " comes out as "Test1\b". It works on the text alone and asks nothing of the
// disk.
std::string PathAsMade(std::string_view name) {
    std::vector<std::string> parts;
    const bool rooted = !name.empty() && cmd::IsPathSeparator(name.front());
    // Runs once more when begin equals the size, which happens after a separator at the end. That
    // last part is empty and is dropped below, as are the empty parts between doubled separators.
    for (std::size_t begin = 0; begin <= name.size();) {
        std::size_t end = begin;
        while (end < name.size() && !cmd::IsPathSeparator(name[end]))
            ++end;
        std::string_view part = name.substr(begin, end - begin);
        if (part == "..") {
            // ".." takes back the part before it. With nothing to take back it is kept in a
            // relative path, so "..\..\a" stays whole, and dropped after a root, so "\..\a" gives
            // "\a".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.emplace_back("..");
        } else if (part != ".") {
            // Comes after the tests for "." and "..", since trimming first would turn both into
            // nothing and lose the step up. A part such as "..." does vanish here.
            while (!part.empty() && (part.back() == '.' || part.back() == ' '))
                part.remove_suffix(1);
            if (!part.empty())
                parts.emplace_back(part);
        }
        begin = end + 1;
    }
    std::string path = rooted ? "\\" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        path.append(i ? "\\" : "").append(parts[i]);
    // A separator at the end is kept, so "Test1\" does not turn into "Test1". The last condition
    // keeps a lone root from being doubled.
    if (!name.empty() && cmd::IsPathSeparator(name.back()) && !path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// Works in two steps: the fields as typed are searched for what ends a line, then the assembled
// line is scanned for operators. Scanning it whole lets a quote opened in one field reach into the
// next, as it does in the run.
std::optional<CommandMark> CommandInFields(const CreateSettings &settings) {
    // The loop's line as the driver writes it, each byte with the field it came from.
    struct Field {
        // Null for the driver's own text, which is never blamed for a mark.
        const char *name;
        std::string_view text;
        bool inSet = false;
    };
    // These two strings must outlive fields, which only views them. Their addresses also serve
    // below to tell the two patterns from the other fields.
    const std::string inputPattern = ReplaceAll(settings.TmpInp, "#", "%%i");
    const std::string outputPattern = ReplaceAll(settings.TmpOut, "#", "%%i");
    const Field fields[] = {
        {nullptr, "for %%i in ("},
        {"Test Sequence", settings.TestSeq, true},
        {nullptr, ") do call creach %%i "},
        {"Temp Input", inputPattern},
        {nullptr, " "},
        {"Input", settings.Input},
        {nullptr, "."},
        {"Input's extension", settings.ExtInp},
        {nullptr, " "},
        {"Temp Output", outputPattern},
        {nullptr, " "},
        {"Output", settings.Output},
        {nullptr, "."},
        {"Output's extension", settings.ExtOut},
    };
    // Kept apart from fields because the patterns there already have %%i in place of '#', while a
    // refusal should quote what was typed.
    const std::pair<const char *, const std::string *> typed[] = {
        {"Test Sequence", &settings.TestSeq},
        {"Temp Input", &settings.TmpInp},
        {"Input", &settings.Input},
        {"Input's extension", &settings.ExtInp},
        {"Temp Output", &settings.TmpOut},
        {"Output", &settings.Output},
        {"Output's extension", &settings.ExtOut}};
    for (const auto &[name, text] : typed) {
        // Quotes are not considered, as they do not hold a line together. A search that finds
        // nothing gives npos, the greatest value, so the comparison of places picks the mark that
        // comes first: a line break at 4 and no marker yields "a line break".
        const std::size_t marker = text->find(kLineMarker);
        const std::size_t lineBreak = text->find_first_of("\r\n");
        if (marker != std::string::npos || lineBreak != std::string::npos)
            return CommandMark{name, *text,
                               marker < lineBreak ? std::string(kLineMarker) : "a line break",
                               "which the script reads as the end of the loop's line, so that "
                               "the rest of it would run as a command of its own"};
    }
    std::string line;
    // One place more than there are fields: the last holds the line's end, so that starts[f + 1]
    // closes the last field too.
    std::size_t starts[std::size(fields) + 1]; // where each field's text begins in the line
    for (std::size_t f = 0; f < std::size(fields); ++f) {
        starts[f] = line.size();
        line.append(fields[f].text);
    }
    starts[std::size(fields)] = line.size();
    // The field the character at a place of the line came from.
    auto fieldAt = [&starts](std::size_t at) {
        // The opening text is 12 characters long, so with the Test Sequence "1 2" the starts begin
        // 0, 12, 15, and place 13 belongs to field 1. An empty field shares its start with the
        // next one; upper_bound passes both, so the character goes to the field that has text.
        return static_cast<std::size_t>(std::upper_bound(std::begin(starts), std::end(starts), at) -
                                        std::begin(starts)) -
               1;
    };
    bool quoted = false;
    for (std::size_t at = 0; at < line.size();) {
        const char c = line[at];
        if (c == '%') {
            // A reference becomes its value before quotes and operators are read.
            at = std::max(at + 1, cmd::ReadPercent(line, at).end);
            continue;
        }
        // A caret outside quotes takes the next character along: the step here and the one at the
        // loop's end pass both, so a^&b is not reported.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '^')
            ++at;
        else if (!quoted) {
            const std::size_t f = fieldAt(at);
            const Field &field = fields[f];
            // Parentheses count only in the Test Sequence, which stands between those of the loop.
            const bool parenthesis = field.inSet && (c == '(' || c == ')');
            if (field.name && (cmd::IsOperator(c) || parenthesis)) {
                std::string text(field.text);
                if (field.inSet) {
                    // The item that holds it, between the delimiters around it.
                    std::size_t begin = at, end = at;
                    // For "1 2&3 4" this widens from the & to "2&3". The field's own start and end
                    // stop the search, so none of the driver's text gets into the message.
                    while (begin > starts[f] && !cmd::IsDelimiter(line[begin - 1]))
                        --begin;
                    while (end < starts[f + 1] && !cmd::IsDelimiter(line[end]))
                        ++end;
                    text = line.substr(begin, end - begin);
                } else if (field.text.data() == inputPattern.data()) {
                    // Comparing addresses finds the field without comparing text, and the message
                    // shows the form with its '#'.
                    text = settings.TmpInp;
                } else if (field.text.data() == outputPattern.data()) {
                    text = settings.TmpOut;
                }
                return CommandMark{field.name, std::move(text), std::string(1, c),
                                   parenthesis ? "which the run reads as the end of the loop's "
                                                 "list, so that the rest would run as commands"
                                               : "which the run reads as the start of another "
                                                 "command"};
            }
        }
        ++at;
    }
    return std::nullopt;
}

// Takes the loop's line for one item through the steps the interpreter would: percents, special
// characters, the loop's variable, CALL's second reading, and the parting into words. When a step
// does not fit the expected shape, it returns before read is set, so callers must ask read before
// they use the names.
RunReading ReadRun(const CreateSettings &settings, std::string_view item,
                   const EnvironmentLookup &environment) {
    RunReading reading;
    CreateSettings one = settings;
    // With the single item as the whole Test Sequence, the line stands for one turn of the loop.
    one.TestSeq = std::string(item);
    const std::vector<std::string> lines = BuildDriverScript(one);
    // The loop's line is taken by its place, the third, so a script of another length is not read
    // at all.
    if (lines.size() != 3)
        return reading;
    // cr.bat is started without arguments.
    std::string line = PercentPhase(lines[2], {std::string(kDriverScriptName)}, environment);
    // Done after the percents are replaced, so that carriage returns from a variable's value go as
    // well.
    std::erase(line, '\r');
    // A single percent, because the percent phase has already turned the %%i of the script into
    // %i.
    constexpr std::string_view kHead = "for %i in (";
    if (line.compare(0, kHead.size(), kHead) != 0)
        return reading;
    // If the item itself holds a bare ')', the set ends there, the text after it is not ") do ",
    // and the reading is given up.
    const std::size_t setEnd = SetEnd(line, kHead.size());
    constexpr std::string_view kDo = ") do ";
    if (setEnd == std::string::npos || line.compare(setEnd, kDo.size(), kDo) != 0)
        return reading;
    std::optional<std::string> command = SpecialPhase(line.substr(setEnd + kDo.size()));
    if (!command)
        return reading;
    // The loop's variable is put in once the line is read: what it brings is not read again.
    *command = ReplaceAll(*command, "%i", item);
    constexpr std::string_view kCall = "call";
    if (command->compare(0, kCall.size(), kCall) != 0)
        return reading;
    // CALL doubles every caret, reads percents again and uses the carets up once more.
    std::string text;
    // Carets inside quotes are doubled as well. The text begins after the word call, so creach
    // should be its first word.
    for (const char c : std::string_view(*command).substr(kCall.size())) {
        text += c;
        if (c == '^')
            text += c;
    }
    // The arguments are still those of the driver, so a %1 that survived the first reading becomes
    // nothing here.
    text = PercentPhase(text, {std::string(kDriverScriptName)}, environment);
    std::erase(text, '\r');
    cmd::SecondSpecialPhase(text);
    std::vector<std::string> words = Words(text);
    // Any other first word means that another command would run, and the words after it would not
    // be the copies' names.
    if (words.empty() || !EqualsAsciiFolded(words.front(), "creach"))
        return reading;
    reading.read = true;
    // Word 0 is the batch file's name, so the places agree with creach.bat's numbers: 1 the item,
    // 2 and 3 the input and its copy, 4 and 5 the output and its copy. A blank in an unquoted name
    // shifts all that follow: "in 1" as the source fills both 2 and 3.
    words.front() = "creach";
    reading.inputCopy = CopyDestination(words, 2, 3);
    reading.outputCopy = CopyDestination(words, 4, 5);
    // Taken off only now, since CopyDestination counts from the name. The arguments then start
    // with the item, as the list in RewriteNotes does.
    words.erase(words.begin());
    reading.arguments = std::move(words);
    return reading;
}

// Gives two notes at most: one on items of the Test Sequence that the loop reads otherwise, one on
// the names passed on for the given item. No notes means that no difference was found or that the
// line could not be read through.
std::vector<std::string> RewriteNotes(const CreateSettings &settings, std::string_view item,
                                      const EnvironmentLookup &environment) {
    std::vector<std::string> notes;
    const SetRewrites rewrites = RewrittenItems(settings, 3);
    if (!rewrites.shown.empty()) {
        std::string line =
            "The loop reads " +
            (rewrites.count == 1 ? std::string("an item") : Grouped(rewrites.count) + " items") +
            " of the Test Sequence otherwise than written: ";
        for (std::size_t i = 0; i < rewrites.shown.size(); ++i) {
            line += (i ? "; " : "") + Abbreviated(rewrites.shown[i].written) + " as ";
            // One written item may turn into none, one or several, so what the loop makes of it is
            // a list.
            const std::vector<std::string> &run = rewrites.shown[i].run;
            if (run.empty())
                line += "no item";
            std::vector<std::string> shown;
            for (const std::string &item : run)
                shown.push_back(Abbreviated(item));
            line += Joined(shown, " and ");
        }
        // The dots appear when more items are rewritten than are shown.
        notes.push_back(line + (rewrites.count > rewrites.shown.size() ? "; ..." : "") + ".");
    }
    const RunReading reading = ReadRun(settings, item, environment);
    if (!reading.read)
        return notes;
    // What creach.bat would get if nothing were rewritten, in the order of its arguments. For item
    // 1 and a Temp Input form "in#" it starts with "1" and "in1". A single difference, in number
    // or in text, brings the note.
    const std::vector<std::string> given = {
        std::string(item), ReplaceAll(settings.TmpInp, "#", item), InputTarget(settings),
        ReplaceAll(settings.TmpOut, "#", item), OutputTarget(settings)};
    if (reading.arguments == given)
        return notes;
    // The names after the index.
    auto names = [](const std::vector<std::string> &list) {
        std::vector<std::string> shown;
        // Starts at 1 because the note names the item by itself; a list with nothing after the
        // item is shown as "no names".
        for (std::size_t i = 1; i < list.size(); ++i)
            shown.push_back(Abbreviated(list[i]));
        return shown.empty() ? std::string("no names") : Joined(shown, " and ");
    };
    notes.push_back("For Test" + Abbreviated(item) + " the run takes the names " +
                    names(reading.arguments) + ", where the fields give " + names(given) +
                    ": blanks, commas, semicolons and = part names, and quotes, carets and "
                    "percents are read, not kept.");
    return notes;
}

} // namespace core
