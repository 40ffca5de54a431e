// The long single-line edit on Qt.
#include "ui/qt/long_line_edit.h"
#include "ui/qt/menu_key.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>

#include <tuple>

#include "ui/controls.h"
#include "ui/field/utf.h"

namespace ui::qt {

namespace {

// Pixels kept free on the left and right of the text inside the frame. sizeHint also counts it
// above and below, so the preferred height is the font's height plus 8.
constexpr int kMargin = 2;

QString Utf16(const std::string &text) {
    return QString::fromStdString(text);
}

// The toolkit's clipboard, as the long edit reads and writes it.
class Clipboard final : public EditClipboard {
public:
    // Text crosses here between the toolkit's UTF-16 and the UTF-8 that the model works in.
    std::string Text() override { return QApplication::clipboard()->text().toStdString(); }
    void SetText(const std::string &text) override {
        QApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

// The platform's key bindings for what the long edit does, checked before the Windows map
// of the shared part, so the field answers the keys the stock edit answers here.
constexpr std::pair<QKeySequence::StandardKey, EditAction> kBindings[] = {
    {QKeySequence::Copy, EditAction::Copy},
    {QKeySequence::Cut, EditAction::Cut},
    {QKeySequence::Paste, EditAction::Paste},
    {QKeySequence::Undo, EditAction::Undo},
    {QKeySequence::Redo, EditAction::Redo},
    {QKeySequence::SelectAll, EditAction::SelectAll},
    {QKeySequence::DeleteEndOfLine, EditAction::CutToEnd},
    {QKeySequence::DeleteStartOfWord, EditAction::BackspaceWord},
    {QKeySequence::DeleteEndOfWord, EditAction::DeleteWord},
    {QKeySequence::MoveToPreviousWord, EditAction::WordLeft},
    {QKeySequence::MoveToNextWord, EditAction::WordRight},
    {QKeySequence::MoveToStartOfLine, EditAction::Home},
    {QKeySequence::MoveToEndOfLine, EditAction::End},
    {QKeySequence::MoveToStartOfDocument, EditAction::Home},
    {QKeySequence::MoveToEndOfDocument, EditAction::End},
    {QKeySequence::SelectPreviousWord, EditAction::SelectWordLeft},
    {QKeySequence::SelectNextWord, EditAction::SelectWordRight},
    {QKeySequence::SelectStartOfLine, EditAction::SelectHome},
    {QKeySequence::SelectEndOfLine, EditAction::SelectEnd},
    {QKeySequence::SelectStartOfDocument, EditAction::SelectHome},
    {QKeySequence::SelectEndOfDocument, EditAction::SelectEnd},
};

// The shortcut a menu entry shows.
QKeySequence ShortcutOf(EditAction action) {
    // The first row bound to the action decides. Home, End and actions that no row names give an
    // empty sequence, so their menu entry shows no shortcut.
    for (const auto &[key, bound] : kBindings)
        if (bound == action && action != EditAction::Home && action != EditAction::End)
            return QKeySequence(key);
    return {};
}

} // namespace

LongLineEdit::LongLineEdit(QWidget *parent) : QWidget(parent) {
    // Done before the toolkit can be asked for this widget's accessible interface, so that the
    // first question already finds the factory.
    InstallLongLineEditAccessibility();
    m_blink.setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    // The model knows no font: it gets each character's width through this callback. Scrolling,
    // hit testing, caret and painting must all use the same widths, or a click would land beside
    // the character drawn there.
    m_measure = [this](char32_t c) { return Advance(c); };
    // The announcement goes first because it reads the model's LastChange, which a slot of
    // changed() could replace by editing the text again.
    m_model.onChanged = [this] {
        AnnounceChange();
        emit changed();
    };
    // With no interval the timer fires once control is back in the event loop, and each start
    // before that replaces the one before.
    m_primary.setSingleShot(true);
    m_primary.setInterval(0);
    connect(&m_primary, &QTimer::timeout, this, [this] {
        // Looked up again because the selection may have gone between the start of the timer and
        // now; the primary selection then keeps the text it had.
        QClipboard *clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection() && m_model.HasSelection())
            clipboard->setText(selectedText(), QClipboard::Selection);
    });
    // The flash time covers a whole cycle of caret on and off, so half of it is one phase: 1000 ms
    // toggles the caret every 500 ms. Below 200 ms the interval stays at 100 ms.
    m_blink.setInterval(qMax(100, QApplication::cursorFlashTime() / 2));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        update(TextArea());
    });
}

QSize LongLineEdit::sizeHint() const {
    return {200, fontMetrics().height() + 2 * kMargin + 4};
}

// The width of one character on its own, without kerning or shaping, so that the position of any
// character is the plain sum of the widths before it. It is at least 1, even for a character the
// font gives no width.
int LongLineEdit::Advance(char32_t c) const {
    if (c < 128) {
        // In this table 0 means not measured yet, which the minimum of 1 keeps apart from a real
        // width. Other characters are measured at each call.
        int &width = m_ascii[c];
        if (width == 0)
            width = qMax(1, fontMetrics().horizontalAdvance(QChar(static_cast<char16_t>(c))));
        return width;
    }
    return qMax(1, fontMetrics().horizontalAdvance(QString::fromUcs4(&c, 1)));
}

// The rectangle the text is laid out in; painting, scrolling, hit testing and the accessible
// rectangles all count x from its left edge. With a frame of 1 pixel, a widget 200 wide has a text
// area 194 wide that begins at x 3.
QRect LongLineEdit::TextArea() const {
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int frame = option.lineWidth;
    return rect().adjusted(frame + kMargin, frame, -frame - kMargin, -frame);
}

void LongLineEdit::changeEvent(QEvent *event) {
    // The cached widths belong to the old font; zeros make Advance measure them again.
    if (event->type() == QEvent::FontChange)
        m_ascii.fill(0);
    QWidget::changeEvent(event);
}

void LongLineEdit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A narrower field could leave the caret beyond its right edge, so the scroll position is
    // worked out again for the new width.
    m_model.KeepCaretVisible(TextArea().width(), m_measure);
}

// The common last step after the widget changes the text, caret or selection: it scrolls, repaints
// and tells the desktop and screen readers. Code that changes the model directly must call it, or
// the view stays at the old state.
void LongLineEdit::Updated() {
    m_model.KeepCaretVisible(TextArea().width(), m_measure);
    // The caret is shown and its blink phase starts anew, so it stays visible while the user types
    // or moves it.
    m_caretShown = true;
    if (hasFocus())
        m_blink.start();
    update();
    // The range is compared with the one seen last time and stored even while no screen reader
    // listens, so a later call reports only a real move.
    const std::size_t start = m_model.SelectionStart(), end = m_model.SelectionEnd();
    const bool selectionMoved = start != m_announcedStart || end != m_announcedEnd;
    m_announcedStart = start;
    m_announcedEnd = end;
    // A selection that collapses to a caret is not offered, so the primary selection keeps what
    // was selected last and can still be pasted.
    if (selectionMoved && start != end && m_offerSelection)
        OfferPrimarySelection();
    if (QAccessible::isActive()) {
        if (selectionMoved)
            QAccessible::updateAccessibility(SelectionEvent().get());
        QAccessibleTextCursorEvent event(this, cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void LongLineEdit::OfferPrimarySelection() {
    if (QApplication::clipboard()->supportsSelection())
        m_primary.start(); // a drag moves the selection many times; one offer at the end
}

// Describes the model's last change as an update, removal or insertion, or gives null when nothing
// was removed or inserted. Call it before the next edit: the inserted text is cut out of the
// current buffer, while the removed text is no longer there and comes from the change itself.
std::unique_ptr<QAccessibleEvent> LongLineEdit::ChangeEvent() {
    const LongEdit::Change &change = m_model.LastChange();
    // The text before the change is the same before and after it, so converting this position in
    // the new text also gives the right offset for the old one.
    const int at = static_cast<int>(m_model.Utf16OfPosition(change.at));
    const QString inserted =
        QString::fromStdString(m_model.Slice(change.at, change.at + change.inserted));
    const QString removed = QString::fromStdString(change.removedText);
    if (change.removed > 0 && change.inserted > 0)
        return std::make_unique<QAccessibleTextUpdateEvent>(this, at, removed, inserted);
    if (change.removed > 0)
        return std::make_unique<QAccessibleTextRemoveEvent>(this, at, removed);
    if (change.inserted > 0)
        return std::make_unique<QAccessibleTextInsertEvent>(this, at, inserted);
    return nullptr;
}

std::unique_ptr<QAccessibleEvent> LongLineEdit::SelectionEvent() {
    return std::make_unique<QAccessibleTextSelectionEvent>(
        this, static_cast<int>(m_model.Utf16OfPosition(m_model.SelectionStart())),
        static_cast<int>(m_model.Utf16OfPosition(m_model.SelectionEnd())));
}

void LongLineEdit::AnnounceChange() {
    // Building the event converts offsets and copies text, which is spared while nobody listens.
    if (!QAccessible::isActive())
        return;
    if (const auto event = ChangeEvent())
        QAccessible::updateAccessibility(event.get());
}

// The rectangle of the character that starts at this byte position, in widget coordinates. It is
// empty for a character scrolled out on either side and for the position at the end of the text.
QRect LongLineEdit::CharacterRect(std::size_t position) const {
    const QRect area = TextArea();
    if (position < m_model.Scroll() || position >= m_model.Size() ||
        position >= m_model.VisibleEnd(area.width(), m_measure))
        return {};
    std::size_t length;
    const char32_t c = DecodeAt(m_model.Buffer(), position, &length);
    return {area.left() + m_model.XOf(position, m_measure), area.top(), Advance(c), area.height()};
}

void LongLineEdit::SetUtf8(std::string text) {
    m_model.SetText(std::move(text));
    Updated();
}

void LongLineEdit::ReplaceUtf8(std::size_t at, std::size_t removed, const std::string &text) {
    m_model.ReplaceRange(at, removed, text);
    Updated();
}

// Callers count in UTF-16 units, the model in UTF-8 bytes. After a single "é" the model's caret is
// at 2 and this returns 1; after a single emoji it is at 4 and this returns 2.
int LongLineEdit::cursorPosition() const {
    return static_cast<int>(m_model.Utf16OfPosition(m_model.Caret()));
}

void LongLineEdit::setCursorPosition(int position) {
    // Negative positions become 0 before the cast, which would otherwise turn them into huge
    // unsigned values.
    m_model.SetCaret(m_model.PositionOfUtf16(static_cast<std::size_t>(qMax(0, position))));
    Updated();
}

void LongLineEdit::selectAll() {
    m_model.SelectAll();
    Updated();
}

// Selects everything without offering it as the primary selection, so text selected in another
// program stays ready for pasting. Updated reads the flag during the call, so it can be set back
// right after.
void LongLineEdit::SelectAllForEntry() {
    m_offerSelection = false;
    selectAll();
    m_offerSelection = true;
}

void LongLineEdit::setSelection(int start, int end) {
    // The first call sets the anchor, the second extends the selection from there and leaves the
    // caret at end. With start 5 and end 2, characters 2 to 5 are selected and the caret stands at
    // 2.
    m_model.SetCaret(m_model.PositionOfUtf16(static_cast<std::size_t>(qMax(0, start))));
    m_model.SetCaret(m_model.PositionOfUtf16(static_cast<std::size_t>(qMax(0, end))), true);
    Updated();
}

void LongLineEdit::deselect() {
    m_model.Deselect();
    Updated();
}

// Keys, menu entries and the editing slots run their actions through here, so an action has the
// same effect however it was chosen. The view is refreshed only when Perform reports that it did
// something.
void LongLineEdit::Do(EditAction action) {
    Clipboard clipboard;
    if (Perform(m_model, action, clipboard))
        Updated();
}

void LongLineEdit::copy() const {
    // Without a selection the clipboard keeps its content instead of being emptied.
    if (m_model.HasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void LongLineEdit::cut() {
    Do(EditAction::Cut);
}

void LongLineEdit::paste() {
    Do(EditAction::Paste);
}

void LongLineEdit::insert(const QString &text) {
    m_model.Insert(text.toStdString());
    Updated();
}

void LongLineEdit::undo() {
    Do(EditAction::Undo);
}

void LongLineEdit::redo() {
    Do(EditAction::Redo);
}

// ---- painting: only the visible characters ----------------------------------------------------

void LongLineEdit::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect area = TextArea();
    // Characters cut by the left or right edge would otherwise be drawn over the margin and the
    // frame.
    painter.setClipRect(area);
    const QFontMetrics metrics = fontMetrics();
    // The line sits as in the stock edit: centred, an odd pixel below, the selection band
    // as high as the line.
    const int top = area.top() + (area.height() - metrics.height() + 1) / 2;
    const int baseline = top + metrics.ascent();
    const QFontMetricsF exact(font());
    // An exact ascent of 10.4 and descent of 3.1 add up to 13.5, which gives a band 14 pixels
    // high.
    const int band = qCeil(exact.ascent() + exact.descent()); // the layout's line, rounded out
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    // Each run is wholly selected or wholly not, so one pen colour serves for all of it; its x
    // counts from the left edge of the text area.
    for (const LongEdit::Run &run : m_model.VisibleRuns(area.width(), m_measure, hasFocus())) {
        int x = area.left() + run.x;
        painter.setPen(
            palette().color(group, run.selected ? QPalette::HighlightedText : QPalette::Text));
        // i moves by the bytes of each decoded character, so it stays on character starts, which
        // DecodeAt needs.
        for (std::size_t i = run.from; i < run.to;) {
            std::size_t length;
            const char32_t c = DecodeAt(m_model.Buffer(), i, &length);
            const int width = Advance(c);
            if (run.selected)
                painter.fillRect(QRect(x, top, width, band),
                                 palette().color(group, QPalette::Highlight));
            // Characters are drawn one at a time at the summed widths, as the model counts them.
            // Drawing the run as one string could apply kerning and shift the glyphs away from the
            // caret and hit-test positions.
            painter.drawText(QPoint(x, baseline), QString::fromUcs4(&c, 1));
            x += width;
            i += length;
        }
    }
    // Painted last, so that neither a glyph nor the selection band covers the caret.
    if (hasFocus() && m_caretShown) {
        const int caretX = area.left() + m_model.XOf(m_model.Caret(), m_measure);
        painter.fillRect(QRect(caretX, baseline - metrics.ascent(), 1, metrics.height()),
                         palette().color(group, QPalette::Text));
    }
}

// ---- keyboard -----------------------------------------------------------------------------------

void LongLineEdit::keyPressEvent(QKeyEvent *event) {
    // The order decides which meaning a key gets: the menu key, then the platform's bindings, then
    // the shared key map, and only then typed text.
    if (OpenMenuByKey(this, event))
        return;
    for (const auto &[key, action] : kBindings)
        if (event->matches(key)) {
            Do(action);
            event->accept();
            return;
        }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Letter also stands for any key without a name in the switch below. The test before typing
    // relies on it to keep named keys from inserting their text.
    EditKey named = EditKey::Letter;
    switch (event->key()) {
    case Qt::Key_Left:
        named = EditKey::Left;
        break;
    case Qt::Key_Right:
        named = EditKey::Right;
        break;
    case Qt::Key_Home:
        named = EditKey::Home;
        break;
    case Qt::Key_End:
        named = EditKey::End;
        break;
    case Qt::Key_Backspace:
        named = EditKey::Backspace;
        break;
    case Qt::Key_Delete:
        named = EditKey::Delete;
        break;
    case Qt::Key_Insert:
        named = EditKey::Insert;
        break;
    default:
        break;
    }
    // Taken from the key code, not the typed text, so Shift does not matter: Key_C lies 2 after
    // Key_A and gives 'C'. Any other key gives the zero character.
    const char letter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z
                            ? static_cast<char>('A' + (event->key() - Qt::Key_A))
                            : '\0';
    if (const EditAction action = ActionForKey(named, letter, shift, control);
        action != EditAction::None) {
        Do(action);
        event->accept();
        return;
    }
    const QString typed = event->text();
    const QList<uint> characters = typed.toUcs4(); // a typed emoji is two units
    // What is left over is ignored, so the parent widget can use it: Enter, for example, carries a
    // control character and can reach a dialog's default button. Keys without text, such as a lone
    // Shift, and combinations with Ctrl end here too.
    if (named != EditKey::Letter || characters.isEmpty() || !QChar::isPrint(characters.front()) ||
        control) {
        event->ignore();
        return;
    }
    m_model.Insert(typed.toStdString());
    event->accept();
    Updated();
}

void LongLineEdit::inputMethodEvent(QInputMethodEvent *event) {
    // Only committed text enters the model. An event that carries just a composition in progress
    // leaves the text unchanged.
    if (!event->commitString().isEmpty()) {
        m_model.Insert(event->commitString().toStdString());
        Updated();
    }
    event->accept();
}

QVariant LongLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImCursorRectangle: {
        const QRect area = TextArea();
        // Tells the input method where the caret is, so that it can place its candidate window
        // there.
        return QRect(area.left() + m_model.XOf(m_model.Caret(), m_measure), area.top(), 1,
                     area.height());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0; // the surrounding text below starts at the caret
    // Input methods ask often; an empty answer saves copying a very long line each time. The
    // cursor and anchor positions above must fit this text, hence their 0.
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImEnabled:
        return true;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- mouse --------------------------------------------------------------------------------------

std::size_t LongLineEdit::PositionAt(const QPoint &point) const {
    // The x passed on counts from the text area's left edge, without the scroll offset, and is
    // negative when a drag leaves the field on the left.
    return m_model.HitTest(point.x() - TextArea().left(), m_measure);
}

void LongLineEdit::mousePressEvent(QMouseEvent *event) {
    // The press only places the caret; the text is pasted at the release.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        m_model.SetCaret(PositionAt(event->position().toPoint()));
        Updated();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A third click soon after a double click selects the whole line.
    if (m_lastDoubleClick >= 0 && event->timestamp() - static_cast<quint64>(m_lastDoubleClick) <
                                      static_cast<quint64>(QApplication::doubleClickInterval())) {
        // Using up the double click makes a fourth click place the caret again. With an interval
        // of 400 ms and a double click at 5000, a press at 5300 selects the line, while one at
        // 5500 is an ordinary click.
        m_lastDoubleClick = -1;
        selectAll();
        return;
    }
    // A plain click sets a new anchor; with Shift the old anchor stays and the selection reaches
    // to the click.
    m_model.SetCaret(PositionAt(event->position().toPoint()),
                     event->modifiers() & Qt::ShiftModifier);
    Updated();
}

void LongLineEdit::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Extends from the anchor that the press has set, so dragging back across it turns the
    // selection round.
    m_model.SetCaret(PositionAt(event->position().toPoint()), true);
    Updated();
}

void LongLineEdit::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_model.SelectWordAt(PositionAt(event->position().toPoint()));
    // Kept for mousePressEvent, which gets the third click as an ordinary press.
    m_lastDoubleClick = static_cast<qint64>(event->timestamp());
    Updated();
}

void LongLineEdit::mouseReleaseEvent(QMouseEvent *event) {
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // Insert replaces a selection, so it is dropped first: the pasted text is to be added at
        // the caret, not to take the place of something.
        m_model.Deselect();
        m_model.Insert(clipboard->text(QClipboard::Selection).toStdString());
        Updated();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LongLineEdit::contextMenuEvent(QContextMenuEvent *event) {
    // A popup, as the stock edit's menu is: a screen reader finds it in the window's tree and
    // acts on its entries while it is open.
    auto *menu = new QMenu(this);
    // popup returns at once while the menu is still open, so the menu has to live on the heap and
    // delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry &entry :
         MenuFor(m_model, !QApplication::clipboard()->text().isEmpty(), true)) {
        // Copied out of the entry because the lambda runs long after the loop's entry is gone.
        const EditAction action = entry.action;
        QAction *item = menu->addAction(tr(entry.label), ShortcutOf(action), this,
                                        [this, action] { Do(action); });
        item->setEnabled(entry.enabled);
        if (entry.separatorAfter)
            menu->addSeparator();
    }
    // The entry appears only where the owner of the field has set this callback.
    if (fillFromFolder) {
        menu->addSeparator();
        // The menu goes before the fill, however the entry was chosen.
        menu->addAction(tr(kFillFromFolderLabel), this, [this, menu] {
            menu->close();
            fillFromFolder();
        });
    }
    menu->popup(event->globalPos());
}

// ---- focus: the caret blinks only while the field has it ------------------------------------

void LongLineEdit::focusInEvent(QFocusEvent *event) {
    // The caret shows at once instead of waiting for the first blink. The whole field is repainted
    // because focus is also passed to VisibleRuns when the text is drawn.
    m_caretShown = true;
    m_blink.start();
    update();
    QWidget::focusInEvent(event);
}

void LongLineEdit::focusOutEvent(QFocusEvent *event) {
    // Without focus the timer would cause repaints for a caret that is not drawn.
    m_blink.stop();
    m_caretShown = false;
    update();
    QWidget::focusOutEvent(event);
}

// ---- accessibility --------------------------------------------------------------------------

namespace {

// The edit's accessible text, answered by ranges: no question copies the whole text unless it
// asks for the whole line.
} // namespace

// Keeps no text or caret of its own: answers come from the edit's model, and changes go through
// the edit's public methods, so view and notifications follow. Offsets on this interface are
// UTF-16 units, the model's are bytes; Offset and Position convert between them.
class AccessibleLongLineEdit : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit AccessibleLongLineEdit(LongLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    // The pointer loses its type here, and each base class lies at its own address within the
    // object, so it must be cast to exactly the interface asked for.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Editing by the screen reader, each one undoable step as the user's.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    // Insert replaces what is selected, so the range is selected first. Deleting passes an empty
    // text, inserting an empty range. The user's own selection is lost in the process.
    void replaceText(int start, int end, const QString &text) override {
        Edit()->setSelection(start, end);
        Edit()->insert(text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text kind) const override {
        // A very long value would be copied at every question; the text interface serves it.
        if (kind == QAccessible::Value)
            return Model().Size() <= kValueLimit ? Edit()->text() : QString();
        return QAccessibleWidget::text(kind);
    }

    void selection(int index, int *start, int *end) const override {
        *start = *end = 0;
        // There is at most one selection, so any other index gets the empty range 0 to 0.
        if (index == 0 && Model().HasSelection()) {
            *start = Offset(Model().SelectionStart());
            *end = Offset(Model().SelectionEnd());
        }
    }
    int selectionCount() const override { return Model().HasSelection() ? 1 : 0; }
    // With room for one selection only, adding one replaces the current one.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit()->deselect(); }
    void setSelection(int, int start, int end) override { Edit()->setSelection(start, end); }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return Utf16(Model().Slice(Position(start), Position(end)));
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                             int *end) const override {
        return Around(offset, type, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                            int *end) const override {
        return Around(offset, type, 1, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start,
                         int *end) const override {
        return Around(offset, type, 0, start, end);
    }
    int characterCount() const override { return static_cast<int>(Model().Utf16Length()); }
    QRect characterRect(int offset) const override {
        // The edit answers in widget coordinates, while the interface wants screen coordinates. An
        // empty rectangle stays unmapped, so it still says that the character is not visible.
        const QRect rect = Edit()->CharacterRect(Position(offset));
        return rect.isEmpty() ? rect : QRect(Edit()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override {
        const QPoint local = Edit()->mapFromGlobal(point);
        // HitTest looks at x only, so without this test a point above or below the field would
        // also get an offset.
        if (!Edit()->TextArea().contains(local))
            return -1;
        return Offset(Edit()->PositionAt(local));
    }
    // The view follows the caret, so scrolling to a place means moving the caret there, which also
    // ends the selection.
    void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }
    QString attributes(int offset, int *start, int *end) const override {
        *start = *end = offset;
        return {};
    }

private:
    // In bytes of UTF-8; a value of exactly this size is still given whole.
    static constexpr std::size_t kValueLimit = 65536;

    LongLineEdit *Edit() const { return static_cast<LongLineEdit *>(widget()); }
    const LongEdit &Model() const { return Edit()->Model(); }
    int Offset(std::size_t position) const {
        return static_cast<int>(Model().Utf16OfPosition(position));
    }
    std::size_t Position(int offset) const {
        return Model().PositionOfUtf16(static_cast<std::size_t>(qMax(0, offset)));
    }

    // The character or word at, before or after offset; a line is the whole text.
    QString Around(int offset, QAccessible::TextBoundaryType type, int direction, int *start,
                   int *end) const {
        // direction is -1 for the unit before offset, 0 for the one at it and 1 for the one after.
        // For characters in "abc" at offset 1 these are "a", "b" and "c", with the ranges 0 to 1,
        // 1 to 2 and 2 to 3.
        const LongEdit &model = Model();
        std::size_t at = Position(offset), from = at, to = at;
        if (type == QAccessible::CharBoundary) {
            if (direction < 0)
                at = model.Previous(at);
            else if (direction > 0)
                at = model.Next(at);
            from = at;
            to = model.Next(at);
        } else if (type == QAccessible::WordBoundary) {
            // Words as Ctrl+Left and Ctrl+Right see them.
            std::tie(from, to) = model.WordAround(at);
            // The end of one word is where the next begins, so it can be looked up directly. The
            // start still belongs to the current word, so the search backwards first steps one
            // character to the left.
            if (direction > 0 && to < model.Size())
                std::tie(from, to) = model.WordAround(to);
            else if (direction < 0 && from > 0)
                std::tie(from, to) = model.WordAround(model.Previous(from));
        } else {
            from = 0;
            to = model.Size();
        }
        *start = Offset(from);
        *end = Offset(to);
        return Utf16(model.Slice(from, to));
    }
};

namespace {

// The toolkit asks its factories about objects of all kinds; null leaves this one to the others.
QAccessibleInterface *Factory(const QString &, QObject *object) {
    if (auto *edit = qobject_cast<LongLineEdit *>(object))
        return new AccessibleLongLineEdit(edit);
    return nullptr;
}

} // namespace

// Each edit's constructor calls this, but the factory is registered once for the whole process.
// Widgets are created on the GUI thread only, so the flag needs no lock.
void InstallLongLineEditAccessibility() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(Factory);
    installed = true;
}

} // namespace ui::qt
