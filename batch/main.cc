// velmora-cmd: runs a command line, or a batch file named in it, by cmd.exe's rules.
//
// This folder is the interpreter, a component of its own beside Velmora: it implements nothing
// of the platform seam and depends on nothing of the program's but the error marks it shares
// with the console. Its stages have a file each: code pages and case (text), the lines of a file
// (lines), the one text every stage takes from the percent phase on, a long one held as pieces
// of the texts it is made of (rope), percent expansion (expand), the words of a line,
// read the same way by every stage (tokens), the command tree (parser), the commands and the FOR
// and CALL machinery (interpreter), the builtins (builtins, file_copy, listing) and Windows names
// on a POSIX disk (paths). It is built where there is no cmd.exe, and it uses POSIX calls: the
// disk, the console's terminal and the process's limits.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "batch/builtins.h"
#include "batch/console.h"
#include "batch/interpreter.h"
#include "batch/text.h"

namespace {

constexpr const char *kUsage =
    "Runs a command line by the rules of the Windows command interpreter.\r\n"
    "\r\n"
    "VELMORA-CMD [/D] [/Q] [/S] /C string\r\n"
    "\r\n"
    "  /C      Carries out the command specified by string and then terminates.\r\n"
    "  /S      Always removes the first and the last quote of string.\r\n"
    "  /D /Q   Accepted and ignored.\r\n"
    "\r\n"
    "Builtin commands: %s.\r\n"
    "Only batch files (.bat, .cmd) are run; no other program is ever started.\r\n";

bool IsBatchFile(const std::string &name) {
    struct stat info {};
    const std::string lower = batch::AsciiLower(name);
    return (lower.ends_with(".bat") || lower.ends_with(".cmd")) && stat(name.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

// cmd.exe keeps the quotes of the string only when it is exactly one quoted name of a file
// to run with blanks in it and nothing special; otherwise the first and the last quote go.
std::string StripOuterQuotes(std::string text, bool always) {
    if (text.empty() || text[0] != '"')
        return text;
    const size_t close = text.find('"', 1);
    const bool keep = !always && close != std::string::npos &&
                      text.find('"', close + 1) == std::string::npos &&
                      text.find_first_of("&<>()@^|", 1) > close &&
                      text.substr(1, close - 1).find_first_of(" \t") != std::string::npos &&
                      IsBatchFile(text.substr(1, close - 1));
    if (keep)
        return text;
    text.erase(0, 1);
    const size_t last = text.rfind('"');
    if (last != std::string::npos)
        text.erase(last, 1);
    return text;
}

} // namespace

int main(int argc, char **argv) {
    // Ended by a signal while its console window reads it, it writes what it has printed
    // first.
    batch::Console::TakeStopSignals();
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    bool alwaysStrip = false;
    size_t i = 0;
    for (;;) {
        while (i < tail.size() && batch::IsBlank(tail[i]))
            ++i;
        if (i + 1 >= tail.size() || tail[i] != '/') {
            fprintf(stderr, kUsage, batch::KnownCommands().c_str());
            return 1;
        }
        const char option = static_cast<char>(tail[i + 1] | 0x20);
        if (tail[i + 1] == '?') {
            printf(kUsage, batch::KnownCommands().c_str());
            return 0;
        }
        if (option == 'c') {
            i += 2;
            break;
        }
        if (option == 's')
            alwaysStrip = true;
        else if (option != 'd' && option != 'q') {
            fprintf(stderr, kUsage, batch::KnownCommands().c_str());
            return 1;
        }
        i += 2;
    }
    while (i < tail.size() && batch::IsBlank(tail[i]))
        ++i;
    batch::Interpreter interpreter;
    if (const int error = interpreter.Files().WorkingFolderError()) {
        // Going on would act in another folder than the one the scripts were written to.
        std::fprintf(stderr,
                     "velmora-cmd: the working folder's path cannot be used (%s); nothing was "
                     "run.\n",
                     std::strerror(error));
        return 1;
    }
    return interpreter.RunCommandLine(StripOuterQuotes(tail.substr(i), alwaysStrip));
}
