// Long values through real velmora-cmd processes: a text over the length the interpreter holds
// in one string is held as pieces of the values it names, and must print, answer and leave on
// the disk what the rules say of the same text, name by name and message by message.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include "batch/rope.h"
#include "core/scripts.h"
#include "platform/script_bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Over the length to which the interpreter holds a text it makes in one string.
constexpr size_t kLong = 70000;
static_assert(kLong > batch::Rope::kShort);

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
    for (std::string *text : {&run.result.out, &run.result.err})
        for (size_t at; (at = text->find(folder)) != std::string::npos;)
            text->replace(at, folder.size(), "PROMPT");
    return run;
}

} // namespace

TEST(LongTexts, RunAsTheRulesSayOfAnyText) {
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
    const std::string badName =
        "The filename, directory name, or volume label syntax is incorrect.\r\n";
    const std::string copied0 = "        0 file(s) copied.\r\n",
                      copied1 = "        1 file(s) copied.\r\n";
    auto done = [](const std::string &test) { return "--- Done Test" + test + " ---\r\n"; };
    const std::string cls = "\f"; // the driver's CLS, its output captured
    const std::string seven(kLong, '7'), bs(kLong, 'b'), is(kLong, 'i'), es(kLong, 'e');
    struct Case {
        const char *name;
        std::map<std::string, std::string> files;
        std::string out, err;
        int code;
        std::map<std::string, std::string> made; // beyond the files laid out; "/" a folder
    } cases[] = {
        {"a sequence of one long item",
         withTen({{"cr.bat", driver(seven)}, {"creach.bat", each}}),
         cls + done(seven),
         tooLong + notFound + notFound,
         1,
         {}},
        // Too big to hold: the driver is streamed, its line expanded as pieces of it.
        {"a driver too big to hold, of one item",
         withTen({{"cr.bat", driver(std::string(1100000, '7'))}, {"creach.bat", each}}),
         cls + done(std::string(1100000, '7')),
         tooLong + notFound + notFound,
         1,
         {}},
        // Test<ups>01 comes down to the folder 01, which each copy then names as a folder.
        {"a long item of short names that comes down to a test's own",
         withTen({{"cr.bat", driver(ups + "01 02")}, {"creach.bat", each}}),
         cls + copied0 + copied0 + done(ups + "01") + copied1 + copied1 + done("02"),
         notFound + notFound,
         0,
         {{"01", "/"},
          {"Test02", "/"},
          {"Test02/test.in", "in 02\n"},
          {"Test02/test.out", "out 02\n"}}},
        {"a long item with a bad character",
         withTen({{"cr.bat", driver(std::string(kLong, 'a') + ":1")}, {"creach.bat", each}}),
         cls + done(std::string(kLong, 'a') + ":1"),
         badName + badName + badName,
         1,
         {}},
        {"a long item in quotes, with blanks",
         withTen({{"cr.bat", driver("\"" + bs + " c\" 03")}, {"creach.bat", each}}),
         cls + done("\"" + bs + " c\"") + copied1 + copied1 + done("03"),
         tooLong + notFound + notFound,
         0,
         {{"Test03", "/"}, {"Test03/test.in", "in 03\n"}, {"Test03/test.out", "out 03\n"}}},
        // The folders before a part too long are made; <ups>a is a, there by then.
        {"md of a long name, of one with a part too long, and of a long path that exists",
         {{"cr.bat", platform::ScriptBytes({"@echo off", "md " + std::string(kLong, 'm'),
                                            "md a\\" + std::string(kLong, 'n') + "\\b",
                                            "md " + ups + "a", "md " + ups + "e\\f"})}},
         "",
         tooLong + tooLong + "A subdirectory or file " + ups + "a already exists.\r\n",
         0,
         {{"a", "/"}, {"e", "/"}, {"e/f", "/"}}},
        {"copy of a long name that exists, that is missing, and whose folder is missing",
         {{"cr.bat",
           platform::ScriptBytes({"@echo off", "copy " + ups + "src.txt " + ups + "dst.txt",
                                  "copy " + ups + "missing.txt x", "copy " + ups + "no\\src.txt x",
                                  "copy src.txt+" + ups + "src.txt joined.txt"})},
          {"src.txt", "source\r\n"}},
         copied1 + "src.txt\r\n" + ups + "src.txt\r\n" + copied1,
         notFound + "The system cannot find the path specified.\r\n",
         0,
         {{"dst.txt", "source\r\n"}, {"joined.txt", "source\r\nsource\r\n\x1a"}}},
        // The name a message gives is the name as written, however long.
        {"del of a long name that is not there",
         {{"cr.bat", platform::ScriptBytes({"@echo off", "del " + std::string(kLong, 'q')})}},
         "",
         "Could Not Find PROMPT\\" + std::string(kLong, 'q') + "\r\n",
         0,
         {}},
        // Read by the parser as pieces of the line: quotes in one piece, carets used up,
        // operators, blocks and a FOR set over more than one line.
        {"a long line of quotes, carets, operators and blocks",
         {{"cr.bat", platform::ScriptBytes({"@echo off",
                                            "echo \"" + Repeat("a&b|", kLong / 4) + "\" ^& " +
                                                Repeat("x^^", kLong / 3) + " & echo after",
                                            "(echo " + bs + " & echo two) && echo three",
                                            "for %%i in (\"" + is + "\" b", "c) do echo [%%i]"})}},
         "\"" + Repeat("a&b|", kLong / 4) + "\" & " + Repeat("x^", kLong / 3) + " \r\nafter\r\n" +
             bs + " \r\ntwo\r\nthree\r\n[\"" + is + "\"]\r\n[b]\r\n[c]\r\n",
         "",
         0,
         {}},
        {"echo of a long text with the echo on, and CALL with long arguments",
         {{"cr.bat",
           platform::ScriptBytes({"echo " + es + " end", "@echo off",
                                  "for %%i in (" + is + ") do call t.bat a %%i \"b c\" %%i"})},
          {"t.bat", platform::ScriptBytes({"@echo off", "echo 1=%1", "echo 3=%3", "echo 5=%5",
                                           "echo all=%*", "echo %~3", "echo Test%2 %4x"})}},
         "\r\nPROMPT>echo " + es + " end \r\n" + es + " end\r\n1=a\r\n3=\"b c\"\r\n5=\r\nall=a " +
             is + " \"b c\" " + is + "\r\nb c\r\nTest" + is + " " + is + "x\r\n",
         "",
         0,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunIn(c.files, InterpreterProgram());
        EXPECT_TRUE(run.result.out == c.out) << [&] {
            const size_t at = std::mismatch(c.out.begin(), c.out.end(), run.result.out.begin(),
                                            run.result.out.end())
                                  .first -
                              c.out.begin();
            return "apart at " + std::to_string(at) + " of " + std::to_string(c.out.size()) +
                   ": \"" + run.result.out.substr(at, 80) + "\" where \"" + c.out.substr(at, 80) +
                   "\"";
        }();
        EXPECT_EQ(run.result.err.substr(0, 300), c.err.substr(0, 300));
        EXPECT_TRUE(run.result.err == c.err);
        EXPECT_EQ(run.result.code, c.code);
        std::map<std::string, std::string> tree = c.files;
        for (const auto &[name, content] : c.made)
            tree[name] = content;
        EXPECT_TRUE(run.tree == tree);
        for (const auto &[name, content] : run.tree)
            EXPECT_EQ(tree.count(name), 1u) << name.substr(0, 80);
    }
}
