// The long edit's model: caret and selection rules, editing, undo and the layout of the
// visible part.
#include "ui/field/long_edit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "ui/field/field_kind.h"
#include "ui/field/utf.h"

namespace ui {

// Holds one line of UTF-8 text and does all the editing and layout on it; positions are byte
// offsets, moved by whole characters. User edits go through Apply, which records a Step and has
// Replace change the text, while Undo and Redo move m_done along those steps and call Replace
// themselves. SetText and ReplaceRange record no step and clear the history when they change the
// text. The layout methods measure from m_scroll, the first visible position, which
// KeepCaretVisible brings up to date after the caret, text or view has changed.
std::size_t LongEdit::Next(std::size_t position) const {
    if (position >= Size())
        return Size();
    std::size_t length;
    DecodeAt(m_text, position, &length);
    return position + length;
}

std::size_t LongEdit::Previous(std::size_t position) const {
    if (position == 0)
        return 0;
    // Goes back over at most three continuation bytes, as many as a UTF-8 character can have, then
    // checks that the character found there ends exactly at position. If it does not, the bytes
    // are malformed and a single byte is stepped over.
    std::size_t p = position - 1;
    for (int k = 0; k < 3 && p > 0 && IsContinuation(m_text.At(p)); ++k)
        --p;
    return Next(p) == position ? p : position - 1;
}

std::size_t LongEdit::Utf16Length() const {
    return Utf16OfPosition(Size());
}

// In ASCII text bytes and units agree; otherwise the text is decoded from its start, so the cost
// grows with position. An "a" followed by a four-byte character ends at position 5, which is 1 + 2
// = 3 units.
std::size_t LongEdit::Utf16OfPosition(std::size_t position) const {
    if (IsAscii())
        return position;
    std::size_t units = 0;
    for (std::size_t i = 0; i < position;) {
        std::size_t length;
        units += DecodeAt(m_text, i, &length) > 0xFFFF ? 2 : 1;
        i += length;
    }
    return units;
}

// An offset in the middle of a surrogate pair goes to the end of that character: in an "a"
// followed by a four-byte character, offset 2 gives position 5.
std::size_t LongEdit::PositionOfUtf16(std::size_t offset) const {
    if (IsAscii())
        return std::min(offset, Size());
    std::size_t units = 0, i = 0;
    while (i < Size() && units < offset) {
        std::size_t length;
        units += DecodeAt(m_text, i, &length) > 0xFFFF ? 2 : 1;
        i += length;
    }
    return i;
}

// ---- the text --------------------------------------------------------------------------------

void LongEdit::SetText(std::string text) {
    // An equal text changes nothing: no change event, the caret and selection stay.
    if (m_text.Equals(text))
        return;
    // Filled in before Assign, while Size() is still the old length and text has not been moved
    // from. The removed text is not stored, so it is marked as kept only when there was none.
    m_lastChange = {0, Size(), text.size(), {}, Size() == 0};
    m_nonAscii = CountNonAscii(text);
    m_text.Assign(std::move(text));
    m_caret = m_anchor = Size();
    m_steps.clear();
    m_done = 0;
    Changed();
}

// The present text must already be in place, since the last step is worked out against it and
// SetText would clear the steps again. Each step holds just the part in which a state differs from
// the next. None is marked as typing, so characters typed later start a step of their own.
void LongEdit::TakeHistory(const std::vector<EditState> &earlier) {
    std::vector<Step> steps;
    steps.reserve(earlier.size());
    const std::string now = earlier.empty() ? std::string() : Text();
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        const std::string &from = earlier[i].text;
        const std::string_view next = i + 1 < earlier.size() ? earlier[i + 1].text : now;
        const auto [head, tail] = SharedEnds(from, next);
        steps.push_back({head, from.substr(head, from.size() - head - tail),
                         std::string(next.substr(head, next.size() - head - tail)),
                         BytesOfUtf16(from, earlier[i].caret),
                         BytesOfUtf16(from, earlier[i].anchor), false});
    }
    // All the steps count as done: Undo can walk back through them and there is nothing to redo.
    m_steps = std::move(steps);
    m_done = m_steps.size();
}

// Undoes the done steps on a copy of the text, so the edit itself stays untouched; steps that
// could be redone are left out. The walk ends at the first state over the limit, because older
// ones are reached only through it.
std::vector<EditState> LongEdit::History(std::size_t limit, std::size_t most) const {
    std::vector<EditState> states;
    if (Utf16Length() > limit)
        return states;
    std::string text = Text();
    for (std::size_t k = m_done; k > 0 && states.size() < most; --k) {
        // The byte test below is a coarse one: a UTF-16 unit takes at most three bytes of UTF-8,
        // so a text of more than 4 * limit bytes is surely too long. With a limit of 512 that is
        // 2048 bytes; the exact count follows once the text is built.
        const Step &step = m_steps[k - 1];
        // The text before the step, counted before it is built: a step may have put in or
        // taken out millions of characters.
        if (text.size() - step.inserted.size() + step.removed.size() > 4 * limit)
            break;
        text.replace(step.at, step.inserted.size(), step.removed);
        if (Utf16Units(text, text.size()) > limit)
            break;
        states.push_back(
            {text, Utf16Units(text, step.caretBefore), Utf16Units(text, step.anchorBefore)});
    }
    std::reverse(states.begin(), states.end());
    return states;
}

void LongEdit::ReplaceRange(std::size_t at, std::size_t removed, std::string_view text) {
    at = std::min(at, Size());
    removed = std::min(removed, Size() - at);
    if (removed == text.size() && m_text.Slice(at, at + removed) == text)
        return;
    Replace(at, removed, text);
    // Keeps caret and anchor on the text they stood in. With 3 bytes at 4 replaced by 5, position
    // 10 becomes 12, position 5 inside the range goes to 9, the end of the new text, and position
    // 4 stays. When nothing is removed, a position right at 4 moves behind the insertion.
    const auto keep = [&](std::size_t position) {
        if (position >= at + removed)
            return position - removed + text.size();
        return position > at ? at + text.size() : position;
    };
    m_caret = keep(m_caret);
    m_anchor = keep(m_anchor);
    // The steps hold offsets into the text as it was before this change, so undoing them now would
    // hit the wrong bytes.
    m_steps.clear();
    m_done = 0;
    Changed();
}

void LongEdit::Changed() {
    if (onChanged)
        onChanged();
}

// ---- caret and selection ---------------------------------------------------------------------

void LongEdit::SetCaret(std::size_t position, bool extend) {
    // A position past the end or inside a character is accepted and moved back to the nearest
    // valid one, so an edit at the caret does not split a character.
    position = std::min(position, Size());
    while (position > 0 && position < Size() && IsContinuation(m_text.At(position)))
        --position;
    m_caret = position;
    if (!extend)
        m_anchor = position;
}

void LongEdit::Move(Motion motion, bool extend) {
    std::size_t to = m_caret;
    switch (motion) {
    case Motion::Left:
        // Without Shift, a selection collapses to its start.
        to = HasSelection() && !extend ? SelectionStart() : Previous(m_caret);
        break;
    case Motion::Right:
        to = HasSelection() && !extend ? SelectionEnd() : Next(m_caret);
        break;
    case Motion::WordLeft:
        // Word moves start from the caret even when there is a selection; they do not collapse it
        // first as Left and Right do.
        to = WordBoundary(m_caret, false);
        break;
    case Motion::WordRight:
        to = WordBoundary(m_caret, true);
        break;
    case Motion::Home:
        to = 0;
        break;
    case Motion::End:
        to = Size();
        break;
    }
    SetCaret(to, extend);
}

void LongEdit::SelectAll() {
    m_anchor = 0;
    m_caret = Size();
}

// 0: blank, 1: punctuation, 2: a word character (letters, digits, '_' and every non-ASCII one).
int LongEdit::ClassAt(std::size_t position) const {
    const auto c = static_cast<unsigned char>(m_text.At(position));
    if (c == ' ')
        return 0;
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return 2;
    return 1;
}

// Forward stops at the start of the next run, backward at the start of the run before. In "ab, cd"
// going forward from 0 stops at 2, before the comma, and then at 4, past the blank; going backward
// from 6 stops at 4, then 2, then 0.
std::size_t LongEdit::WordBoundary(std::size_t position, bool forward) const {
    if (forward) {
        // To the start of the next word: past this run, then past the blanks after it.
        if (position >= Size())
            return Size();
        const int kind = ClassAt(position);
        while (position < Size() && ClassAt(position) == kind)
            position = Next(position);
        while (position < Size() && ClassAt(position) == 0)
            position = Next(position);
        return position;
    }
    while (position > 0 && ClassAt(Previous(position)) == 0)
        position = Previous(position);
    if (position == 0)
        return 0;
    const int kind = ClassAt(Previous(position));
    while (position > 0 && ClassAt(Previous(position)) == kind)
        position = Previous(position);
    return position;
}

std::pair<std::size_t, std::size_t> LongEdit::WordAround(std::size_t position) const {
    if (Empty())
        return {0, 0};
    // A position at or past the end takes the last character, so a click behind the text selects
    // its last word.
    position = std::min(position, Previous(Size()));
    while (position > 0 && position < Size() &&
           (static_cast<unsigned char>(m_text.At(position)) & 0xC0) == 0x80)
        --position;
    // Blanks form a run like any other class: in "ab  cd" position 2 gives 2 to 4.
    const int kind = ClassAt(position);
    std::size_t start = position, end = position;
    while (start > 0 && ClassAt(Previous(start)) == kind)
        start = Previous(start);
    while (end < Size() && ClassAt(end) == kind)
        end = Next(end);
    return {start, end};
}

void LongEdit::SelectWordAt(std::size_t position) {
    if (Empty())
        return;
    const auto [start, end] = WordAround(position);
    m_anchor = start;
    m_caret = end;
}

// Cuts the visible text wherever the selection begins or ends, each run with the x at which it
// starts. With 10 characters in view and 3 to 6 selected, the runs are 0 to 3, 3 to 6 and 6 to 10.
std::vector<LongEdit::Run> LongEdit::VisibleRuns(int viewWidth, const Measure &measure,
                                                 bool focused) const {
    std::vector<Run> runs;
    const std::size_t end = VisibleEnd(viewWidth, measure);
    // Without the focus both ends are 0, so no character counts as selected and the text comes out
    // as one run.
    const std::size_t selStart = focused ? SelectionStart() : 0;
    const std::size_t selEnd = focused ? SelectionEnd() : 0;
    int x = 0;
    for (std::size_t i = m_scroll; i < end;) {
        std::size_t length;
        const char32_t c = DecodeAt(m_text, i, &length);
        const bool selected = i >= selStart && i < selEnd;
        if (runs.empty() || runs.back().selected != selected)
            runs.push_back({i, i, x, selected});
        i += length;
        runs.back().to = i;
        x += measure(c);
    }
    return runs;
}

// ---- editing ---------------------------------------------------------------------------------

void LongEdit::Replace(std::size_t at, std::size_t removeCount, std::string_view insert) {
    // A removal above kKeptRemoval is recorded by its length alone; removedKept tells a reader of
    // the change whether removedText can be used.
    m_lastChange = {at, removeCount, insert.size(), {}, removeCount <= kKeptRemoval};
    if (removeCount > 0) {
        std::string removed = m_text.Slice(at, at + removeCount);
        // Counted from the copy taken before the erase, so that m_nonAscii stays in step with the
        // text.
        m_nonAscii -= CountNonAscii(removed);
        m_text.Erase(at, removeCount);
        if (m_lastChange.removedKept)
            m_lastChange.removedText = std::move(removed);
    }
    m_text.Insert(at, insert);
    m_nonAscii += CountNonAscii(insert);
}

void LongEdit::Apply(std::size_t at, std::size_t removeCount, std::string_view insert,
                     bool typing) {
    if (removeCount == 0 && insert.empty())
        return;
    m_steps.resize(m_done); // a new edit drops what could be redone
    Step *last = m_steps.empty() ? nullptr : &m_steps.back();
    // A typed character joins the last step when that was typing too and ends right where this one
    // goes in. After "1" typed at 5, a "2" at 6 joins, as 5 + 1 = 6, and one Undo removes "12".
    // Moving the caret elsewhere breaks the chain.
    const bool joins = typing && removeCount == 0 && last && last->typing &&
                       last->at + last->inserted.size() == at;
    if (joins) {
        last->inserted += insert;
    } else {
        // The removed text, caret and anchor are stored before Replace and the caret update below
        // change them; Undo puts them back from here.
        m_steps.push_back({at, m_text.Slice(at, at + removeCount), std::string(insert), m_caret,
                           m_anchor, typing});
        m_done = m_steps.size();
    }
    Replace(at, removeCount, insert);
    m_caret = m_anchor = at + insert.size();
    Changed();
}

// The text is brought to one line first, so the caret moves by what really goes in. Up to four
// bytes, the longest UTF-8 character, count as typing, so a short paste such as "1,2" can join a
// step as well.
void LongEdit::Insert(std::string_view text) {
    const std::string line = OneLine(text);
    // A text that comes out empty still goes on when something is selected, and then just removes
    // the selection.
    if (line.empty() && !HasSelection())
        return;
    // A typed character, also one that replaces the selection, starts or goes on a step
    // that the characters typed right after it join, as in the system's edit.
    const bool typing = line.size() <= 4;
    Apply(SelectionStart(), SelectionEnd() - SelectionStart(), line, typing);
}

void LongEdit::Backspace(bool word) {
    if (HasSelection())
        return Apply(SelectionStart(), SelectionEnd() - SelectionStart(), {}, false);
    // At the start of the text from equals the caret, so Apply has nothing to remove and returns
    // without a step or a change event. DeleteForward does the same at the end.
    const std::size_t from = word ? WordBoundary(m_caret, false) : Previous(m_caret);
    Apply(from, m_caret - from, {}, false);
}

void LongEdit::DeleteForward(bool word) {
    if (HasSelection())
        return Apply(SelectionStart(), SelectionEnd() - SelectionStart(), {}, false);
    const std::size_t to = word ? WordBoundary(m_caret, true) : Next(m_caret);
    Apply(m_caret, to - m_caret, {}, false);
}

std::string LongEdit::Cut() {
    std::string text = SelectedText();
    if (!text.empty())
        Apply(SelectionStart(), text.size(), {}, false);
    return text;
}

void LongEdit::Undo() {
    if (!CanUndo())
        return;
    // m_done counts the steps in effect. The undone one stays in m_steps for Redo until Apply
    // drops it with the next edit.
    const Step &step = m_steps[--m_done];
    Replace(step.at, step.inserted.size(), step.removed);
    m_caret = step.caretBefore;
    m_anchor = step.anchorBefore;
    Changed();
}

void LongEdit::Redo() {
    if (!CanRedo())
        return;
    const Step &step = m_steps[m_done++];
    Replace(step.at, step.removed.size(), step.inserted);
    // The caret goes behind the inserted text, just where Apply left it the first time.
    m_caret = m_anchor = step.at + step.inserted.size();
    Changed();
}

// ---- layout ----------------------------------------------------------------------------------

void LongEdit::KeepCaretVisible(int viewWidth, const Measure &measure) {
    // The text may have changed since the last call, so the old scroll position is first brought
    // inside it and onto the start of a character.
    m_scroll = std::min(m_scroll, Size());
    while (m_scroll > 0 && m_scroll < Size() && IsContinuation(m_text.At(m_scroll)))
        --m_scroll;
    const int room = std::max(1, viewWidth - 1); // the caret itself needs a pixel
    if (m_caret <= m_scroll) {
        m_scroll = m_caret;
    } else {
        // Walk back from the caret no further than the view is wide: the cost is the view's.
        int width = 0;
        // With characters 10 pixels wide, a room of 100 and the caret at 50, the walk ends at 40,
        // so a view that began at 0 now begins there and the caret stands at its right edge.
        std::size_t first = m_caret;
        while (first > m_scroll) {
            const std::size_t before = Previous(first);
            std::size_t length;
            width += measure(DecodeAt(m_text, before, &length));
            if (width > room)
                break;
            first = before;
        }
        if (first > m_scroll)
            m_scroll = first;
    }
    // A view that grew, or a text that shrank (an undone paste, say, whose caret goes back
    // before the view), leaves room at the right: earlier characters come back into view
    // while everything up to the end still fits.
    int used = 0;
    std::size_t end = m_scroll;
    while (end < Size() && used <= room) {
        std::size_t length;
        used += measure(DecodeAt(m_text, end, &length));
        end += length;
    }
    // Text still runs past the right edge, so there is no free room to fill.
    if (end < Size() || used > room)
        return;
    // With 10-pixel characters, a room of 100 and the view at 20 of 24, 40 pixels are used, six
    // more characters fit and the view moves to 14.
    while (m_scroll > 0) {
        const std::size_t before = Previous(m_scroll);
        std::size_t length;
        const int width = measure(DecodeAt(m_text, before, &length));
        if (used + width > room)
            break;
        used += width;
        m_scroll = before;
    }
}

// A point goes to the nearer side of the character under it: on a first character 10 pixels wide,
// x 4 gives the position before it and x 5 the one after.
std::size_t LongEdit::HitTest(int x, const Measure &measure) const {
    std::size_t position = m_scroll;
    int left = 0;
    // Left of the edge (a drag past it): the characters scrolled out, as far as the pointer
    // went, so the view follows it there as the stock edit's does.
    while (x < 0 && position > 0) {
        const std::size_t before = Previous(position);
        std::size_t length;
        const int width = measure(DecodeAt(m_text, before, &length));
        if (x >= left - width / 2)
            return position;
        left -= width;
        position = before;
    }
    while (position < Size()) {
        std::size_t length;
        const int width = measure(DecodeAt(m_text, position, &length));
        if (x < left + width / 2)
            break;
        left += width;
        position += length;
    }
    return position;
}

// A position scrolled out at the left gives 0, the same as the first visible one.
int LongEdit::XOf(std::size_t position, const Measure &measure) const {
    int x = 0;
    for (std::size_t i = m_scroll; i < position && i < Size();) {
        std::size_t length;
        x += measure(DecodeAt(m_text, i, &length));
        i += length;
    }
    return x;
}

// A character cut by the right edge still counts as visible: in a view 95 pixels wide, ten
// characters of 10 pixels are taken in.
std::size_t LongEdit::VisibleEnd(int viewWidth, const Measure &measure) const {
    std::size_t position = m_scroll;
    int x = 0;
    while (position < Size() && x < viewWidth) {
        std::size_t length;
        x += measure(DecodeAt(m_text, position, &length));
        position += length;
    }
    return position;
}

} // namespace ui
