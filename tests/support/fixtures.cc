// The test-data folders the suites start from, and the check of a finished Create.
#include "tests/support/fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "tests/support/temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

// The condition is tested before the clock, so a zero deadline still gets one try, and it is
// tested again after each sleep. The wait can overrun the deadline by one pause plus the time done
// itself takes.
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds deadline,
               std::chrono::milliseconds every) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

namespace {

// Holds for 0 to 99 only: 7 gives "07" and 10 gives "10", but 100 would give ":0", since the tens
// digit is not reduced.
std::string TwoDigits(int i) {
    return std::string(1, char('0' + i / 10)) + char('0' + i % 10);
}

} // namespace

// ExpectTenTestFolders spells out these same contents, so a change here must be made there too.
std::map<std::string, std::string> TenTestFiles() {
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 10; ++i) {
        files["test.in" + TwoDigits(i)] = "in " + TwoDigits(i) + "\n";
        files["test.ou" + TwoDigits(i)] = "out " + TwoDigits(i) + "\n";
    }
    return files;
}

void LayFiles(const std::string &dir, const std::map<std::string, std::string> &files) {
    for (const auto &[name, content] : files) {
        const fs::path path = fs::path(dir) / name;
        // A name ending in a slash stands for a folder and its content is ignored; names must not
        // be empty, as back() needs a character.
        if (name.back() == '/') {
            fs::create_directories(path);
            continue;
        }
        fs::create_directories(path.parent_path());
        WriteFile(path.string(), content);
    }
}

void ExpectTenTestFolders(const std::string &dir) {
    for (int i = 1; i <= 10; ++i) {
        const std::string folder = dir + "/Test" + TwoDigits(i);
        EXPECT_EQ(ReadFile(folder + "/test.in"), "in " + TwoDigits(i) + "\n") << folder;
        EXPECT_EQ(ReadFile(folder + "/test.out"), "out " + TwoDigits(i) + "\n") << folder;
    }
    // A leftover script fails the check even when all ten folders are right.
    EXPECT_FALSE(Exists(dir + "/cr.bat"));
    EXPECT_FALSE(Exists(dir + "/creach.bat"));
}

std::vector<std::string> SequenceItems(const std::string &sequence) {
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        const size_t comma = sequence.find(',', from);
        // For the last item comma is npos, and the huge count is cut at the string's end. "01,02"
        // gives "01" from 0 and "02" from 3; an empty sequence gives one empty item. Quotes get no
        // special treatment.
        items.push_back(sequence.substr(from, comma - from));
        if (comma == std::string::npos)
            return items;
        from = comma + 1;
    }
}

void LayTestFiles(const std::string &dir, const std::vector<std::string> &items) {
    for (const std::string &item : items) {
        WriteFile(dir + "/test.in" + item, "in " + item + "\n");
        WriteFile(dir + "/test.ou" + item, "out " + item + "\n");
    }
}

void ExpectTestFolders(const std::string &dir, const std::vector<std::string> &items) {
    // Counts past the five folders named: with 8 faults, five are named and the final check
    // reports 8.
    size_t missing = 0;
    for (const std::string &item : items) {
        const std::string folder = dir + "/Test" + item;
        const bool whole = ReadFile(folder + "/test.in") == "in " + item + "\n" &&
                           ReadFile(folder + "/test.out") == "out " + item + "\n";
        // The first few faults tell the story; a lost stretch of a long run is one line.
        if (!whole && ++missing <= 5)
            ADD_FAILURE() << folder << " is missing or incomplete";
    }
    EXPECT_EQ(missing, 0u) << "of " << items.size() << " tests";
    EXPECT_FALSE(Exists(dir + "/cr.bat"));
    EXPECT_FALSE(Exists(dir + "/creach.bat"));
}

std::vector<std::string> GeneratedNames(unsigned seed, std::size_t count,
                                        const std::vector<std::string> &pieces) {
    std::mt19937 random(seed);
    // pieces must not be empty, or size() - 1 wraps round to a huge upper bound.
    std::uniform_int_distribution<std::size_t> length(1, 8), piece(0, pieces.size() - 1);
    std::vector<std::string> names;
    for (std::size_t n = 0; n < count; ++n) {
        std::string name;
        // The length is drawn once, before the pieces; changing the order of draws changes the
        // names a seed gives. Names may repeat.
        for (std::size_t k = length(random); k > 0; --k)
            name += pieces[piece(random)];
        names.push_back(std::move(name));
    }
    return names;
}

std::map<std::string, std::string> Tree(const std::string &dir) {
    std::map<std::string, std::string> tree;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        // Keys are relative with forward slashes on every platform, so trees of two different
        // folders can be compared directly.
        const std::string name = fs::relative(entry.path(), dir).generic_string();
        tree[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return tree;
}

} // namespace testing_support
