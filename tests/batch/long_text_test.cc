// Long values through real velmora-cmd processes: a line that names a long value is held as a
// rope of it, and must do exactly what the same line held in one string does. Each case runs
// in velmora-cmd, in the build that makes every text a rope, and in the build that makes none
// (velmora-cmd-flat); the three must print, answer and leave on the disk the same.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include "core/scripts.h"
#include "platform/script_bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Over the length from which the interpreter holds a text it makes as a rope.
constexpr size_t kLong = 70000;

std::string Repeat(const std::string &text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Every file and folder under dir, with the files' bytes.
std::map<std::string, std::string> Tree(const fs::path &dir) {
    std::map<std::string, std::string> tree;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        tree[name] = entry.is_directory() ? "/" : ReadFile(entry.path());
    }
    return tree;
}

struct Outcome {
    ProcessResult result;
    std::map<std::string, std::string> tree;
};

Outcome RunIn(const std::map<std::string, std::string> &files, const std::string &program) {
    TempDir dir;
    LayFiles(dir.path(), files);
    Outcome run{RunInterpreter("\"cr.bat\"  ", dir.path(), "", program), Tree(dir.path())};
    // The prompt names the case's folder, which is another for each run.
    std::string folder = fs::canonical(dir.path()).string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    for (size_t at; (at = run.result.out.find(folder)) != std::string::npos;)
        run.result.out.replace(at, folder.size(), "PROMPT");
    return run;
}

} // namespace

TEST(LongTexts, DoWhatTheSameTextsInOneStringDo) {
    const std::string each = platform::ScriptBytes(core::BuildEachScript());
    const std::string ups = Repeat("d\\..\\", kLong / 5);
    auto driver = [&](const std::string &seq) {
        core::CreateSettings settings;
        settings.TestSeq = seq;
        return platform::ScriptBytes(core::BuildDriverScript(settings));
    };
    auto withTen = [](std::map<std::string, std::string> files) {
        for (auto &[name, content] : TenTestFiles())
            files[name] = content;
        return files;
    };
    const std::string tooLong = "The filename or extension is too long.\r\n";
    const std::string notFound = "The system cannot find the file specified.\r\n";
    struct Case {
        const char *name;
        std::map<std::string, std::string> files;
        std::string err; // what velmora-cmd must say, when the case checks it
    } cases[] = {
        {"a sequence of one long item",
         withTen({{"cr.bat", driver(std::string(kLong, '7'))}, {"creach.bat", each}}),
         tooLong + notFound + notFound},
        // Too big to hold: the driver's line is expanded in place.
        {"a driver too big to hold, of one item",
         withTen({{"cr.bat", driver(std::string(1100000, '7'))}, {"creach.bat", each}}),
         tooLong + notFound + notFound},
        {"a long item of short names that comes down to a test's own",
         withTen({{"cr.bat", driver(ups + "01 02")}, {"creach.bat", each}}), ""},
        {"a long item with a bad character",
         withTen({{"cr.bat", driver(std::string(kLong, 'a') + ":1")}, {"creach.bat", each}}), ""},
        {"a long item in quotes, with blanks",
         withTen({{"cr.bat", driver("\"" + std::string(kLong, 'b') + " c\" 03")},
                  {"creach.bat", each}}),
         ""},
        {"md of a long name, of one with a part too long, and of a long path that exists",
         {{"cr.bat", platform::ScriptBytes({"@echo off", "md " + std::string(kLong, 'm'),
                                            "md a\\" + std::string(kLong, 'n') + "\\b",
                                            "md " + ups + "a", "md " + ups + "e\\f"})}},
         ""},
        {"copy of a long name that exists, that is missing, and whose folder is missing",
         {{"cr.bat",
           platform::ScriptBytes({"@echo off", "copy " + ups + "src.txt " + ups + "dst.txt",
                                  "copy " + ups + "missing.txt x", "copy " + ups + "no\\src.txt x",
                                  "copy src.txt+" + ups + "src.txt joined.txt"})},
          {"src.txt", "source\r\n"}},
         ""},
        {"echo of a long text with the echo on, and CALL with long arguments",
         {{"cr.bat", platform::ScriptBytes({"echo " + std::string(kLong, 'e') + " end", "@echo off",
                                            "for %%i in (" + std::string(kLong, 'i') +
                                                ") do call t.bat a %%i \"b c\" %%i"})},
          {"t.bat", platform::ScriptBytes({"@echo off", "echo 1=%1", "echo 3=%3", "echo 5=%5",
                                           "echo all=%*", "echo %~3", "echo Test%2 %4x"})}},
         ""},
    };
    const std::vector<std::string> programs = InterpreterPrograms();
    const std::string flat = programs.front() + "-flat";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome expected = RunIn(c.files, flat);
        EXPECT_FALSE(expected.result.out.empty() && expected.result.err.empty());
        if (!c.err.empty()) {
            EXPECT_EQ(expected.result.err, c.err);
        }
        for (const std::string &program : programs) {
            SCOPED_TRACE(program);
            const Outcome run = RunIn(c.files, program);
            EXPECT_EQ(run.result.out, expected.result.out);
            EXPECT_EQ(run.result.err, expected.result.err);
            EXPECT_EQ(run.result.code, expected.result.code);
            EXPECT_EQ(run.tree, expected.tree);
        }
    }
}
