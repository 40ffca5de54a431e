// The test-data folders the suites start from, and the check of a finished Create.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

/// Looks at done every few milliseconds until it holds, for at most the deadline; false when
/// it never did. A test states the condition it waits for, never a time.
bool WaitUntil(const std::function<bool()> &done,
               std::chrono::milliseconds deadline = std::chrono::seconds(60),
               std::chrono::milliseconds every = std::chrono::milliseconds(2));

/// File name to content: test.in01..test.in10 holding "in NN\n", test.ou01.. holding "out NN\n".
std::map<std::string, std::string> TenTestFiles();

/// Writes the files below dir, making folders as needed; a name ending in '/' is a folder.
void LayFiles(const std::string &dir, const std::map<std::string, std::string> &files);

/// Expects Test01..Test10 in dir with the copies of TenTestFiles, and no script left behind.
void ExpectTenTestFolders(const std::string &dir);

/// The items of a test sequence, split at commas.
std::vector<std::string> SequenceItems(const std::string &sequence);

/// Writes test.in<item> holding "in <item>\n" and test.ou<item> holding "out <item>\n" for
/// each item.
void LayTestFiles(const std::string &dir, const std::vector<std::string> &items);

/// Expects Test<item> with both copies for every item and no script left behind.
void ExpectTestFolders(const std::string &dir, const std::vector<std::string> &items);

/// Names of one to eight characters drawn from the pieces, the same for the same seed: a
/// folder's names as an archive from elsewhere may hold them.
std::vector<std::string> GeneratedNames(unsigned seed, std::size_t count,
                                        const std::vector<std::string> &pieces);

/// The tree below dir: each name relative to it ('/' between folders) with a file's content or
/// "<folder>".
std::map<std::string, std::string> Tree(const std::string &dir);

} // namespace testing_support
