// What a Create run made, read back from the disk once the driver has ended: which tests are
// complete, which are not and why, in the words the run's console and the window show.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/scripts.h"
#include "core/test_list.h"
#include "platform/platform.h"

namespace core {

/// How many incomplete tests the outcome names; the rest are counted.
inline constexpr std::size_t kListedIncomplete = 20;

struct IncompleteTest {
    std::string folder; // "Test03"
    std::string reason; // "test.in03 not found"
};

struct Outcome {
    /// False when the test list is more than a plain list: its tests cannot be told apart.
    bool checked = true;
    /// tests counts each folder once, however many items of the list name it.
    std::size_t tests = 0, complete = 0, incomplete = 0, notChecked = 0;
    /// Items that named a folder an earlier item named, and the first such folder.
    std::size_t repeats = 0;
    std::string firstRepeat;
    /// True when the console should stay for the user to read: something is not complete.
    bool Unfinished() const { return !checked || incomplete > 0 || notChecked > 0; }
    /// The first kListedIncomplete incomplete tests, in the list's order.
    std::vector<IncompleteTest> listed;
};

/// Checks each test of the list as the driver's loop takes it: complete when its folder holds
/// both targets, none a link, and each matches its source in size and last write time. The
/// folders are read once each, not a name at a time. A test whose names
/// the interpreter would expand or rewrite is counted as not checked.
Outcome CheckOutcome(platform::Platform &system, const CreateSettings &settings);

/// Follows a run from another thread while it goes: a test whose copies the run has made,
/// both matching their sources, is counted complete then, while its names are fresh in the
/// system's caches, and the check once the run has ended looks only at the rest. A test is
/// left to that check when a later item names its folder too, when its sources are not all
/// there, or when the run went past it without making it whole. Made just before the run
/// (once the driver is written: the copies changed since are the run's), Finish()ed after it.
/// How many tests a running Create has made whole so far, as its follower counts them: safe to
/// read from any thread while the run goes on.
struct RunProgress {
    std::atomic<std::size_t> complete{0};
};

class RunFollower {
public:
    /// progress, when given, is kept up to date while the run goes on.
    RunFollower(platform::Platform &system, const CreateSettings &settings,
                RunProgress *progress = nullptr);
    ~RunFollower();
    RunFollower(const RunFollower &) = delete;
    RunFollower &operator=(const RunFollower &) = delete;

    /// Stops following and checks the tests not yet found complete.
    Outcome Finish();

private:
    void Follow() noexcept;
    void Stop();

    platform::Platform &m_system;
    const CreateSettings m_settings; // as the looks read them (AsLooked)
    std::int64_t m_start;            // the driver's change time: the run's copies are later
    std::atomic<bool> m_ended{false};
    // Written by the following thread alone, read once it has ended.
    std::optional<TestList> m_list; // the tests as the follower read the list
    std::vector<char> m_complete;   // by group of m_list: found complete while the run went on
    RunProgress *m_progress;
    std::thread m_thread;
};

/// The console's last lines for the outcome and the way the run ended.
std::vector<std::string> OutcomeLines(const Outcome &outcome, platform::RunEnd end);

/// The window's warning for a run that ended early.
std::string StoppedEarlyText(const Outcome &outcome);

/// The count under the question a close asks during a run (core/console_rules.h), as the disk
/// holds it now.
std::string StopDetail(const Outcome &now);

} // namespace core
