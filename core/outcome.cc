// What a Create run made, read back from the disk once the driver has ended.
#include "core/outcome.h"

#include <algorithm>
#include <string_view>
#include <thread>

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

} // namespace

namespace {

// The item rules and names of one run, shared by every test of it.
struct Check {
    platform::Platform &system;
    const CreateSettings &settings;
    std::string inputTarget, outputTarget;
    bool namesPlain;
};

// The outcome of a stretch of the list: its counts and its first incomplete tests.
struct Part {
    std::size_t complete = 0, incomplete = 0, notChecked = 0;
    std::vector<IncompleteTest> listed;
};

// Why the test of item is incomplete, or an empty text when it is complete.
std::string Reason(const Check &check, const std::string &item) {
    const std::string inputSource = ReplaceAll(check.settings.TmpInp, "#", item);
    const platform::FileState input = check.system.LookAt(inputSource);
    if (input.kind != Kind::File)
        return Abbreviated(inputSource) + " not found";
    const std::string outputSource = ReplaceAll(check.settings.TmpOut, "#", item);
    const platform::FileState output = check.system.LookAt(outputSource);
    if (output.kind != Kind::File)
        return Abbreviated(outputSource) + " not found";
    const std::string folder = "Test" + item;
    for (const auto &[target, source] :
         {std::pair{&check.inputTarget, &input}, std::pair{&check.outputTarget, &output}}) {
        const platform::FileState copy = check.system.LookAt(folder + "\\" + *target);
        if (copy.kind == Kind::File && SameFile(copy, *source))
            continue;
        // Only a test that is not complete pays for a look at its folder.
        if (copy.kind != Kind::File && check.system.LookAt(folder).kind != Kind::Folder)
            return "no folder";
        return Abbreviated(*target) +
               (copy.kind == Kind::File ? " differs from its source" : " missing");
    }
    return {};
}

void CheckPart(const Check &check, const std::vector<std::string> &items, size_t begin, size_t end,
               Part &part) {
    for (size_t i = begin; i < end; ++i) {
        const std::string &item = items[i];
        if (!check.namesPlain || !Plain(item, kItemSpecial)) {
            ++part.notChecked;
            continue;
        }
        std::string reason = Reason(check, item);
        if (reason.empty()) {
            ++part.complete;
            continue;
        }
        ++part.incomplete;
        if (part.listed.size() < kListedIncomplete)
            part.listed.push_back({Abbreviated("Test" + item), std::move(reason)});
    }
}

// Below this many tests one thread checks them all; above, the looks (one system call each)
// are spread over the machine's processors.
constexpr size_t kTestsPerThread = 20000;

} // namespace

Outcome CheckOutcome(platform::Platform &system, const CreateSettings &settings) {
    Outcome outcome;
    const std::optional<std::vector<std::string>> items = LoopItems(settings);
    if (!items) {
        outcome.checked = false;
        return outcome;
    }
    outcome.tests = items->size();
    Check check{system, settings, settings.Input + "." + settings.ExtInp,
                settings.Output + "." + settings.ExtOut, false};
    check.namesPlain =
        Plain(settings.TmpInp, kNameSpecial) && Plain(settings.TmpOut, kNameSpecial) &&
        Plain(check.inputTarget, kNameSpecial) && Plain(check.outputTarget, kNameSpecial);
    const size_t threads = std::clamp<size_t>(items->size() / kTestsPerThread, 1,
                                              std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Part> parts(threads);
    const size_t each = (items->size() + threads - 1) / threads;
    {
        std::vector<std::thread> workers;
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(CheckPart, std::cref(check), std::cref(*items),
                                 std::min(items->size(), t * each),
                                 std::min(items->size(), (t + 1) * each), std::ref(parts[t]));
        CheckPart(check, *items, 0, std::min(items->size(), each), parts[0]);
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
    std::string count = Grouped(outcome.complete) + " of " + Grouped(outcome.tests) +
                        (outcome.tests == 1 ? " test is complete." : " tests are complete.");
    if (outcome.incomplete > 0) {
        count += " Incomplete: ";
        for (size_t i = 0; i < outcome.listed.size(); ++i)
            count +=
                (i ? ", " : "") + outcome.listed[i].folder + " (" + outcome.listed[i].reason + ")";
        if (outcome.incomplete > outcome.listed.size())
            count += ", and " + Grouped(outcome.incomplete - outcome.listed.size()) + " more";
        count += ".";
    }
    lines.push_back(std::move(count));
    if (outcome.notChecked > 0)
        lines.push_back(Grouped(outcome.notChecked) +
                        (outcome.notChecked == 1 ? " test was not checked: its names hold"
                                                 : " tests were not checked: their names hold") +
                        " a pattern or characters the interpreter rewrites.");
    return lines;
}

std::string StoppedEarlyText(const Outcome &outcome) {
    if (!outcome.checked)
        return "The run was stopped before its end.";
    return "The run was stopped before its end: " + Grouped(outcome.complete) + " of " +
           Grouped(outcome.tests) + (outcome.tests == 1 ? " test is" : " tests are") + " complete.";
}

} // namespace core
