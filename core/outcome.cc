// What a Create run made, read back from the disk once the driver has ended.
#include "core/outcome.h"

#include <string_view>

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

Outcome CheckOutcome(platform::Platform &system, const CreateSettings &settings) {
    Outcome outcome;
    const std::optional<std::vector<std::string>> items = LoopItems(settings);
    if (!items) {
        outcome.checked = false;
        return outcome;
    }
    outcome.tests = items->size();
    const std::string inputTarget = settings.Input + "." + settings.ExtInp;
    const std::string outputTarget = settings.Output + "." + settings.ExtOut;
    const bool namesPlain = Plain(settings.TmpInp, kNameSpecial) &&
                            Plain(settings.TmpOut, kNameSpecial) &&
                            Plain(inputTarget, kNameSpecial) && Plain(outputTarget, kNameSpecial);
    for (const std::string &item : *items) {
        if (!namesPlain || !Plain(item, kItemSpecial)) {
            ++outcome.notChecked;
            continue;
        }
        const std::string folder = "Test" + item;
        std::string reason;
        const std::string inputSource = ReplaceAll(settings.TmpInp, "#", item);
        const std::string outputSource = ReplaceAll(settings.TmpOut, "#", item);
        const platform::FileState input = system.LookAt(inputSource);
        const platform::FileState output =
            input.kind == Kind::File ? system.LookAt(outputSource) : platform::FileState{};
        if (input.kind != Kind::File) {
            reason = inputSource + " not found";
        } else if (output.kind != Kind::File) {
            reason = outputSource + " not found";
        } else if (system.LookAt(folder).kind != Kind::Folder) {
            reason = "no folder";
        } else {
            for (const auto &[target, source] :
                 {std::pair{&inputTarget, &input}, std::pair{&outputTarget, &output}}) {
                const platform::FileState copy = system.LookAt(folder + "\\" + *target);
                if (copy.kind != Kind::File) {
                    reason = *target + " missing";
                    break;
                }
                if (!SameFile(copy, *source)) {
                    reason = *target + " differs from its source";
                    break;
                }
            }
        }
        if (reason.empty()) {
            ++outcome.complete;
            continue;
        }
        ++outcome.incomplete;
        if (outcome.listed.size() < kListedIncomplete)
            outcome.listed.push_back({folder, std::move(reason)});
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
            count += (i ? ", " : "") + outcome.listed[i].folder + " (" +
                     outcome.listed[i].reason + ")";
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
           Grouped(outcome.tests) + (outcome.tests == 1 ? " test is" : " tests are") +
           " complete.";
}

} // namespace core
