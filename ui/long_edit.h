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

namespace ui {

/// What the field costs in memory for each character it holds, beyond nothing else: its UTF-8
/// text (one byte for the digits and commas Make writes), what was typed since, and the copy that
/// Create reads, with room to spare.
constexpr std::uint64_t kLongEditBytesPerCharacter = 4;

/// The longest text the field takes on a machine of that much physical memory (0: not known):
/// what half the memory holds.
std::uint64_t LongEditLimit(std::uint64_t physicalMemory);

/// What a field makes of typed, pasted or dropped text, as it holds one line: every line break
/// (CR LF being one) and tab becomes a blank, since a blank separates items in the scripts'
/// lists and keeps a name on its line; other control characters are dropped.
std::string OneLine(std::string_view text);
/// True when OneLine would change the text, read in the UTF-16 the toolkits hand over: a quick
/// look before any conversion.
bool NeedsOneLine(std::u16string_view text);

/// Every edit of the window is the toolkit's own edit up to this many characters (UTF-16 code
/// units), where a keystroke in that edit costs about twice one on a short text, and the long
/// edit beyond; text, caret, selection and focus go across with the change.
constexpr std::size_t kLongFieldFrom = 512;
/// A long field whose text has become shorter than this is the toolkit's edit again once
/// the user has left it, so the undo history of the edit in hand is kept while typing.
constexpr std::size_t kStockFieldBelow = 256;

enum class FieldKind { Stock, Long };

/// The kind a field is to be, now this kind, with a text this long; editing while the user
/// is in the field (it keeps a long field long until left).
FieldKind KindFor(FieldKind now, std::size_t length, bool editing);

/// The kind for a whole new text set by the program (UTF-8); only as much of it is counted as
/// decides the kind, so a long text costs no more than a short one.
FieldKind KindForText(FieldKind now, std::string_view text);

/// True when replacing selected of length characters by inserted ones passes the stock
/// edit's length: such a paste or drop goes to the long edit directly.
constexpr bool PassesStockLength(std::size_t length, std::size_t selected, std::size_t inserted) {
    return length - selected + inserted > kLongFieldFrom;
}

/// UTF-8 text as a table of pieces: the text as it was given, untouched, and what was typed or
/// pasted since, appended to a second buffer. An edit anywhere splits a piece and costs the
/// same at any length and any distance from the last one; reading goes through the piece of
/// the last read, so reading in order costs no search.
class PieceText {
public:
    std::size_t Size() const { return m_size; }
    char At(std::size_t i) const {
        if (i - m_cacheFrom >= m_cacheLength)
            Locate(i);
        return m_cacheData[i - m_cacheFrom];
    }
    std::string Slice(std::size_t from, std::size_t to) const;
    std::string All() const { return Slice(0, Size()); }
    /// Takes the text over without copying it.
    void Assign(std::string text);
    void Insert(std::size_t at, std::string_view text);
    void Erase(std::size_t at, std::size_t count);
    bool Equals(std::string_view text) const;
    /// The bytes the buffers hold, the table included.
    std::size_t Capacity() const {
        return m_original.capacity() + m_added.capacity() +
               m_pieces.capacity() * (sizeof(Piece) + sizeof(std::size_t));
    }
    /// The number of pieces, never more than kMostPieces.
    std::size_t Pieces() const { return m_pieces.size(); }
    static constexpr std::size_t kMostPieces = 2048;

private:
    struct Piece {
        bool added; // in the buffer of what was added, else in the original text
        std::size_t offset, length;
    };
    const char *DataOf(const Piece &piece) const {
        return (piece.added ? m_added.data() : m_original.data()) + piece.offset;
    }
    std::size_t Find(std::size_t i) const; // the piece holding position i < Size()
    void Locate(std::size_t i) const;
    std::size_t Split(std::size_t at); // a piece starts at at; gives its index
    void Reindex(std::size_t from);
    void Changed() { m_cacheLength = 0; }

    std::string m_original, m_added;
    std::vector<Piece> m_pieces;
    std::vector<std::size_t> m_starts; // where each piece starts in the text
    std::size_t m_size = 0;
    std::size_t m_typing = SIZE_MAX; // the piece that ends where the last insert ended
    mutable std::size_t m_cacheFrom = 0, m_cacheLength = 0;
    mutable const char *m_cacheData = nullptr;
};

/// The width in pixels of one character (a Unicode code point) in the field's font.
using Measure = std::function<int(char32_t)>;

/// Decodes the UTF-8 character that starts at byte i of text; a broken sequence reads as one
/// byte of U+FFFD.
char32_t DecodeAt(const PieceText &text, std::size_t i, std::size_t *length);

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

/// One change of an edit's text, in bytes of its UTF-8: removed bytes at at, then inserted
/// put there.
struct TextChange {
    std::size_t at = 0, removed = 0;
    std::string inserted;
};

/// The last change of a long edit's text, with the text it put in.
TextChange LastTextChange(const LongEdit &edit);

/// One replacement in UTF-16 code units: removed units at at give way to inserted.
struct Utf16Change {
    std::size_t at = 0, removed = 0;
    std::string inserted;
};

/// The one replacement that turns a text into another (both UTF-8), whole characters only.
Utf16Change ChangeBetween(std::string_view from, std::string_view to);

/// How a toolkit's edit gets a history it can undo: its text is set to first, then each
/// change, made as the user's one undoable edit, leads to the next state of the history and
/// the last one to the present text.
struct HistoryReplay {
    std::string first;
    std::vector<Utf16Change> changes;
};
HistoryReplay Replay(const std::vector<EditState> &history, std::string_view now);

/// Reads a toolkit edit's history by undoing it step by step and redoing it all again: undo
/// undoes one step and says whether there was one, state reads the edit, redo redoes one
/// step. The states come oldest first.
std::vector<EditState> ReadHistory(const std::function<bool()> &undo,
                                   const std::function<EditState()> &state,
                                   const std::function<void()> &redo);

/// What the user can ask of a long edit by a key or its menu, on every toolkit.
// clang-format off
enum class EditAction {
    None,
    Left, Right, WordLeft, WordRight, Home, End,                      // moving the caret
    SelectLeft, SelectRight, SelectWordLeft, SelectWordRight, SelectHome, SelectEnd,
    Backspace, BackspaceWord, Delete, DeleteWord, CutToEnd,           // removing
    Undo, Redo, Cut, Copy, Paste, DeleteSelection, SelectAll,         // commands
};
// clang-format on

/// The keys a long edit knows: the named ones, and letters with Ctrl.
enum class EditKey { Left, Right, Home, End, Backspace, Delete, Insert, Letter };

/// The system edit's key map on Windows: what a key with Shift or Ctrl held asks. A toolkit
/// with key bindings of its own (the platform's, on Qt) maps those first.
EditAction ActionForKey(EditKey key, char letter, bool shift, bool control);

/// The clipboard, as the toolkit offers it.
class EditClipboard {
public:
    virtual ~EditClipboard() = default;
    virtual std::string Text() = 0;
    virtual void SetText(const std::string &text) = 0;
};

/// Carries an action out on the model; false when there was nothing to do (an action that
/// does not apply, such as a Copy with nothing selected).
bool Perform(LongEdit &edit, EditAction action, EditClipboard &clipboard);

/// One entry of the field's context menu.
struct MenuEntry {
    EditAction action;
    const char *label; ///< with & before the access key
    bool enabled;
    bool separatorAfter;
};

/// The context menu, with its entries enabled as they apply now; withRedo as the platform's
/// own edit has it (Qt's does, the Windows one does not).
std::vector<MenuEntry> MenuFor(const LongEdit &edit, bool clipboardHasText, bool withRedo);

} // namespace ui
