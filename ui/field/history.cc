// The undo history carried between the long edit and a toolkit's own edit.
#include "ui/field/history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "ui/field/utf.h"

namespace ui {

// Carries undo history between edits as a list of whole texts. ReadHistory collects the list by
// undoing, and Replay turns it into a starting text and one replacement for each step, which
// ChangeBetween finds from the ends two texts share.
TextChange LastTextChange(const LongEdit &edit) {
    const LongEdit::Change &change = edit.LastChange();
    return {change.at, change.removed, edit.Slice(change.at, change.at + change.inserted)};
}

Utf16Change ChangeBetween(std::string_view from, std::string_view to) {
    // From "1,2,3" to "1,25,3" the head "1,2" and the tail ",3" are shared, giving at 3, removed
    // 0, inserted "5".
    const auto [head, tail] = SharedEnds(from, to);
    return {Utf16Units(from, head), Utf16Units(from.substr(head), from.size() - head - tail),
            std::string(to.substr(head, to.size() - head - tail))};
}

HistoryReplay Replay(const std::vector<EditState> &history, std::string_view now) {
    HistoryReplay replay{std::string(history.empty() ? now : history.front().text), {}};
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::string_view next = i + 1 < history.size() ? history[i + 1].text : now;
        replay.changes.push_back(ChangeBetween(history[i].text, next));
    }
    return replay;
}

std::vector<EditState> ReadHistory(const std::function<bool()> &undo,
                                   const std::function<EditState()> &state,
                                   const std::function<void()> &redo) {
    // Bounded, should an edit's undo ever not come to an end.
    constexpr std::size_t kMostSteps = 100000;
    std::vector<EditState> states;
    while (states.size() < kMostSteps && undo())
        states.push_back(state());
    // One redo for each undo that succeeded brings the edit back to where it started.
    for (std::size_t i = 0; i < states.size(); ++i)
        redo();
    std::reverse(states.begin(), states.end());
    return states;
}

} // namespace ui
