// A single-line edit's text, caret, selection, editing commands, undo and layout, free of any
// toolkit, for fields that hold millions of characters: the text lives once, in a piece table of
// UTF-8, and only the characters around the visible part are ever measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/field/piece_text.h"

namespace ui {

/// The width in pixels of one character (a Unicode code point) in the field's font.
using Measure = std::function<int(char32_t)>;

/// A text an edit held, with its caret and selection anchor then in UTF-16 code units, as the
/// toolkits count them.
struct EditState {
    std::string text;
    std::size_t caret = 0, anchor = 0;
};

/// The model of a single-line edit. Positions are byte offsets of the UTF-8 text, always at
/// the start of a character.
class LongEdit {
public:
    enum class Motion { Left, Right, WordLeft, WordRight, Home, End };

    /// Runs after every change of the text, as a line edit's change event does.
    std::function<void()> onChanged;

    /// What the last change did, in byte positions: removed bytes at at, then inserted
    /// ones there; a new text from SetText removed the whole old one.
    struct Change {
        std::size_t at = 0, removed = 0, inserted = 0;
        std::string removedText; ///< the removed bytes when at most kKeptRemoval of them
        bool removedKept = true;
    };
    static constexpr std::size_t kKeptRemoval = 1 << 16;
    const Change &LastChange() const { return m_lastChange; }

    // ---- the text
    std::size_t Size() const { return m_text.Size(); }
    bool Empty() const { return m_text.Size() == 0; }
    std::string Text() const { return m_text.All(); }
    std::string Slice(std::size_t from, std::size_t to) const { return m_text.Slice(from, to); }
    const PieceText &Buffer() const { return m_text; }
    /// Replaces the whole text, as a program does: the caret goes to the end, the selection and
    /// the undo history are dropped; the change event runs only when the text differs.
    void SetText(std::string text);

    /// Takes over the history of the toolkit's edit the field was until now: the states that
    /// edit could undo to, oldest first, the present text coming after the last; Undo then
    /// walks back through them, and there is nothing to redo.
    void TakeHistory(const std::vector<EditState> &earlier);
    /// The states Undo walks back to, oldest first: at most most of them, as far back as each
    /// is at most limit UTF-16 units long; the history the toolkit's edit takes over when the
    /// field is that edit again.
    std::vector<EditState> History(std::size_t limit, std::size_t most = SIZE_MAX) const;

    /// Replaces removed bytes at at with text, as a program does: the undo history is
    /// dropped, the caret and selection keep their places in the text around the range, and
    /// the change event runs when the text differs.
    void ReplaceRange(std::size_t at, std::size_t removed, std::string_view text);

    // ---- caret and selection
    std::size_t Caret() const { return m_caret; }
    std::size_t Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    std::size_t SelectionStart() const { return std::min(m_caret, m_anchor); }
    std::size_t SelectionEnd() const { return std::max(m_caret, m_anchor); }
    std::string SelectedText() const { return m_text.Slice(SelectionStart(), SelectionEnd()); }
    /// Puts the caret at position (moved back to a character's start); extend keeps the anchor.
    void SetCaret(std::size_t position, bool extend = false);
    void Move(Motion motion, bool extend);
    void SelectAll();
    void Deselect() { m_anchor = m_caret; }
    /// Selects the word (or the run of blanks or of punctuation) around position.
    void SelectWordAt(std::size_t position);

    // ---- editing, each one undoable step
    /// Types or pastes text over the selection, made one line by OneLine.
    void Insert(std::string_view text);
    void Backspace(bool word = false);
    void DeleteForward(bool word = false);
    /// Removes the selection and gives its text.
    std::string Cut();
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    void Undo();
    void Redo();

    // ---- layout of the visible part
    /// The first character shown at the left edge.
    std::size_t Scroll() const { return m_scroll; }
    /// Scrolls so that the caret is inside a view this many pixels wide.
    void KeepCaretVisible(int viewWidth, const Measure &measure);
    /// The position nearest to x pixels right of the left edge; a negative x reaches into
    /// the characters scrolled out to the left.
    std::size_t HitTest(int x, const Measure &measure) const;
    /// How far right of the left edge position stands; position must not be before Scroll().
    int XOf(std::size_t position, const Measure &measure) const;
    /// The end of the characters that a view this wide shows from Scroll() on.
    std::size_t VisibleEnd(int viewWidth, const Measure &measure) const;

    // ---- characters, for accessibility: counts without copying the text
    /// True when the text is all ASCII, so character offsets are byte offsets.
    bool IsAscii() const { return m_nonAscii == 0; }
    /// The number of UTF-16 code units of the whole text.
    std::size_t Utf16Length() const;
    /// The byte position of a UTF-16 offset, and back.
    std::size_t PositionOfUtf16(std::size_t offset) const;
    std::size_t Utf16OfPosition(std::size_t position) const;

    std::size_t Next(std::size_t position) const;
    std::size_t Previous(std::size_t position) const;
    /// The word (or run of blanks or of punctuation) around position, as Ctrl+Left,
    /// Ctrl+Right and a double click see words: from and to.
    std::pair<std::size_t, std::size_t> WordAround(std::size_t position) const;

    /// A stretch of the visible characters drawn alike: selected or not.
    struct Run {
        std::size_t from, to;
        int x; ///< pixels right of the left edge
        bool selected;
    };
    /// The visible characters of a view this wide, in runs; the selection shows only while
    /// the field has the focus, as in the system's edit.
    std::vector<Run> VisibleRuns(int viewWidth, const Measure &measure, bool focused) const;

private:
    struct Step {
        std::size_t at;
        std::string removed, inserted;
        std::size_t caretBefore, anchorBefore;
        bool typing; // one typed character: later ones join it
    };

    void Apply(std::size_t at, std::size_t removeCount, std::string_view insert, bool typing);
    void Replace(std::size_t at, std::size_t removeCount, std::string_view insert);
    std::size_t WordBoundary(std::size_t position, bool forward) const;
    int ClassAt(std::size_t position) const;
    void Changed();

    PieceText m_text;
    std::size_t m_caret = 0, m_anchor = 0, m_scroll = 0;
    std::size_t m_nonAscii = 0; // bytes of 0x80 and above in the text
    std::vector<Step> m_steps;
    std::size_t m_done = 0;
    Change m_lastChange;
};

} // namespace ui
