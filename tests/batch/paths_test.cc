// Reading a path name, in its two steps: the lexical one alone, and the lookup on real files
// in a temporary folder.
#include <filesystem>
#include <gtest/gtest.h>

#include "batch/paths.h"
#include "tests/support/temp_dir.h"

using batch::PathStatus;
using batch::WinPath;
using namespace testing_support;

namespace {

std::string Parts(const WinPath &path) {
    std::string joined;
    for (const std::string &part : path.parts)
        joined += "/" + part;
    return joined;
}

TEST(ReadPathName, TheWindowsFormsAgainstTheWorkingFolder) {
    const std::vector<std::string> cwd = {"home", "data"};
    struct Case {
        const char *text;
        PathStatus status;
        const char *parts; // when the status is Ok
        std::size_t known;
        bool device, nul, trailing;
    } cases[] = {
        {"test.in01", PathStatus::Ok, "/home/data/test.in01", 2, false, false, false},
        {"Test01\\test.in", PathStatus::Ok, "/home/data/Test01/test.in", 2, false, false, false},
        {"a/b\\\\c", PathStatus::Ok, "/home/data/a/b/c", 2, false, false, false},
        {"..\\x", PathStatus::Ok, "/home/x", 1, false, false, false},
        {"..\\..\\..\\x", PathStatus::Ok, "/x", 0, false, false, false}, // stops at the root
        {"\\tmp\\y\\", PathStatus::Ok, "/tmp/y", 0, false, false, true},
        {"name. . ", PathStatus::Ok, "/home/data/name", 2, false, false, false},
        {"...", PathStatus::Ok, "/home/data", 2, false, false, false}, // the folder itself
        {"nul", PathStatus::Ok, "/home/data/nul", 2, true, true, false},
        {"Test01\\CON.txt", PathStatus::Ok, "/home/data/Test01/CON.txt", 2, true, false, false},
        {"C:\\x", PathStatus::PathNotFound, "", 0, false, false, false},
        {"\\\\server\\share", PathStatus::PathNotFound, "", 0, false, false, false},
        {"con\\x", PathStatus::PathNotFound, "", 0, false, false, false},
        {"a<b", PathStatus::BadName, "", 0, false, false, false},
        {"a\\b|c", PathStatus::BadName, "", 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const WinPath path = batch::ReadPathName(c.text, cwd);
        EXPECT_EQ(path.status, c.status);
        if (c.status != PathStatus::Ok)
            continue;
        EXPECT_EQ(Parts(path), c.parts);
        EXPECT_EQ(path.existing, c.known);
        EXPECT_EQ(path.device, c.device);
        EXPECT_EQ(path.nul, c.nul);
        EXPECT_EQ(path.trailingSeparator, c.trailing);
    }
}

TEST(LookUp, FindsWhatExistsWithItsRealCase) {
    TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir / "Test01") / "Inner");
    WriteFile(dir / "Test01/Data.IN", "x");
    ScopedWorkingDir cwd(dir.path());
    batch::FileSystem files;
    struct Case {
        const char *text;
        const char *name; // the last component as found
        bool exists, parentIsFolder, folder;
    } cases[] = {
        {"test01\\data.in", "Data.IN", true, true, false}, // found without regard to case
        {"TEST01\\inner", "Inner", true, true, true},
        {"Test01\\new.txt", "new.txt", false, true, false}, // a new name in a folder
        {"missing\\new.txt", "new.txt", false, false, false},
        {"Test01\\Data.IN\\x", "x", false, false, false}, // a file is no folder
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const WinPath path = files.Resolve(c.text); // both steps, as the interpreter reads it
        EXPECT_EQ(path.Name(), c.name);
        EXPECT_EQ(path.Exists(), c.exists);
        EXPECT_EQ(path.parentIsFolder, c.parentIsFolder);
        EXPECT_EQ(path.IsFolder(), c.folder);
    }
    // A name this process made is known from the folder's listing: no second look needed, and
    // it is found by any case.
    WriteFile(dir / "Test01/Made.out", "y");
    files.Added(files.Resolve("Test01").Posix(), "Made.out");
    const WinPath made = files.Resolve("test01\\MADE.OUT");
    EXPECT_TRUE(made.Exists());
    EXPECT_EQ(made.Name(), "Made.out");
}

} // namespace

namespace {

// A run that makes many folders keeps the listings of the last ones only: an older folder is
// looked at on the disk again, and what it holds is found, whatever was put there meanwhile.
TEST(LookUp, FoldersMadeLongAgoAreLookedAtAgain) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    batch::FileSystem files;
    for (int i = 1; i <= 200; ++i) {
        const std::string name = "Test" + std::to_string(i);
        std::filesystem::create_directory(dir / name);
        files.AddedFolder(".", name);
    }
    WriteFile(dir / "Test1/Late.in", "x"); // written by someone else after the md
    const WinPath old = files.Resolve("test1\\late.in");
    EXPECT_TRUE(old.Exists());
    EXPECT_EQ(old.Name(), "Late.in");
    const WinPath fresh = files.Resolve("Test200\\new.in");
    EXPECT_FALSE(fresh.Exists());
    EXPECT_TRUE(fresh.parentIsFolder);
}

} // namespace
