// The main window: its controls and defaults, Create, Make, Exit and the field hints.
#include "ui/Velmora_Unit.h"

#include <cstdlib>
#include <limits>
#include <new>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/create_run.h"
#include "core/sequence.h"
#include "core/text.h"
#include "ui/message_box.h"

// Runs the window by joining Qt's events to the core functions. The constructor first builds the
// controls, wraps the platform, sets the looks and fills the field table, and only then connects
// signals and gives the first focus. A focus change passes through eventFilter, which finds the
// control's row and calls its enter or exit handler; these fill or clear the hint area. m_entered
// remembers the row whose enter ran last without its exit, so the two stay paired. Create gathers
// the fields into settings for core::CreateRun, while Make asks core for a text that fits
// FieldLimit and writes it into the Test Sequence field.
TfrmMain *frmMain = nullptr;

namespace {

// Each hint is one stored text whose lines are separated by the line marker.
constexpr const char *kHintTestSeq = "Sequence of values assigned to #.\\nEx: 01,02,03 ...\\n"
                                     "or: 1,1a,1b,2,3 ...\\n"
                                     "Use \"Make\" to generate a NUMERIC sequence.";
// A hint with no line marker is shown as a single line; it still passes through the same splitting
// as the longer ones.
constexpr const char *kHintFrom = "First index of the sequence.";
constexpr const char *kHintTo = "Last index of the sequence.";
constexpr const char *kHintAddZero = "Fill zero(es) before the indices?";
constexpr const char *kHintMakeSeq = "Click to generate the Test Seqence.";
constexpr const char *kHintTmpInp = "The input file name form.\\n"
                                    "# symbol will be replaced by the indices.\\nEx: test.in#";
constexpr const char *kHintInput = "The input file name (without extension).\\n"
                                   "(The output file name will be assigned automatically).";
constexpr const char *kHintExtInp = "The input file extension.";
constexpr const char *kHintTmpOut = "The output file name form.\\n"
                                    "# symbol will be replaced by the indices.\\nEx: test.ou#";
constexpr const char *kHintExtOut = "The output file extension.";
constexpr const char *kHintCreate = "Click to create the Test folders.";
constexpr const char *kHintExit = "Click to exit this tool!";

// What the Test Sequence field costs per character: its UTF-16 text and the line edit's layout
// of it, measured on Qt 6.4 at 43 (8 million characters) to 70 bytes (1 million).
constexpr std::uint64_t kFieldBytesPerCharacter = 80;

// The longest text the Test Sequence field takes: Qt's limit, and what half the memory holds.
std::uint64_t FieldLimit() {
    // Zero means the memory size is not known, and then Qt's limit alone applies. With 8 GiB, half
    // is 4294967296 bytes, which at 80 bytes a character gives 53687091 characters, well below
    // Qt's 2147483647.
    const std::uint64_t memory = platform::PhysicalMemory();
    const std::uint64_t qtLimit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    return memory == 0 ? qtLimit : std::min(qtLimit, memory / 2 / kFieldBytesPerCharacter);
}

// Declared early because TooLargeText uses it before its definition further down.
QString Size(std::uint64_t bytes);

// Each arg call fills the lowest numbered place still open, so the calls must keep the order from,
// to, length, size. A length of 50000000 characters is reported as 4.0 GB, since 50000000 times 80
// is 4000000000 bytes.
QString TooLargeText(const core::SequenceResult &result) {
    return QString("The sequence from %1 to %2 would be %3 characters long (%4 in the field), "
                   "more than this machine can hold in the Test Sequence field.\n"
                   "The field keeps its text; choose a smaller range.")
        .arg(result.from)
        .arg(result.to)
        .arg(result.length)
        .arg(Size(result.length * kFieldBytesPerCharacter));
}

// The families are tried in order, and the style hint and fixed pitch guide Qt's choice when none
// of them is installed. No size is set, so the edits keep the default one unless Sized is applied.
QFont Monospaced() {
    QFont font;
    font.setFamilies(
        {"Courier New", "Liberation Mono", "Cousine", "DejaVu Sans Mono", "monospace"});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// The captions' font: the Windows default where it exists, else one of the same width.
QFont Proportional() {
    QFont font;
    font.setFamilies({"Segoe UI", "Liberation Sans", "Arial", "Helvetica"});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A caption too wide for its place grows to the left, so it stays flush with its field.
void FitToText(QWidget *widget) {
    // The size hint depends on the font, so the font must be set before this call.
    const int wanted = widget->sizeHint().width();
    if (wanted > widget->width()) {
        const QRect g = widget->geometry();
        // QRect::right() is left plus width minus 1, hence the added 1. A label at x 39 that is
        // 110 wide has right() 148; if it needs 120, it moves to 149 - 120 = 29 and still ends at
        // the same place.
        widget->setGeometry(g.right() + 1 - wanted, g.y(), wanted, g.height());
    }
}

// Takes the font by value, so the caller's font is not altered. The size is in pixels because the
// window's layout is in pixels as well.
QFont Sized(QFont font, int pixels, bool bold, bool italic = false) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    // Works on a copy of the widget's palette, so the roles not named here keep their colours. All
    // three groups are set, or the colour would change when the window loses activation or the
    // control is disabled.
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

QString Size(std::uint64_t bytes) {
    const char *units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Steps are of 1000, not 1024, and stop at TB, so larger values simply show a bigger number of
    // TB. 999 stays "999 bytes", while 1500 becomes 1.5 after one step and gives "1.5 KB".
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    return unit == 0 ? QString("%1 bytes").arg(bytes)
                     : QString("%1 %2").arg(value, 0, 'f', 1).arg(units[unit]);
}

} // namespace

// One row of the field table: a control that takes part in the hint and focus rules, with what
// happens when it is entered and left. m_entered holds the address of a row, so the table must not
// change once focus events arrive.
struct TfrmMain::Field {
    QWidget *control;
    const char *hint;
    // Takes effect only for line edits, as EnterField tests the control's type too.
    bool selectAll;
    // Called through the window instance, so the table can name a separate handler for each
    // control.
    void (TfrmMain::*enter)();
    void (TfrmMain::*exit)();
    QString name;
};

/// The platform of Create runs, asking its question through the window's box.
class TfrmMain::WindowPlatform final : public platform::Platform {
public:
    // Takes ownership of the inner platform but not of the window. The window itself owns this
    // object through m_system, so the plain pointer does not outlive its target.
    WindowPlatform(TfrmMain *window, std::unique_ptr<platform::Platform> inner)
        : m_window(window), m_inner(std::move(inner)) {}

    platform::Answer Question(const std::string &text) override {
        return MessageBoxes::AskYesNo(m_window, QString::fromStdString(text));
    }
    // This call and the ones below go to the inner platform unchanged; Question alone is answered
    // here, so that its box belongs to the window.
    std::string Environment(const std::string &name) override { return m_inner->Environment(name); }
    void Execute(const std::string &program, const std::string &arguments) override {
        m_inner->Execute(program, arguments);
    }
    void Sleep(int milliseconds) override { m_inner->Sleep(milliseconds); }
    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        m_inner->WriteTextFile(name, lines);
    }

private:
    TfrmMain *m_window;
    std::unique_ptr<platform::Platform> m_inner;
};

TfrmMain::TfrmMain(std::unique_ptr<platform::Platform> system, QWidget *parent) : QWidget(parent) {
    setupUi(this);
    // A null system selects the real platform, while a caller can pass its own to control what a
    // run does. The window pointer is only stored here, as the constructor is still running.
    m_system = std::make_unique<WindowPlatform>(this, system ? std::move(system)
                                                             : platform::CreateSystemPlatform());
    SetUpLook();
    SetUpFields();

    // Connected after setupUi, so the texts it loads start no handler. Output therefore keeps its
    // initial text until Input first changes.
    connect(btnCreate, &QPushButton::clicked, this, &TfrmMain::btnCreateClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    connect(edtInput, &QLineEdit::textChanged, this, &TfrmMain::edtInputChange);
    connect(btnMakeSeq, &QPushButton::clicked, this, &TfrmMain::btnMakeSeqClick);
    connect(edtFrom, &QLineEdit::textChanged, this, &TfrmMain::edtFromChange);
    connect(edtTo, &QLineEdit::textChanged, this, &TfrmMain::edtToChange);
    // Comes after SetUpFields, because the event filter must be in place when this focus arrives
    // for the first field's hint to appear.
    edtTestSeq->setFocus(Qt::OtherFocusReason);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::SetUpLook() {
    // CustomizeWindowHint drops the default title bar buttons, so only those listed are asked for.
    // Maximize is left out, which suits the fixed size below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(489, 364);
    move(333, 222);

    const QFont labelFont = Sized(Proportional(), 19, true);
    for (QLabel *label : {lblTestSeq, lblFrom, lblTo, lblTmpInp, lblInput, lblDotInp, lblTmpOut,
                          lblOutput, lblDotInp1, lblHint}) {
        // Must come before FitToText, which measures the caption in the label's current font.
        label->setFont(labelFont);
        if (label->alignment() & Qt::AlignRight)
            FitToText(label);
    }
    for (QLineEdit *edit : {edtTestSeq, edtFrom, edtTo, edtTmpInp, edtInput, edtExtInp, edtTmpOut,
                            edtExtOut, edtOutput}) {
        edit->setFont(Monospaced());
        // QLineEdit otherwise cuts its text at 32767 characters, which a generated sequence can
        // exceed.
        edit->setMaxLength(std::numeric_limits<int>::max()); // the fields have no length limit
    }
    chkAddZero->setFont(Sized(Proportional(), 16, true));
    for (QPushButton *button : {btnMakeSeq, btnCreate, btnExit}) {
        button->setFont(Sized(Proportional(), 16, true, true));
        SetColour(button, QPalette::ButtonText, Qt::red);
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    memHint->setFont(Sized(Monospaced(), 13, true));
    // The memo is disabled, so the disabled colours must be red on yellow too.
    SetColour(memHint, QPalette::Base, Qt::yellow);
    SetColour(memHint, QPalette::Window, Qt::yellow);
    SetColour(memHint, QPalette::Text, Qt::red);
    // The memo and Output have no row in the field table. If they took the focus, the field left
    // behind would run its exit and the hint would vanish with nothing to replace it.
    memHint->setFocusPolicy(Qt::NoFocus);
    edtOutput->setFocusPolicy(Qt::NoFocus);
}

// Fills the table that eventFilter and EnterField search. A new control needs a row here to get a
// hint, its enter and exit calls and its accessible texts.
void TfrmMain::SetUpFields() {
    m_fields = {
        {edtTestSeq, kHintTestSeq, true, &TfrmMain::edtTestSeqEnter, &TfrmMain::edtTestSeqExit,
         "Test Sequence"},
        {edtFrom, kHintFrom, true, &TfrmMain::edtFromEnter, &TfrmMain::edtFromExit, "From"},
        {edtTo, kHintTo, true, &TfrmMain::edtToEnter, &TfrmMain::edtToExit, "To"},
        {chkAddZero, kHintAddZero, false, &TfrmMain::chkAddZeroEnter, &TfrmMain::chkAddZeroExit,
         "Add zero"},
        {btnMakeSeq, kHintMakeSeq, false, &TfrmMain::btnMakeSeqEnter, &TfrmMain::btnMakeSeqExit,
         "Make"},
        {edtTmpInp, kHintTmpInp, true, &TfrmMain::edtTmpInpEnter, &TfrmMain::edtTmpInpExit,
         "Temp Input"},
        {edtInput, kHintInput, true, &TfrmMain::edtInputEnter, &TfrmMain::edtInputExit, "Input"},
        {edtExtInp, kHintExtInp, true, &TfrmMain::edtExtInpEnter, &TfrmMain::edtExtInpExit,
         "Input extension"},
        {edtTmpOut, kHintTmpOut, true, &TfrmMain::edtTmpOutEnter, &TfrmMain::edtTmpOutExit,
         "Temp Output"},
        {edtExtOut, kHintExtOut, true, &TfrmMain::edtExtOutEnter, &TfrmMain::edtExtOutExit,
         "Output extension"},
        {btnCreate, kHintCreate, false, &TfrmMain::btnCreateEnter, &TfrmMain::btnCreateExit,
         "Create"},
        {btnExit, kHintExit, false, &TfrmMain::btnExitEnter, &TfrmMain::btnExitExit, "Exit"},
    };
    for (const Field &field : m_fields) {
        field.control->installEventFilter(this);
        field.control->setAccessibleName(field.name);
        // The description reuses the hint's lines but joins them with spaces, so a screen reader
        // gets running text where the hint area shows line breaks.
        QStringList lines;
        for (const std::string &line : core::SplitMarkedLines(field.hint))
            lines << QString::fromStdString(line);
        field.control->setAccessibleDescription(lines.join(' '));
    }
    edtOutput->setAccessibleName("Output");
    edtOutput->setAccessibleDescription("The output file name, always the input file name.");
}

// ---- Create, Exit and the mirrored output name ------------------------------------------

void TfrmMain::btnCreateClick() {
    // The question goes through m_system and so appears as this window's box. When it is declined,
    // nothing has been read or run yet.
    if (!core::ConfirmCreate(*m_system))
        return;
    try {
        // The settings are a copy taken after the confirmation, so the run works on the values as
        // they stood at that moment.
        core::CreateRun(*m_system, ReadCreateSettings());
    } catch (const std::exception &error) {
        // Nothing may unwind through Qt: the error ends here, in the error box.
        if (MessageBoxes::ShowErrorAndAskCancel(
                this, MessageBoxes::ErrorText(QString::fromUtf8(error.what()))))
            std::_Exit(0);
    }
}

void TfrmMain::btnExitClick() {
    // Ends the process at once with code 0: no destructors, no atexit handlers and no flushing of
    // C streams. Work that must survive has to be finished before this call. Cancel in Create's
    // error box ends the program the same way.
    std::_Exit(0);
}

void TfrmMain::edtInputChange() {
    // textChanged also fires for changes made by code, so those are mirrored too. Output has no
    // change handler, so the copy goes one way and cannot loop.
    edtOutput->setText(edtInput->text());
}

core::CreateSettings TfrmMain::ReadCreateSettings() const {
    // Texts are passed on as UTF-8 exactly as typed, with no trimming or checks here. Output is
    // read from its own field, not derived again from Input.
    core::CreateSettings settings;
    settings.TestSeq = edtTestSeq->text().toStdString();
    settings.TmpInp = edtTmpInp->text().toStdString();
    settings.Input = edtInput->text().toStdString();
    settings.ExtInp = edtExtInp->text().toStdString();
    settings.TmpOut = edtTmpOut->text().toStdString();
    settings.Output = edtOutput->text().toStdString();
    settings.ExtOut = edtExtOut->text().toStdString();
    return settings;
}

// ---- Make and the digits-only fields ------------------------------------------------------

void TfrmMain::btnMakeSeqClick() {
    // Both indices go to core as text, along with the length limit. There are three outcomes: a
    // made text replaces the field, a text that is too large gives a warning and leaves the field
    // alone, and any other kind changes nothing and shows nothing.
    const core::SequenceResult result =
        core::MakeSequenceWithin(edtFrom->text().toStdString(), edtTo->text().toStdString(),
                                 chkAddZero->isChecked(), FieldLimit());
    if (result.kind == core::SequenceResult::Kind::Made)
        edtTestSeq->setText(QString::fromStdString(result.text));
    else if (result.kind == core::SequenceResult::Kind::TooLarge)
        MessageBoxes::ShowWarning(this, TooLargeText(result));
}

void TfrmMain::FilterDigits(QLineEdit *edit) {
    // setText raises textChanged again, so the change handler runs a second time inside the first.
    // Typing a letter to get "1a2" sets "12"; the nested call then finds nothing to remove and the
    // chain ends. The comparison below is what stops it.
    const QString digits = QString::fromStdString(core::DigitsOnly(edit->text().toStdString()));
    // Assigning an equal text would still move the caret and drop the selection in Qt.
    if (digits != edit->text())
        edit->setText(digits);
}

void TfrmMain::edtFromChange() {
    FilterDigits(edtFrom);
}
void TfrmMain::edtToChange() {
    FilterDigits(edtTo);
}

// ---- The hint area and the focus rules ----------------------------------------------------

void TfrmMain::ShowFieldHint(const char *hint) {
    // Splits the stored text at its line markers and joins it with real line breaks. The hint is
    // read during the call only, so the pointer need not stay valid afterwards.
    QStringList lines;
    for (const std::string &line : core::SplitMarkedLines(hint))
        lines << QString::fromStdString(line);
    memHint->setPlainText(lines.join('\n')); // one assignment replaces the whole content
}

void TfrmMain::ClearFieldHint() {
    ShowFieldHint("");
}

// Gives null for a control without a row, and callers must test for that. Otherwise the result
// points into m_fields, which is why eventFilter can compare rows by address.
const TfrmMain::Field *TfrmMain::FieldOf(const QObject *control) const {
    for (const Field &field : m_fields)
        if (field.control == control)
            return &field;
    return nullptr;
}

void TfrmMain::EnterField(QWidget *control) {
    const Field *field = FieldOf(control);
    if (!field)
        return;
    // The cast gives null for the check box and the buttons, so they skip the selection and only
    // show their hint. An empty edit has nothing to select.
    if (auto *edit = qobject_cast<QLineEdit *>(control);
        edit && field->selectAll && !edit->text().isEmpty()) {
        edit->selectAll();
        // A click places the caret after the focus arrives; select again once it has, so
        // typing replaces the old value as it does after Tab.
        QTimer::singleShot(0, edit, [edit] {
            // Runs from the event loop, by which time the focus may have moved on or the text may
            // have been cleared, so both are tested again. Passing the edit as the timer's context
            // drops the call if the edit is destroyed first.
            if (edit->hasFocus() && !edit->text().isEmpty())
                edit->selectAll();
        });
    }
    ShowFieldHint(field->hint);
}

// Watches the controls in the field table and acts only on their focus events. The filter gives
// false after handling one, so the control still receives the event and draws its own focus.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
    const bool in = event->type() == QEvent::FocusIn;
    if (!in && event->type() != QEvent::FocusOut)
        return QWidget::eventFilter(watched, event);
    const Field *field = FieldOf(watched);
    if (!field)
        return QWidget::eventFilter(watched, event);
    // The cast is valid because only FocusIn and FocusOut get this far.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (!in) {
        // The window losing activation, or a popup such as a context menu, is no exit.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // The exit runs only for the field that counts as entered, so a second FocusOut does
        // nothing. The mark is cleared first, so a focus event raised inside the handler cannot
        // run the same exit again.
        if (m_entered == field) {
            m_entered = nullptr;
            (this->*field->exit)();
        }
        return false;
    }
    // Opening the popup was not counted as an exit, so its closing is not a new entry. Running the
    // enter handler here would select the whole text and lose the user's caret or selection.
    if (reason == Qt::PopupFocusReason && m_entered == field)
        return false;
    // Catches a field whose exit was held back. If the window loses activation in From and the
    // focus returns in To, From's exit runs now. It must precede To's enter, since it clears the
    // hint area that the enter fills.
    if (m_entered && m_entered != field) {
        const Field *old = m_entered;
        m_entered = nullptr;
        (this->*old->exit)();
    }
    // When the same field regains focus with the window, its enter handler runs again without an
    // exit, which selects the text and shows the hint once more.
    m_entered = field;
    (this->*field->enter)();
    return false;
}

// The handlers from here on are the targets of the field table. Each enter handler passes its own
// control to EnterField, which finds the row again, so a handler also works when called directly.
void TfrmMain::edtTestSeqEnter() {
    EnterField(edtTestSeq);
}
void TfrmMain::edtTestSeqExit() {
    // Every exit handler just clears the hint; edited text is not checked or changed on leaving a
    // field.
    ClearFieldHint();
}
void TfrmMain::edtFromEnter() {
    EnterField(edtFrom);
}
void TfrmMain::edtFromExit() {
    ClearFieldHint();
}
void TfrmMain::edtToEnter() {
    EnterField(edtTo);
}
void TfrmMain::edtToExit() {
    ClearFieldHint();
}
// The row's selectAll is false, so entering the check box changes only the hint area.
void TfrmMain::chkAddZeroEnter() {
    EnterField(chkAddZero);
}
void TfrmMain::chkAddZeroExit() {
    ClearFieldHint();
}
void TfrmMain::btnMakeSeqEnter() {
    EnterField(btnMakeSeq);
}
void TfrmMain::btnMakeSeqExit() {
    ClearFieldHint();
}
void TfrmMain::edtTmpInpEnter() {
    EnterField(edtTmpInp);
}
void TfrmMain::edtTmpInpExit() {
    ClearFieldHint();
}
void TfrmMain::edtInputEnter() {
    EnterField(edtInput);
}
void TfrmMain::edtInputExit() {
    ClearFieldHint();
}
void TfrmMain::edtExtInpEnter() {
    EnterField(edtExtInp);
}
void TfrmMain::edtExtInpExit() {
    ClearFieldHint();
}
void TfrmMain::edtTmpOutEnter() {
    EnterField(edtTmpOut);
}
void TfrmMain::edtTmpOutExit() {
    ClearFieldHint();
}
void TfrmMain::edtExtOutEnter() {
    EnterField(edtExtOut);
}
void TfrmMain::edtExtOutExit() {
    ClearFieldHint();
}
// The button's hint appears on focus, whether or not it is then pressed; the action itself is
// connected separately to clicked.
void TfrmMain::btnCreateEnter() {
    EnterField(btnCreate);
}
void TfrmMain::btnCreateExit() {
    ClearFieldHint();
}
void TfrmMain::btnExitEnter() {
    EnterField(btnExit);
}
void TfrmMain::btnExitExit() {
    ClearFieldHint();
}
