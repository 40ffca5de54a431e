// What a Create run made, read back from the disk once the driver has ended.
#include "core/outcome.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cmdlang/console_rules.h"
#include "cmdlang/syntax.h"
#include "core/folder_look.h"
#include "core/test_list.h"
#include "core/text.h"

namespace core {

namespace {

// Equal size and last write time stand in for equal content, which is not read. This works because
// a Windows copy keeps its source's last write time.
bool SameFile(const platform::FileState &a, const platform::FileState &b) {
    return a.size == b.size && a.modified == b.modified;
}

using Kind = platform::FileState::Kind;

// What every test of one run shares.
struct Check {
    platform::Platform &system;
    FolderLook &look;
    const CreateSettings &settings;
    const TestList &list;
    const std::vector<char> &complete; // by group: found complete while the run went on
};

// The outcome of a stretch of the folders: its counts and its first incomplete tests.
struct Part {
    // Each stretch fills its own Part, and CheckOutcome adds them up. The list stops at
    // kListedIncomplete per stretch while incomplete goes on counting, so the total stays right
    // when names are left out.
    std::size_t complete = 0, incomplete = 0, notChecked = 0;
    std::vector<IncompleteTest> listed;
};

// What a target in the test's folder is, against the source it is a copy of. The copy is
// looked for by its own name first, which finds it where the run made it; only a miss reads
// the folder, for a name of other case.
std::optional<std::string> CopyProblem(const Check &check, const std::string &folder,
                                       const std::string &target,
                                       const platform::FolderEntry &source) {
    // A name that ends in a separator names a folder, never a copy: the system would read it
    // as the file before the separator, which the copy did not make.
    if (!target.empty() && cmd::IsPathSeparator(target.back()))
        return Abbreviated(target) + " missing";
    const std::string path = folder + "\\" + target;
    platform::FileState copy = check.system.LookAt(path);
    if (copy.kind == Kind::Missing && PlainFolderName(target) &&
        target.find('\\') == std::string::npos) {
        const platform::FolderEntry found = check.look.FindIn(check.look.ReadOnce(folder), target);
        if (found.state.kind != Kind::Missing)
            copy = found.stated ? found.state : check.system.LookAt(folder + "\\" + found.name);
    }
    if (copy.linked)
        return Abbreviated(target) + " is a link, not a copy";
    if (copy.kind != Kind::File)
        return Abbreviated(target) + " missing";
    if (!SameFile(copy, source.state))
        return Abbreviated(target) + " differs from its source";
    return std::nullopt;
}

// Why the test of item is incomplete, or an empty text when it is complete.
std::string Reason(const Check &check, const std::string &item) {
    // Every '#' gives way to the item: test.in# with item 03 becomes test.in03.
    const std::string inputName = ReplaceAll(check.settings.TmpInp, "#", item);
    const std::string outputName = ReplaceAll(check.settings.TmpOut, "#", item);
    const platform::FolderEntry input = check.look.Find(inputName);
    const platform::FolderEntry output = check.look.Find(outputName);
    std::vector<std::string> missing;
    if (input.state.kind != Kind::File)
        missing.push_back(Abbreviated(inputName));
    if (output.state.kind != Kind::File)
        missing.push_back(Abbreviated(outputName));
    // Both sources must be files before a copy is looked at, because CopyProblem compares the
    // copies with their states. A missing source therefore hides any trouble with the folder or
    // its copies.
    if (!missing.empty())
        return Joined(missing, " and ") + " not found";
    const platform::FolderEntry folderEntry = check.look.Find("Test" + item);
    if (folderEntry.state.kind != Kind::Folder)
        return "no folder";
    std::vector<std::string> problems;
    // The pairs hold pointers, so neither targets nor entries are copied. Both targets are checked
    // even when the first fails, so one reason can name two problems, as in "a.in missing, a.out
    // missing".
    for (const auto &[target, source] :
         {std::pair{&check.list.inputTarget, &input}, std::pair{&check.list.outputTarget, &output}})
        if (auto problem = CopyProblem(check, folderEntry.name, *target, *source))
            problems.push_back(std::move(*problem));
    return Joined(problems, ", ");
}

// Two items of other case name one folder: one test when they find the same files, two
// tests in one folder, neither whole, when they find others.
std::string SharedFolderReason(const Check &check, const TestGroup &group) {
    const std::string &first = check.list.items[group.first];
    const std::string &other = check.list.items[group.other];
    // The names compared are those Find returned, not those asked for, so items a and A pass when
    // both lead to the same entries. One differing form is enough to fail the group.
    for (const std::string *form : {&check.settings.TmpInp, &check.settings.TmpOut})
        if (check.look.Find(ReplaceAll(*form, "#", first)).name !=
            check.look.Find(ReplaceAll(*form, "#", other)).name)
            return "one folder for Test" + Abbreviated(other) + " too, whose files are others";
    return {};
}

void CheckPart(const Check &check, size_t begin, size_t end, Part &part) {
    for (size_t i = begin; i < end; ++i) {
        const TestGroup &group = check.list.groups[i];
        if (!check.list.Checkable(group)) {
            ++part.notChecked;
            continue;
        }
        if (i < check.complete.size() && check.complete[i]) {
            ++part.complete;
            continue;
        }
        std::string reason;
        if (group.other != TestGroup::kNone)
            reason = SharedFolderReason(check, group);
        if (reason.empty())
            reason = Reason(check, check.list.items[group.first]);
        if (reason.empty()) {
            ++part.complete;
            continue;
        }
        ++part.incomplete;
        if (part.listed.size() < kListedIncomplete)
            part.listed.push_back({Abbreviated(check.list.Folder(group)), std::move(reason)});
    }
}

// A test the follower may count: checkable, its folder named by no other item, its sources
// both there; their entries in source.
bool Followable(const Check &check, std::size_t i, platform::FolderEntry (&source)[2]) {
    const TestGroup &group = check.list.groups[i];
    if (group.again || group.other != TestGroup::kNone || !check.list.Checkable(group))
        return false;
    const std::string &item = check.list.items[group.first];
    source[0] = check.look.Find(ReplaceAll(check.settings.TmpInp, "#", item));
    source[1] = check.look.Find(ReplaceAll(check.settings.TmpOut, "#", item));
    return source[0].state.kind == Kind::File && source[1].state.kind == Kind::File;
}

// True when the run has made both copies of the test since it started, each a file of its own
// that matches its source.
bool MadeWhole(const Check &check, std::size_t i, const platform::FolderEntry (&source)[2],
               std::int64_t start) {
    const std::string folder = "Test" + check.list.items[check.list.groups[i].first] + "\\";
    const std::string *targets[] = {&check.list.inputTarget, &check.list.outputTarget};
    for (int k = 0; k < 2; ++k) {
        if (!targets[k]->empty() && cmd::IsPathSeparator(targets[k]->back()))
            return false; // the end's check says why
        const platform::FileState copy = check.system.LookAt(folder + *targets[k]);
        // Changed after the driver was written, by a tick of the file system's clock at
        // least: a copy from just before the run is never taken for the run's.
        if (copy.kind != Kind::File || copy.linked || copy.changed <= start ||
            !SameFile(copy, source[k].state))
            return false;
    }
    return true;
}

// Checks the tests of the list against the folder as look reads it now.
Outcome CheckList(platform::Platform &system, FolderLook &look, const CreateSettings &settings,
                  const TestList &list, const std::vector<char> &complete) {
    Outcome outcome;
    if (!list.plain) {
        outcome.checked = false;
        return outcome;
    }
    outcome.tests = list.groups.size();
    outcome.repeats = list.repeats;
    if (list.repeats > 0)
        outcome.firstRepeat = Abbreviated(list.FirstRepeat());
    const Check check{system, look, settings, list, complete};
    for (Part &part :
         SpreadOver<Part>(list.groups.size(), [&](size_t begin, size_t end, Part &part) {
             CheckPart(check, begin, end, part);
         })) {
        outcome.complete += part.complete;
        outcome.incomplete += part.incomplete;
        outcome.notChecked += part.notChecked;
        for (IncompleteTest &test : part.listed)
            if (outcome.listed.size() < kListedIncomplete)
                outcome.listed.push_back(std::move(test));
    }
    return outcome;
}

} // namespace

RunFollower::RunFollower(platform::Platform &system, const CreateSettings &settings,
                         RunProgress *progress)
    : m_system(system), m_settings(AsLooked(system, settings)),
      // The driver was written just before the run: what changed since is the run's. Where the
      // system tells no change times, nothing is followed.
      m_start(system.LookAt(kDriverScriptName).changed), m_progress(progress) {
    if (m_start != 0)
        m_thread = std::thread([this] { Follow(); });
}

RunFollower::~RunFollower() {
    Stop();
}

void RunFollower::Stop() {
    m_ended = true;
    if (m_thread.joinable())
        m_thread.join();
}

Outcome RunFollower::Finish() {
    Stop();
    if (!m_list)
        return CheckOutcome(m_system, m_settings);
    // The list the follower read stands: only the folder is read again, the run's folders in it.
    FolderLook look(m_system);
    look.Read("");
    return CheckList(m_system, look, m_settings, *m_list, m_complete);
}

void RunFollower::Follow() noexcept {
    try {
        const std::int64_t start = m_start;
        FolderLook look(m_system);
        m_list = ReadTestList(look, m_settings);
        const TestList &list = *m_list;
        if (!list.plain)
            return;
        const Check check{m_system, look, m_settings, list, m_complete};
        std::vector<char> complete(list.groups.size());
        // The run makes its tests in the list's order: the follower waits at the first it has
        // not found whole, and leaves it to the end's check once a later one is whole.
        constexpr std::size_t kReach = 16;
        platform::FolderEntry source[2];
        std::size_t i = 0;
        while (i < list.groups.size() && !m_ended) {
            if (!Followable(check, i, source)) {
                ++i;
                continue;
            }
            if (MadeWhole(check, i, source, start)) {
                complete[i++] = 1;
                if (m_progress)
                    ++m_progress->complete;
                continue;
            }
            std::size_t passed = 0;
            for (std::size_t j = i + 1, seen = 0; j < list.groups.size() && seen < kReach; ++j)
                if (Followable(check, j, source) && ++seen && MadeWhole(check, j, source, start)) {
                    passed = j;
                    break;
                }
            if (passed) {
                complete[passed] = 1;
                if (m_progress)
                    ++m_progress->complete;
                i = passed + 1;
            } else {
                m_system.Sleep(20);
            }
        }
        m_complete = std::move(complete);
    } catch (...) {
        // Nothing found while the run went on: the end's check looks at every test.
        m_complete.clear();
        m_list.reset();
    }
}

Outcome CheckOutcome(platform::Platform &system, const CreateSettings &written) {
    const CreateSettings settings = AsLooked(system, written);
    FolderLook look(system);
    return CheckList(system, look, settings, ReadTestList(look, settings), {});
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
            std::vector<std::string> shown;
            for (const IncompleteTest &test : outcome.listed)
                shown.push_back(test.folder + " (" + test.reason + ")");
            count += " Incomplete: " + ListedOf(shown, outcome.incomplete) + ".";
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
    // The counts are zero here and would read as "0 of 0 tests".
    if (!outcome.checked)
        return "The run was stopped before its end.";
    return "The run was stopped before its end: " + Grouped(outcome.complete) + " of " +
           Grouped(outcome.tests) + (outcome.tests == 1 ? " test is" : " tests are") + " complete.";
}

std::string StopDetail(const Outcome &now) {
    if (!now.checked)
        return "Its tests cannot be counted before the run's end.";
    return cmd::StopCount(now.complete, now.tests);
}

} // namespace core
