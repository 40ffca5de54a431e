// A field of the window: the toolkit's own edit up to kLongFieldFrom characters, the long
// edit beyond, and the switch between them, decided here once for every toolkit. Each binding
// gives the field a port for each of its two edits and forwards the events that may switch it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/field/field_kind.h"
#include "ui/field/history.h"
#include "ui/field/long_edit.h"

namespace ui {

/// One of a field's two edits, as the field moves its text between them. Offsets are UTF-16
/// code units, as the toolkits count them.
class FieldEdit {
public:
    virtual ~FieldEdit() = default;

    /// The text, in UTF-8.
    virtual std::string Text() const = 0;
    /// The text's length in UTF-16 code units.
    virtual std::size_t Length() const = 0;
    /// The selection's anchor and the caret; equal when nothing is selected.
    virtual std::pair<std::size_t, std::size_t> Selection() const = 0;
    virtual void Select(std::size_t anchor, std::size_t caret) = 0;
    /// The undo history that led to the present text, oldest first, as far as an edit that
    /// holds at most `most` steps can take it.
    virtual std::vector<EditState> History(std::size_t most) const = 0;
    /// How many undo steps the edit holds.
    virtual std::size_t HistoryDepth() const = 0;
    /// Takes the text with the history that led to it, telling no one of a change.
    virtual void Take(const std::string &text, const std::vector<EditState> &history) = 0;
    /// Gives the edit the field's name (its control id, its object name) or the spare one:
    /// what an edit does under the spare name is not the field's.
    virtual void Name(bool field) = 0;
    virtual bool Focused() const = 0;
    virtual void Focus() = 0;
    virtual void Show(bool shown) = 0;
};

/// The long edit of a field: what the field reads of it comes from its model, the same on
/// every toolkit; the binding shows it, names it and gives it its texts.
class LongFieldEdit : public FieldEdit {
public:
    /// The edit's model.
    virtual const LongEdit &Model() const = 0;

    std::string Text() const override { return Model().Text(); }
    std::size_t Length() const override { return Model().Utf16Length(); }
    std::pair<std::size_t, std::size_t> Selection() const override {
        return {Model().Utf16OfPosition(Model().Anchor()),
                Model().Utf16OfPosition(Model().Caret())};
    }
    /// The states of texts up to the stock edit's length, as many as the other edit holds.
    std::vector<EditState> History(std::size_t most) const override {
        return Model().History(kLongFieldFrom, most);
    }
    std::size_t HistoryDepth() const override { return SIZE_MAX; }
};

class Field {
public:
    /// The field starts as the stock edit, the long edit hidden under the spare name.
    Field(std::unique_ptr<FieldEdit> stock, std::unique_ptr<LongFieldEdit> longEdit)
        : m_stock(std::move(stock)), m_long(std::move(longEdit)) {}

    FieldKind Kind() const { return m_kind; }
    FieldEdit &Shown() { return m_kind == FieldKind::Long ? *m_long : *m_stock; }
    /// True while the field changes its kind: the focus then moves between its own edits, and
    /// that is no entry or exit of the user's.
    bool Switching() const { return m_switching; }
    /// Told of every change of kind, once it is done.
    std::function<void(FieldKind)> onBecame;

    /// Makes the field that kind, carrying text, caret, selection, undo history, focus and
    /// name across.
    void Become(FieldKind kind);

    /// The program is about to set this whole text: the field becomes the kind it needs.
    void PrepareFor(std::string_view text) { Become(KindForText(m_kind, text)); }
    /// Another program sets a text of that many UTF-16 units on the stock edit: true when it
    /// passes the stock edit's length, in which case the field is now the long edit, which is
    /// to take it.
    bool TextPassesStock(std::size_t units);
    /// The user puts inserted UTF-16 units in place of the stock edit's selection (typing,
    /// pasting, dropping, an input method): true when that passes the stock edit's length, in
    /// which case the field is now the long edit, which is to take the input.
    bool TakesLong(std::size_t inserted);
    /// After a change of the stock edit's text that came another way: true when the text has
    /// grown past the stock edit's length, so the binding calls Grow once the edit is done
    /// with the change.
    bool Outgrown() const;
    void Grow();
    /// The focus leaves the field, for another control of the window when withinWindow (not
    /// for another program or a box): true when the binding is to call Left once the focus
    /// has settled.
    bool Leaving(bool withinWindow) const { return withinWindow && m_kind == FieldKind::Long; }
    /// The user has left the field: a long field that has become short is the stock edit
    /// again.
    void Left();

    /// The last change of the text, when the long edit holds it; the stock edit's texts are
    /// short, so a handler reads them whole.
    std::optional<TextChange> LastChange() const;

private:
    std::unique_ptr<FieldEdit> m_stock;
    std::unique_ptr<LongFieldEdit> m_long;
    FieldKind m_kind = FieldKind::Stock;
    bool m_switching = false;
};

/// The text with removed bytes at at replaced by text (at past the end appends).
std::string Replaced(std::string whole, std::size_t at, std::size_t removed,
                     const std::string &text);

} // namespace ui
