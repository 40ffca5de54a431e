// The tests a Create's list names, as the driver's loop reads it: its items grouped by the
// folder each names, which is one test however many items name it, and the rules that say
// which tests can be checked on the disk at all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/folder_look.h"
#include "core/scripts.h"

namespace core {

/// The items of the list that name one folder.
struct TestGroup {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t first;         ///< the item that named it first
    std::uint32_t other = kNone; ///< the first item that names it in another case
    bool again = false;          ///< a later item names it too, in any case
};

struct TestList {
    /// False when the list is more than a plain list: its tests cannot be told apart.
    bool plain = true;
    std::vector<std::string> items;
    /// The folders in the order the list first names them.
    std::vector<TestGroup> groups;
    /// Items that named a folder an earlier item named, and the first of them.
    std::size_t repeats = 0;
    std::uint32_t firstRepeat = TestGroup::kNone;
    /// The targets' names: the input's and the output's.
    std::string inputTarget, outputTarget;
    /// False when a name form or target holds characters the interpreter rewrites.
    bool namesPlain = true;

    /// True when the test of the group can be checked on the disk: no pattern, nothing the
    /// interpreter rewrites in its names.
    bool Checkable(const TestGroup &group) const;
    /// "Test" and the group's first item.
    std::string Folder(const TestGroup &group) const { return "Test" + items[group.first]; }
    /// The folder of the first item that named a folder again (with repeats only).
    std::string FirstRepeat() const { return "Test" + items[firstRepeat]; }
};

/// The settings as the looks at the folder read their names: where the interpreter parts
/// folders at '/' too, every '/' of the forms and targets is a '\'.
CreateSettings AsLooked(platform::Platform &system, const CreateSettings &settings);

/// Reads the list as the loop takes it and groups its items by folder, names folded as the
/// system compares them; look reads the working folder meanwhile, as every user of the list
/// looks there next.
TestList ReadTestList(FolderLook &look, const CreateSettings &settings);

/// Below this many tests one thread checks them all; above, the looks (a system call or a few
/// each) are spread over the machine's processors.
inline constexpr std::size_t kTestsPerThread = 4096;

/// Runs check(begin, end, part) over stretches of count tests, spread over the machine's
/// processors when there are many, and gives the parts in order.
template <class Part, class Check> std::vector<Part> SpreadOver(std::size_t count, Check check) {
    const std::size_t threads = std::clamp<std::size_t>(
        count / kTestsPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Part> parts(threads);
    const std::size_t each = (count + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            check(std::min(count, t * each), std::min(count, (t + 1) * each), parts[t]);
        });
    check(0, std::min(count, each), parts[0]);
    for (std::thread &worker : workers)
        worker.join();
    return parts;
}

} // namespace core
