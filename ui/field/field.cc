// A field's two edits and the switch between them.
#include "ui/field/field.h"

#include <algorithm>

namespace ui {

// Moves a field between its stock edit and its long one when the text's length calls for it.
// TakesLong, TextPassesStock, Grow and Left decide when, and Become does the handover, returning
// at once when the kind stays the same.
void Field::Become(FieldKind kind) {
    if (kind == m_kind)
        return;
    FieldEdit &from = Shown();
    FieldEdit &to = kind == FieldKind::Long ? *m_long : *m_stock;
    // Read before the history, since walking through the undo steps can move the caret.
    const auto [anchor, caret] = from.Selection();
    from.Name(false); // reading its history undoes and redoes: none of that is the field's
    const std::vector<EditState> history = from.History(to.HistoryDepth());
    to.Take(from.Text(), history);
    to.Select(anchor, caret);
    to.Name(true);
    m_kind = kind;
    const bool focused = from.Focused();
    // The new edit is shown and focused before the old one is hidden, so the focus passes straight
    // between the two.
    m_switching = true;
    to.Show(true);
    if (focused)
        to.Focus();
    from.Show(false);
    m_switching = false;
    if (onBecame)
        onBecame(kind);
}

bool Field::TakesLong(std::size_t inserted) {
    if (m_kind != FieldKind::Stock)
        return false;
    const auto [anchor, caret] = m_stock->Selection();
    const std::size_t selected = anchor > caret ? anchor - caret : caret - anchor;
    // With 500 units, 10 of them selected, 22 inserted make 512 and stay; 23 make 513 and switch.
    if (!PassesStockLength(m_stock->Length(), selected, inserted))
        return false;
    Become(FieldKind::Long);
    return true;
}

bool Field::TextPassesStock(std::size_t units) {
    if (units <= kLongFieldFrom)
        return false;
    Become(FieldKind::Long);
    return true;
}

bool Field::Outgrown() const {
    return m_kind == FieldKind::Stock &&
           KindFor(FieldKind::Stock, m_stock->Length(), true) == FieldKind::Long;
}

void Field::Grow() {
    if (Outgrown())
        Become(FieldKind::Long);
}

void Field::Left() {
    if (m_kind == FieldKind::Long && !m_long->Focused() &&
        KindFor(FieldKind::Long, m_long->Model().Size(), false) == FieldKind::Stock)
        Become(FieldKind::Stock);
}

std::optional<TextChange> Field::LastChange() const {
    if (m_kind != FieldKind::Long)
        return std::nullopt;
    return LastTextChange(m_long->Model());
}

std::string Replaced(std::string whole, std::size_t at, std::size_t removed,
                     const std::string &text) {
    // The start is clamped because std::string::replace throws when it lies past the end; a count
    // that is too large it cuts itself.
    whole.replace(std::min(at, whole.size()), removed, text);
    return whole;
}

} // namespace ui
