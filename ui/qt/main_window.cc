// The main window on Qt.
#include "ui/qt/main_window.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include "core/text.h"
#include "ui/field/field_kind.h"
#include "ui/field/history.h"
#include "ui/field/long_edit.h"
#include "ui/qt/long_line_edit.h"
#include "ui/qt/message_box.h"
#include "ui/qt/stock_line_edit.h"
#include "ui/qt/x11_frame.h"

namespace ui::qt {

namespace {

// The window's place in its frame (ms): how often it is placed again until it has settled;
// after the frame is known, how long every move is the window manager's, and how long one not
// yet seen at its place is placed again; how long a frame is waited for at most.
constexpr int kPlacingInterval = 300;
constexpr int kFrameSettling = 1500;
constexpr int kSettleTime = 6000;
constexpr int kFrameWait = 60000;

template <std::size_t N>
QFont FirstOf(const std::array<const char *, N> &families, QFont::StyleHint hint) {
    QFont font;
    QStringList names;
    for (const char *family : families)
        names << family;
    font.setFamilies(names);
    font.setStyleHint(hint);
    return font;
}

QFont FontOf(const FontSpec &spec) {
    QFont font = spec.monospaced ? FirstOf(kMonospacedFamilies, QFont::TypeWriter)
                                 : FirstOf(kCaptionFamilies, QFont::SansSerif);
    if (spec.monospaced) {
        font.setFamilies(font.families() << "monospace");
        font.setFixedPitch(true);
    }
    if (spec.pixels)
        font.setPixelSize(spec.pixels);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    return font;
}

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

// The style of the check box: the whole box takes the click and is the box screen readers
// are told of, as the table has it (the toolkit's own style takes only the mark and caption).
class WholeBoxStyle final : public QProxyStyle {
public:
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override {
        if (element == SE_CheckBoxClickRect)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

QWidget *MakeControl(const ControlSpec &spec, QWidget *parent) {
    const QString text = QString::fromUtf8(spec.text);
    switch (spec.kind) {
    case Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(spec.alignRight ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        return label;
    }
    case Kind::Edit: {
        auto *edit = new StockLineEdit(parent);
        edit->setText(text);
        return edit;
    }
    case Kind::CheckBox: {
        auto *box = new QCheckBox(text, parent);
        box->setChecked(spec.checked);
        auto *style = new WholeBoxStyle; // the application's style, but for the click area
        style->setParent(box);
        box->setStyle(style);
        return box;
    }
    case Kind::Button: {
        auto *button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        SetColour(button, QPalette::ButtonText, Qt::red);
        return button;
    }
    case Kind::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The memo is disabled, so the disabled colours must be red on yellow too.
        SetColour(memo, QPalette::Base, Qt::yellow);
        SetColour(memo, QPalette::Window, Qt::yellow);
        SetColour(memo, QPalette::Text, Qt::red);
        // The memo fills its yellow itself, under its frame, and the text's viewport lies on
        // it unfilled: at a scale such as 1.5 a filled viewport rounds out over the frame's
        // right and bottom lines.
        memo->setAutoFillBackground(true);
        memo->viewport()->setAutoFillBackground(false);
        return memo;
    }
    }
    return nullptr;
}

// The name of the edit of a field that is not shown, so that a search by the control's name
// finds the one that is.
QString SpareName(const ControlSpec &spec) {
    return QString::fromUtf8(spec.name) + QStringLiteral("Spare");
}

QString Joined(const std::string &hint) {
    QStringList lines;
    for (const std::string &line : core::SplitMarkedLines(hint))
        lines << QString::fromStdString(line);
    return lines.join(' ');
}

// The window as screen readers see it: a frame named by its title, holding its controls,
// without the edit that a field is not showing (each edit field has two, one of them hidden),
// and the context menu a field of it has open: the toolkit leaves popups out of the tree.
class AccessibleWindow final : public QAccessibleWidget {
public:
    explicit AccessibleWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QWidget *> shown = Shown();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget *>(child->object())))
                     : -1;
    }

private:
    QList<QWidget *> Shown() const {
        QList<QWidget *> shown;
        for (QObject *object : widget()->children())
            if (auto *child = qobject_cast<QWidget *>(object);
                child && !child->isWindow() && !child->isHidden())
                shown << child;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            menu && menu->parentWidget() && widget()->isAncestorOf(menu->parentWidget()))
            shown << menu;
        return shown;
    }
};

QAccessibleInterface *WindowAccessibility(const QString &, QObject *object) {
    if (auto *window = qobject_cast<MainWindow *>(object))
        return new AccessibleWindow(window);
    return nullptr;
}

} // namespace

// The field's port to the toolkit's own edit of one field.
class MainWindow::StockPort final : public FieldEdit {
public:
    StockPort(MainWindow &window, ControlId id) : m_window(window), m_id(id) {}

    std::string Text() const override { return Edit().text().toStdString(); }
    std::size_t Length() const override { return static_cast<std::size_t>(Edit().text().size()); }
    std::pair<std::size_t, std::size_t> Selection() const override {
        const int caret = Edit().cursorPosition();
        const int start = Edit().selectionStart(), length = Edit().selectedText().size();
        const int anchor = length == 0 ? caret : caret == start ? start + length : start;
        return {static_cast<std::size_t>(anchor), static_cast<std::size_t>(caret)};
    }
    void Select(std::size_t anchor, std::size_t caret) override {
        if (anchor != caret)
            Edit().setSelection(static_cast<int>(anchor),
                                static_cast<int>(caret) - static_cast<int>(anchor));
        else
            Edit().setCursorPosition(static_cast<int>(caret));
    }
    std::vector<EditState> History(std::size_t) const override {
        const QSignalBlocker quiet(&Edit());
        return Edit().History();
    }
    std::size_t HistoryDepth() const override { return SIZE_MAX; }
    void Take(const std::string &text, const std::vector<EditState> &history) override {
        const QSignalBlocker quiet(&Edit());
        Edit().SetTextWithHistory(history, text);
    }
    void Name(bool field) override { m_window.Name(m_id, &Edit(), field); }
    bool Focused() const override { return Edit().hasFocus(); }
    void Focus() override { Edit().setFocus(Qt::OtherFocusReason); }
    void Show(bool shown) override { Edit().setVisible(shown); }

private:
    StockLineEdit &Edit() const { return *m_window.m_stock[m_id]; }
    MainWindow &m_window;
    ControlId m_id;
};

// The field's port to the long edit of one field.
class MainWindow::LongPort final : public LongFieldEdit {
public:
    LongPort(MainWindow &window, ControlId id) : m_window(window), m_id(id) {}

    const LongEdit &Model() const override { return Edit().Model(); }
    void Select(std::size_t anchor, std::size_t caret) override {
        if (anchor != caret)
            Edit().setSelection(static_cast<int>(anchor), static_cast<int>(caret));
        else
            Edit().setCursorPosition(static_cast<int>(caret));
    }
    void Take(const std::string &text, const std::vector<EditState> &history) override {
        const QSignalBlocker quiet(&Edit());
        Edit().SetUtf8(text);
        Edit().TakeHistory(history);
    }
    void Name(bool field) override { m_window.Name(m_id, &Edit(), field); }
    bool Focused() const override { return Edit().hasFocus(); }
    void Focus() override { Edit().setFocus(Qt::OtherFocusReason); }
    void Show(bool shown) override { Edit().setVisible(shown); }

private:
    LongLineEdit &Edit() const { return *m_window.m_long[m_id]; }
    MainWindow &m_window;
    ControlId m_id;
};

void MainWindow::Name(ControlId id, QWidget *edit, bool field) {
    const ControlSpec &spec = Control(id);
    edit->setObjectName(field ? QString::fromUtf8(spec.name) : SpareName(spec));
    if (field)
        m_controls[id] = edit;
}

MainWindow::MainWindow(ui::System system, QWidget *parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(WindowAccessibility), true);
    (void)accessible;
    Build();
    m_placing.setInterval(kPlacingInterval);
    connect(&m_placing, &QTimer::timeout, this, [this] {
        if (PlacingStill())
            PlaceOnScreen();
        else
            m_placing.stop();
    });
    m_form = std::make_unique<TfrmMain>(static_cast<Widgets &>(*this), std::move(system));
    for (const ControlSpec &spec : Controls()) {
        QWidget *control = m_controls[spec.id];
        const ControlId id = spec.id;
        if (auto *button = qobject_cast<QPushButton *>(control))
            connect(button, &QPushButton::clicked, this, [this, id] { m_form->Clicked(id); });
        if (spec.kind != Kind::Edit)
            continue;
        StockLineEdit *stock = m_stock[id];
        m_fields[id] = std::make_unique<Field>(std::make_unique<StockPort>(*this, id),
                                               std::make_unique<LongPort>(*this, id));
        connect(stock, &QLineEdit::textChanged, this, [this, id] {
            m_form->Changed(id);
            // A text past the stock edit's length that came another way (an input method's,
            // say) moves over once the edit is done with the change.
            if (m_fields[id]->Outgrown())
                QTimer::singleShot(0, this, [this, id] { m_fields[id]->Grow(); });
        });
        stock->passToLong = [this, id](const QString &text) {
            if (!m_fields[id]->TakesLong(static_cast<std::size_t>(text.size())))
                return false;
            m_long[id]->insert(text);
            return true;
        };
        connect(m_long[id], &LongLineEdit::changed, this, [this, id] { m_form->Changed(id); });
        if (FillsFromFolder(id))
            stock->fillFromFolder =
                m_long[id]->fillFromFolder = [this, id] { m_form->FillFromFolderChosen(id); };
    }
    m_controls[edtTestSeq]->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::Build() {
    setObjectName("TfrmMain");
    setWindowTitle(kWindowCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    move(kWindowLeft, kWindowTop);

    QWidget *previous = nullptr;
    for (const ControlSpec &spec : Controls()) {
        QWidget *control = MakeControl(spec, this);
        m_controls[spec.id] = control;
        control->setObjectName(spec.name);
        control->setFont(FontOf(spec.font));
        control->setGeometry(spec.left, spec.top, spec.width, spec.height);
        if (auto *label = qobject_cast<QLabel *>(control))
            if (const auto caption = WideCaption(spec, label->sizeHint().width()))
                m_wideCaptions.emplace_back(
                    label, QRect(caption->left, caption->top, caption->width, caption->height));
        control->setEnabled(spec.enabled);
        if (spec.kind == Kind::Label)
            continue;
        if (!spec.enabled) {
            control->setFocusPolicy(Qt::NoFocus);
        } else {
            control->setFocusPolicy(Qt::StrongFocus);
            if (previous)
                setTabOrder(previous, control);
            previous = control;
            control->installEventFilter(this);
        }
        control->setAccessibleName(spec.accessibleName);
        if (const HintSpec *hint = HintOf(spec.id))
            control->setAccessibleDescription(Joined(hint->hint));
        if (spec.kind != Kind::Edit)
            continue;
        // Each edit has a long edit beside it, hidden, right after it in the tab order, for
        // the field's texts past the stock edit's length.
        m_stock[spec.id] = static_cast<StockLineEdit *>(control);
        auto *edit = new LongLineEdit(this);
        m_long[spec.id] = edit;
        edit->setObjectName(SpareName(spec));
        edit->setFont(control->font());
        edit->setGeometry(control->geometry());
        edit->setEnabled(spec.enabled);
        edit->setFocusPolicy(control->focusPolicy());
        edit->setAccessibleName(control->accessibleName());
        edit->setAccessibleDescription(control->accessibleDescription());
        edit->installEventFilter(this);
        edit->hide();
        if (spec.enabled) {
            setTabOrder(control, edit);
            previous = edit;
        }
    }
    m_controls[edtOutput]->setAccessibleDescription(
        "The output file name, always the input file name.");
}

ControlId MainWindow::IdOf(const QObject *control) const {
    for (int id = 0; id < kControlCount; ++id)
        if (m_controls[id] == control ||
            (m_stock[id] && (m_stock[id] == control || m_long[id] == control)))
            return static_cast<ControlId>(id);
    return kControlCount;
}

FieldKind MainWindow::KindOf(ControlId id) const {
    return m_fields[id] ? m_fields[id]->Kind() : FieldKind::Stock;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const ControlId id = IdOf(watched);
            id != kControlCount && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            m_form->ClickEntered(id)) {
            // The click places the caret after the focus came with it; select again once
            // it has, so typing replaces the old value as it does after Tab.
            QTimer::singleShot(0, this, [this, id] {
                if (m_controls[id]->hasFocus() && HasText(id))
                    SelectAll(id);
            });
        }
        return QWidget::eventFilter(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_form->InputArrived();
        return QWidget::eventFilter(watched, event);
    default:
        break;
    }
    const bool in = event->type() == QEvent::FocusIn;
    if (!in && event->type() != QEvent::FocusOut)
        return QWidget::eventFilter(watched, event);
    const ControlId id = IdOf(watched);
    if (id == kControlCount || (m_fields[id] && m_fields[id]->Switching()))
        return QWidget::eventFilter(watched, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    const FocusCause cause = reason == Qt::ActiveWindowFocusReason ? FocusCause::Activation
                             : reason == Qt::PopupFocusReason      ? FocusCause::Popup
                                                                   : FocusCause::Move;
    if (!in) {
        m_form->FocusOut(id, cause);
        // A long field that has become short is the stock edit again once the user left it.
        if (m_fields[id] && m_fields[id]->Leaving(cause == FocusCause::Move))
            QTimer::singleShot(0, this, [this, id] { m_fields[id]->Left(); });
        return false;
    }
    m_form->FocusIn(id, cause);
    return false;
}

// ---- the widget seam ----------------------------------------------------------------------

std::string MainWindow::Text(ControlId id) const {
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        return edit->Utf8();
    if (auto *edit = qobject_cast<QLineEdit *>(m_controls[id]))
        return edit->text().toStdString();
    return {};
}

bool MainWindow::HasText(ControlId id) const {
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        return !edit->Model().Empty();
    if (auto *edit = qobject_cast<QLineEdit *>(m_controls[id]))
        return !edit->text().isEmpty();
    return false;
}

void MainWindow::SetText(ControlId id, std::string text) {
    if (m_fields[id])
        m_fields[id]->PrepareFor(text);
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        edit->SetUtf8(std::move(text));
    else if (auto *edit = qobject_cast<QLineEdit *>(m_controls[id]))
        edit->setText(QString::fromStdString(text));
}

int MainWindow::Caret(ControlId id) const {
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        return edit->cursorPosition();
    if (auto *edit = qobject_cast<QLineEdit *>(m_controls[id]))
        return edit->cursorPosition();
    return 0;
}

void MainWindow::SetCaret(ControlId id, int position) {
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        edit->setCursorPosition(position);
    else if (auto *edit = qobject_cast<QLineEdit *>(m_controls[id]))
        edit->setCursorPosition(position);
}

void MainWindow::SelectAll(ControlId id) {
    if (auto *edit = qobject_cast<LongLineEdit *>(m_controls[id]))
        edit->SelectAllForEntry();
    else if (auto *edit = qobject_cast<StockLineEdit *>(m_controls[id]))
        edit->SelectAllForEntry();
}

bool MainWindow::Checked(ControlId id) const {
    auto *box = qobject_cast<QCheckBox *>(m_controls[id]);
    return box && box->isChecked();
}

void MainWindow::SetLines(ControlId id, const std::vector<std::string> &lines) {
    QStringList texts;
    for (const std::string &line : lines)
        texts << QString::fromStdString(line);
    auto *memo = qobject_cast<QPlainTextEdit *>(m_controls[id]);
    if (!memo)
        return;
    // One assignment replaces the whole content, in a document of its own: replacing the
    // text of the shown one would tell screen readers of a removal in blanks, one character
    // too long, and of an extra removal before the insertion. They are told the change.
    const QString old = memo->toPlainText(), text = texts.join('\n');
    auto *document = new QTextDocument(memo);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(memo->font());
    document->setPlainText(text);
    memo->setDocument(document); // the edit deletes the document it had made
    if (!QAccessible::isActive() || old == text)
        return;
    if (text.isEmpty()) {
        QAccessibleTextRemoveEvent event(memo, 0, old);
        QAccessible::updateAccessibility(&event);
    } else if (old.isEmpty()) {
        QAccessibleTextInsertEvent event(memo, 0, text);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(memo, 0, old, text);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<TextChange> MainWindow::LastChange(ControlId id) const {
    return m_fields[id] ? m_fields[id]->LastChange() : std::nullopt;
}

void MainWindow::ReplaceRange(ControlId id, std::size_t at, std::size_t removed,
                              const std::string &text) {
    if (KindOf(id) == FieldKind::Long)
        return m_long[id]->ReplaceUtf8(at, removed, text);
    SetText(id, Replaced(Text(id), at, removed, text));
}

void MainWindow::ReplaceAsEdit(ControlId id, const std::string &text) {
    const QString line = QString::fromStdString(text);
    if (KindOf(id) == FieldKind::Long) {
        m_long[id]->selectAll();
        m_long[id]->insert(line);
        return;
    }
    // Over the whole text, as a paste is: one edit that Undo takes back, and a text past the
    // stock edit's length goes to the long edit.
    m_stock[id]->selectAll();
    m_stock[id]->InsertLine(line);
}

std::uint64_t MainWindow::TextLimit(ControlId id) const {
    return m_long[id] ? m_form->LongFieldLimit() : 0;
}

platform::Answer MainWindow::AskQuestion(const std::string &text, const std::string &explanation,
                                         platform::Answer preferred,
                                         const std::function<std::string()> &follow) {
    return MessageBoxes::AskYesNo(
        this, QString::fromStdString(text), QString::fromStdString(explanation),
        preferred == platform::Answer::No ? QMessageBox::No : QMessageBox::Yes,
        follow ? std::function<QString()>([&follow] { return QString::fromStdString(follow()); })
               : std::function<QString()>());
}

bool MainWindow::ShowErrorAndAskCancel(const std::string &text) {
    return MessageBoxes::ShowErrorAndAskCancel(this, QString::fromStdString(text));
}

void MainWindow::ShowWarning(const std::string &text) {
    MessageBoxes::ShowWarning(this, QString::fromStdString(text));
}

void MainWindow::EndProcess(int code) {
    std::_Exit(code);
}

void MainWindow::ShowBusy(bool busy) {
    if (!busy) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

namespace {

// The user's keys and clicks into a window, held during a run and given to it once the run is
// over, in the order they came. Qt's own exclusion of user input would hold the window
// manager's close too, which must ask during the run; and what goes to another window (the
// question a close asks) passes.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget &window) : m_window(window) { qApp->installEventFilter(this); }
    ~InputHold() override {
        qApp->removeEventFilter(this);
        for (auto &[receiver, event] : m_held)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != &m_window && !m_window.isAncestorOf(widget)) ||
            !IsInput(event->type()))
            return false;
        m_held.emplace_back(widget, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    QWidget &m_window;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace

// The run goes on in a thread of its own while this one goes on with the window's events: the
// window paints, answers the window manager's ping and takes its close (which asks during a
// run); the user's input waits until the run is over.
void MainWindow::WhileRunning(const std::function<void()> &work) {
    QEventLoop loop;
    {
        const InputHold held(*this);
        std::thread worker([&] {
            work();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_form->CloseAsked())
        event->accept();
    else
        event->ignore();
}

// ---- the window on the screen --------------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_shown.start();
    m_framed.invalidate();
    m_settled = false;
    PlaceOnScreen();
    // The window manager's frame is known only a moment after the window is on the screen,
    // and may still change its borders once the window is active; on a busy machine it may
    // come seconds later, and its size after the move that the framing made.
    m_placing.start();
}

// Until the frame is known, and for a while after: moves in the first moments of the frame
// are the window manager's, and one not yet seen at its place is placed again a little
// longer. No one can move a window that has no frame yet; later moves are the user's.
bool MainWindow::PlacingStill() const {
    if (!isVisible())
        return false;
    if (!m_framed.isValid())
        return m_shown.elapsed() < kFrameWait;
    const qint64 since = m_framed.elapsed();
    return since < kFrameSettling || (!m_settled && since < kSettleTime);
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (PlacingStill())
        PlaceOnScreen();
}

void MainWindow::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    // A caption wider than its label: the label draws what lies in its box, the window the
    // rest, at the same place, so the caption is whole and the label keeps the table's box.
    QPainter painter(this);
    for (const auto &[label, caption] : m_wideCaptions) {
        painter.setClipRect(caption.left(), caption.top(), label->x() - caption.left(),
                            caption.height());
        painter.setFont(label->font());
        style()->drawItemText(&painter, caption, static_cast<int>(label->alignment()),
                              label->palette(), label->isEnabled(), label->text(),
                              label->foregroundRole());
    }
}

void MainWindow::PlaceOnScreen() {
    QScreen *screen = QGuiApplication::screenAt(QPoint(kWindowLeft, kWindowTop));
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On X11 the frame is placed in the screen's pixels, where the table's place is, exactly at
    // every scale: the toolkit's scaled units round a frame's borders and its place.
    if (const std::optional<QRect> frame = X11Frame(*this)) {
        if (!m_framed.isValid())
            m_framed.start();
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        const QPoint native(qRound(origin.x() * ratio), qRound(origin.y() * ratio));
        const Placement placed = ui::PlaceOnScreen(
            {native.x() + kWindowLeft, native.y() + kWindowTop, frame->width(), frame->height()},
            {qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
             qRound(area.height() * ratio)});
        if (placed.left != frame->x() || placed.top != frame->y())
            X11MoveFrame(*this, QPoint(placed.left, placed.top));
        else
            m_settled = true;
        return;
    }
    QRect frame = frameGeometry();
    // The table's place is in the screen's pixels; the toolkit places in its scaled units.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    bool framed = frame.size() != size();
    // The toolkit may not have seen a frame that came without a configure of the window (a
    // window manager that started after the window): then the window manager's own word
    // tells the frame, and the toolkit, which takes the window for frameless, moves its
    // inside where it is told.
    QMargins unseen;
    if (!framed) {
        if (const std::optional<QMargins> extents = X11FrameExtents(*this)) {
            unseen = QMargins(qRound(extents->left() / ratio), qRound(extents->top() / ratio),
                              qRound(extents->right() / ratio), qRound(extents->bottom() / ratio));
            frame = geometry().marginsAdded(unseen);
            framed = true;
        }
    }
    if (framed && !m_framed.isValid())
        m_framed.start();
    const Placement placed =
        ui::PlaceOnScreen({origin.x() + qRound(kWindowLeft / ratio),
                           origin.y() + qRound(kWindowTop / ratio), frame.width(), frame.height()},
                          {area.x(), area.y(), area.width(), area.height()});
    if (placed.left != frame.x() || placed.top != frame.y())
        move(placed.left + unseen.left(), placed.top + unseen.top());
    else if (framed)
        m_settled = true;
}

} // namespace ui::qt
