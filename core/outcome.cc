// What a Create run made, read back from the disk once the driver has ended.
#include "core/outcome.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/folder_look.h"
#include "core/text.h"

namespace core {

namespace {

// Characters the interpreter expands or rewrites on the way from the loop to COPY (quotes,
// percent and caret, the delayed expansion mark, operators), wildcards that make an item a
// pattern, and the delimiters that would cut a name into several arguments of CALL.
constexpr std::string_view kItemSpecial = "\"%^!&|<>*?";
constexpr std::string_view kNameSpecial = "\"%^!&|<>*? \t,;=";

bool Plain(std::string_view text, std::string_view special) {
    return text.find_first_of(special) == std::string_view::npos;
}

bool SameFile(const platform::FileState &a, const platform::FileState &b) {
    return a.size == b.size && a.modified == b.modified;
}

using Kind = platform::FileState::Kind;

// The items of the list that name one folder: the folder is one test, however many name it.
struct Group {
    std::uint32_t first;         // the item that named it first
    std::uint32_t other = kNone; // the first item that names it in another way
    static constexpr std::uint32_t kNone = UINT32_MAX;
};

// The folders of the list in the order the list first names them, and how many items
// named a folder again.
struct Groups {
    std::vector<Group> groups;
    std::size_t repeats = 0;
    std::uint32_t firstRepeat = Group::kNone;
};

Groups GroupByFolder(platform::Platform &system, const std::vector<std::string> &items) {
    Groups out;
    out.groups.reserve(items.size());
    // By the folded folder name's hash; the rare equal hash of two forms goes on to the next.
    std::unordered_map<std::size_t, std::uint32_t> byHash;
    byHash.reserve(items.size());
    std::vector<std::size_t> hashes; // of each group's folded name
    hashes.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const std::string folded = system.FoldName(items[i]);
        std::size_t hash = std::hash<std::string>()(folded);
        for (;;) {
            const auto [at, added] =
                byHash.try_emplace(hash, static_cast<std::uint32_t>(out.groups.size()));
            if (added) {
                out.groups.push_back({i});
                break;
            }
            Group &group = out.groups[at->second];
            if (system.FoldName(items[group.first]) != folded) {
                ++hash;
                continue;
            }
            ++out.repeats;
            if (out.firstRepeat == Group::kNone)
                out.firstRepeat = i;
            if (group.other == Group::kNone && items[i] != items[group.first])
                group.other = i;
            break;
        }
    }
    return out;
}

// The item rules and names of one run, shared by every test of it.
struct Check {
    platform::Platform &system;
    FolderLook &look;
    const CreateSettings &settings;
    const std::vector<std::string> &items;
    std::string inputTarget, outputTarget;
    bool namesPlain;
};

// The outcome of a stretch of the folders: its counts and its first incomplete tests.
struct Part {
    std::size_t complete = 0, incomplete = 0, notChecked = 0;
    std::vector<IncompleteTest> listed;
};

std::string Joined(const std::vector<std::string> &parts, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? std::string(last) : ", ") + parts[i];
    return text;
}

// What a target in the test's folder is, against the source it is a copy of.
std::optional<std::string> CopyProblem(const Check &check, FolderLook::Folder &folder,
                                       const std::string &folderName, const std::string &target,
                                       const platform::FolderEntry &source) {
    platform::FolderEntry copy;
    if (target.find('\\') == std::string::npos)
        copy = check.look.FindIn(folder, target);
    else // a target in a folder of its own inside the test's
        copy.state = check.system.LookAt(folderName + "\\" + target);
    if (copy.linked)
        return Abbreviated(target) + " is a link, not a copy";
    if (copy.state.kind != Kind::File)
        return Abbreviated(target) + " missing";
    if (!SameFile(copy.state, source.state))
        return Abbreviated(target) + " differs from its source";
    return std::nullopt;
}

// Why the test of item is incomplete, or an empty text when it is complete.
std::string Reason(const Check &check, const std::string &item) {
    const std::string inputName = ReplaceAll(check.settings.TmpInp, "#", item);
    const std::string outputName = ReplaceAll(check.settings.TmpOut, "#", item);
    const platform::FolderEntry input = check.look.Find(inputName);
    const platform::FolderEntry output = check.look.Find(outputName);
    std::vector<std::string> missing;
    if (input.state.kind != Kind::File)
        missing.push_back(Abbreviated(inputName));
    if (output.state.kind != Kind::File)
        missing.push_back(Abbreviated(outputName));
    if (!missing.empty())
        return Joined(missing, " and ") + " not found";
    const platform::FolderEntry folderEntry = check.look.Find("Test" + item);
    if (folderEntry.state.kind != Kind::Folder)
        return "no folder";
    // Each test's folder is read once, for both copies, and not kept.
    FolderLook::Folder folder = check.look.ReadOnce(folderEntry.name);
    std::vector<std::string> problems;
    for (const auto &[target, source] :
         {std::pair{&check.inputTarget, &input}, std::pair{&check.outputTarget, &output}})
        if (auto problem = CopyProblem(check, folder, folderEntry.name, *target, *source))
            problems.push_back(std::move(*problem));
    return Joined(problems, ", ");
}

// Two items of other case name one folder: one test when they find the same files, two
// tests in one folder, neither whole, when they find others.
std::string SharedFolderReason(const Check &check, const Group &group) {
    const std::string &first = check.items[group.first], &other = check.items[group.other];
    for (const std::string *form : {&check.settings.TmpInp, &check.settings.TmpOut})
        if (check.look.Find(ReplaceAll(*form, "#", first)).name !=
            check.look.Find(ReplaceAll(*form, "#", other)).name)
            return "one folder for Test" + Abbreviated(other) + " too, whose files are others";
    return {};
}

void CheckPart(const Check &check, const std::vector<Group> &groups, size_t begin, size_t end,
               Part &part) {
    for (size_t i = begin; i < end; ++i) {
        const Group &group = groups[i];
        const std::string &item = check.items[group.first];
        if (!check.namesPlain || !Plain(item, kItemSpecial) ||
            (group.other != Group::kNone && !Plain(check.items[group.other], kItemSpecial))) {
            ++part.notChecked;
            continue;
        }
        std::string reason;
        if (group.other != Group::kNone)
            reason = SharedFolderReason(check, group);
        if (reason.empty())
            reason = Reason(check, item);
        if (reason.empty()) {
            ++part.complete;
            continue;
        }
        ++part.incomplete;
        if (part.listed.size() < kListedIncomplete)
            part.listed.push_back({Abbreviated("Test" + item), std::move(reason)});
    }
}

// Below this many tests one thread checks them all; above, the looks are spread over the
// machine's processors.
constexpr size_t kTestsPerThread = 20000;

} // namespace

Outcome CheckOutcome(platform::Platform &system, const CreateSettings &settings) {
    Outcome outcome;
    const std::optional<std::vector<std::string>> items = LoopItems(settings);
    if (!items) {
        outcome.checked = false;
        return outcome;
    }
    const Groups grouped = GroupByFolder(system, *items);
    outcome.tests = grouped.groups.size();
    outcome.repeats = grouped.repeats;
    if (grouped.firstRepeat != Group::kNone)
        outcome.firstRepeat = Abbreviated("Test" + (*items)[grouped.firstRepeat]);
    FolderLook look(system);
    Check check{system,
                look,
                settings,
                *items,
                settings.Input + "." + settings.ExtInp,
                settings.Output + "." + settings.ExtOut,
                false};
    check.namesPlain =
        Plain(settings.TmpInp, kNameSpecial) && Plain(settings.TmpOut, kNameSpecial) &&
        Plain(check.inputTarget, kNameSpecial) && Plain(check.outputTarget, kNameSpecial);
    const std::vector<Group> &groups = grouped.groups;
    const size_t threads = std::clamp<size_t>(groups.size() / kTestsPerThread, 1,
                                              std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Part> parts(threads);
    const size_t each = (groups.size() + threads - 1) / threads;
    {
        std::vector<std::thread> workers;
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(CheckPart, std::cref(check), std::cref(groups),
                                 std::min(groups.size(), t * each),
                                 std::min(groups.size(), (t + 1) * each), std::ref(parts[t]));
        CheckPart(check, groups, 0, std::min(groups.size(), each), parts[0]);
        for (std::thread &worker : workers)
            worker.join();
    }
    for (Part &part : parts) {
        outcome.complete += part.complete;
        outcome.incomplete += part.incomplete;
        outcome.notChecked += part.notChecked;
        for (IncompleteTest &test : part.listed)
            if (outcome.listed.size() < kListedIncomplete)
                outcome.listed.push_back(std::move(test));
    }
    return outcome;
}

std::vector<std::string> OutcomeLines(const Outcome &outcome, platform::RunEnd end) {
    std::vector<std::string> lines;
    switch (end) {
    case platform::RunEnd::Finished:
        break;
    case platform::RunEnd::ConsoleClosed:
        lines.push_back("The run was stopped before its end: its console was closed.");
        break;
    case platform::RunEnd::Interrupted:
        lines.push_back("The run was stopped before its end by Ctrl+C.");
        break;
    case platform::RunEnd::Stopped:
        lines.push_back("The run was stopped before its end: the interpreter was ended.");
        break;
    }
    if (!outcome.checked) {
        lines.push_back("The tests were not checked: the test list is more than a list of names.");
        return lines;
    }
    // Tests that could not be checked are never counted as incomplete ones: a list of
    // nothing but such tests says that alone.
    if (outcome.notChecked < outcome.tests || outcome.tests == 0) {
        std::string count = Grouped(outcome.complete) + " of " + Grouped(outcome.tests) +
                            (outcome.tests == 1 ? " test is complete." : " tests are complete.");
        if (outcome.incomplete > 0) {
            count += " Incomplete: ";
            for (size_t i = 0; i < outcome.listed.size(); ++i)
                count += (i ? ", " : "") + outcome.listed[i].folder + " (" +
                         outcome.listed[i].reason + ")";
            if (outcome.incomplete > outcome.listed.size())
                count += ", and " + Grouped(outcome.incomplete - outcome.listed.size()) + " more";
            count += ".";
        }
        lines.push_back(std::move(count));
    }
    if (outcome.notChecked > 0)
        lines.push_back(Grouped(outcome.notChecked) +
                        (outcome.notChecked == 1 ? " test was not checked: its names hold"
                                                 : " tests were not checked: their names hold") +
                        " a pattern or characters the interpreter rewrites.");
    if (outcome.repeats > 0)
        lines.push_back(
            Grouped(outcome.repeats) +
            (outcome.repeats == 1 ? " item of the list named a folder again"
                                  : " items of the list named a folder again") +
            " (" + outcome.firstRepeat + (outcome.repeats == 1 ? "" : ", ...") +
            "): a folder holds the copies of the last item that named it, and counts once.");
    return lines;
}

std::string StoppedEarlyText(const Outcome &outcome) {
    if (!outcome.checked)
        return "The run was stopped before its end.";
    return "The run was stopped before its end: " + Grouped(outcome.complete) + " of " +
           Grouped(outcome.tests) + (outcome.tests == 1 ? " test is" : " tests are") + " complete.";
}

} // namespace core
