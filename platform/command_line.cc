// The Windows command line: how it is built for a started program and how it is read back.
#include "platform/command_line.h"

#include "platform/platform.h"

namespace platform {

namespace {

// Builds a command line from a program and its arguments, and takes one apart again. The program
// name follows a simpler rule than the arguments, without backslash escapes, so both readers first
// find its end with ProgramEnd. SplitCommandLine then decodes the rest into arguments, while
// CommandTail returns the rest undecoded.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// End of the program name: a quoted name runs to the next quote, with no escapes.
size_t ProgramEnd(std::string_view line) {
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        // Without a closing quote the whole line is the program name, which leaves no arguments.
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    size_t i = 0;
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    return i;
}

std::string ProgramName(std::string_view token) {
    std::string name;
    for (char c : token)
        if (c != '"')
            name += c;
    return name;
}

} // namespace

std::string BuildCommandLine(const std::string &program, const std::string &arguments) {
    std::string line;
    line.reserve(program.size() + arguments.size() + 4);
    // A name that already holds a quote goes in as it is: in an added pair, its first inner quote
    // would end the name early.
    if (program.find('"') == std::string::npos)
        line.append("\"").append(program).append("\"");
    else
        line.append(program);
    line.append("  ").append(arguments);
    return line;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> argv;
    const size_t end = ProgramEnd(line);
    // The result has at least this entry; an empty line gives one empty name.
    argv.push_back(ProgramName(line.substr(0, end)));
    size_t i = end;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        // Blanks end an argument only outside quotes, so an unclosed quote takes in the rest of
        // the line, and "" gives an empty argument.
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    // Backslashes are halved only before a quote. Three and a quote give one
                    // backslash and a literal quote; two and a quote give one backslash, and the
                    // quote is left for the next pass to open or close quoting.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // A doubled quote inside quotes is one literal quote, and quoting goes on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        argv.push_back(std::move(arg));
    }
    return argv;
}

std::string_view CommandTail(std::string_view line) {
    size_t i = ProgramEnd(line);
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // The view points into the caller's line and is valid only as long as that text is. Quotes and
    // backslashes are still in it.
    return line.substr(i);
}

bool IsBatchFileName(std::string_view name) {
    if (name.size() < 4)
        return false;
    // Only the last four bytes count, so "RUN.BAT" and a bare ".bat" match, but a name with a
    // closing quote after the extension does not.
    std::string ext(name.substr(name.size() - 4));
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".bat" || ext == ".cmd";
}

} // namespace platform
