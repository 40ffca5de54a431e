// The main window's behaviour: Create, Make, Exit, the mirrored output name and the field
// hints, written once over the widget seam.
#include "ui/Velmora_Unit.h"

#include <charconv>
#include <optional>

#include "cmdlang/console_rules.h"
#include "core/create_run.h"
#include "core/name_form.h"
#include "core/preview.h"
#include "core/sequence.h"
#include "core/text.h"
#include "ui/field/field_kind.h"

TfrmMain *frmMain = nullptr;

using namespace ui;

namespace {

using Handler = void (TfrmMain::*)();

struct Handlers {
    ControlId id;
    Handler enter, exit;
};

constexpr Handlers kFocusHandlers[] = {
    {edtTestSeq, &TfrmMain::edtTestSeqEnter, &TfrmMain::edtTestSeqExit},
    {edtFrom, &TfrmMain::edtFromEnter, &TfrmMain::edtFromExit},
    {edtTo, &TfrmMain::edtToEnter, &TfrmMain::edtToExit},
    {chkAddZero, &TfrmMain::chkAddZeroEnter, &TfrmMain::chkAddZeroExit},
    {btnMakeSeq, &TfrmMain::btnMakeSeqEnter, &TfrmMain::btnMakeSeqExit},
    {edtTmpInp, &TfrmMain::edtTmpInpEnter, &TfrmMain::edtTmpInpExit},
    {edtInput, &TfrmMain::edtInputEnter, &TfrmMain::edtInputExit},
    {edtExtInp, &TfrmMain::edtExtInpEnter, &TfrmMain::edtExtInpExit},
    {edtTmpOut, &TfrmMain::edtTmpOutEnter, &TfrmMain::edtTmpOutExit},
    {edtExtOut, &TfrmMain::edtExtOutEnter, &TfrmMain::edtExtOutExit},
    {btnCreate, &TfrmMain::btnCreateEnter, &TfrmMain::btnCreateExit},
    {btnExit, &TfrmMain::btnExitEnter, &TfrmMain::btnExitExit},
};

const Handlers *FocusHandlers(ControlId id) {
    for (const Handlers &handlers : kFocusHandlers)
        if (handlers.id == id)
            return &handlers;
    return nullptr;
}

std::string Size(std::uint64_t bytes) {
    const char *units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    if (unit == 0)
        return std::to_string(bytes) + " bytes";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end.ptr) + " " + units[unit];
}

} // namespace

/// The platform of Create runs, asking its question through the window's box.
class TfrmMain::WindowPlatform final : public platform::Platform {
public:
    WindowPlatform(Widgets &widgets, std::unique_ptr<platform::Platform> inner)
        : m_widgets(widgets), m_inner(std::move(inner)) {}

    platform::Answer Question(const std::string &text, const std::string &explanation) override {
        return m_widgets.AskQuestion(text, explanation, platform::Answer::Yes);
    }
    std::string WorkingFolder() override { return m_inner->WorkingFolder(); }
    std::string Environment(const std::string &name) override { return m_inner->Environment(name); }
    platform::RunEnd Execute(const std::string &program, const std::string &arguments) override {
        return m_inner->Execute(program, arguments);
    }
    platform::FileState LookAt(const std::string &name) override { return m_inner->LookAt(name); }
    std::optional<std::vector<platform::FolderEntry>> ReadFolder(const std::string &name) override {
        return m_inner->ReadFolder(name);
    }
    std::string FoldName(const std::string &name) override { return m_inner->FoldName(name); }
    bool SlashPartsFolders() override { return m_inner->SlashPartsFolders(); }
    bool CopyReplacesLinks() override { return m_inner->CopyReplacesLinks(); }
    bool TakeAwayLink(const std::string &name) override { return m_inner->TakeAwayLink(name); }
    void ReportOutcome(const std::vector<std::string> &lines, bool incomplete) override {
        m_inner->ReportOutcome(lines, incomplete);
    }
    void Sleep(int milliseconds) override { m_inner->Sleep(milliseconds); }
    void WriteTextFile(const std::string &name, const std::vector<std::string> &lines) override {
        m_inner->WriteTextFile(name, lines);
    }
    void EndRun() noexcept override { m_inner->EndRun(); }
    void StopRun() noexcept override { m_inner->StopRun(); }
    void ExpectTests(std::uint64_t count) override { m_inner->ExpectTests(count); }

private:
    Widgets &m_widgets;
    std::unique_ptr<platform::Platform> m_inner;
};

TfrmMain::TfrmMain(Widgets &widgets, System system)
    : m_widgets(widgets),
      m_system(std::make_unique<WindowPlatform>(widgets, std::move(system.platform))),
      m_physicalMemory(system.physicalMemory), m_prepareLargeBuffer(system.prepareLargeBuffer) {}

std::uint64_t TfrmMain::LongFieldLimit() const {
    return LongEditLimit(m_physicalMemory);
}

TfrmMain::~TfrmMain() = default;

// ---- events from the binding ---------------------------------------------------------------

void TfrmMain::Clicked(ControlId id) {
    if (id == btnCreate)
        btnCreateClick();
    else if (id == btnExit)
        btnExitClick();
    else if (id == btnMakeSeq)
        btnMakeSeqClick();
}

void TfrmMain::Changed(ControlId id) {
    if (id == edtInput)
        edtInputChange();
    else if (id == edtFrom)
        edtFromChange();
    else if (id == edtTo)
        edtToChange();
}

void TfrmMain::FillFromFolderChosen(ControlId id) {
    if (id == edtTestSeq)
        edtTestSeqFillFromFolder();
}

bool TfrmMain::FocusIn(ControlId id, FocusCause cause) {
    const Handlers *handlers = FocusHandlers(id);
    if (!handlers)
        return false;
    // Coming back from the control's own popup is no entry.
    if (cause == FocusCause::Popup && m_entered == id)
        return false;
    if (m_entered != kControlCount && m_entered != id) {
        const Handlers *old = FocusHandlers(m_entered);
        m_entered = kControlCount;
        (this->*old->exit)();
    }
    m_entered = id;
    m_freshEntry = id;
    (this->*handlers->enter)();
    return true;
}

bool TfrmMain::ClickEntered(ControlId id) {
    const bool fresh = m_freshEntry == id;
    m_freshEntry = kControlCount;
    const HintSpec *hint = HintOf(id);
    return fresh && hint && hint->selectAll && m_widgets.HasText(id);
}

void TfrmMain::FocusOut(ControlId id, FocusCause cause) {
    // The window losing activation, or a popup of the control, runs no exit handler.
    if (cause != FocusCause::Move || m_entered != id)
        return;
    m_entered = kControlCount;
    (this->*FocusHandlers(id)->exit)();
}

// ---- Create, Exit and the mirrored output name ------------------------------------------

void TfrmMain::btnCreateClick() {
    const core::CreateSettings settings = ReadCreateSettings();
    // A Create that would run a field as a command, lose data or write through a link is
    // refused before anything is asked or written; the look that tells it and what the Create
    // will make goes on off the window's thread.
    std::optional<std::string> refusal;
    std::string preview;
    LookAtTheFolder([&] {
        refusal = core::RefusedCreate(*m_system, settings);
        if (!refusal)
            preview = core::CreatePreview(*m_system, settings);
    });
    if (refusal) {
        m_widgets.ShowWarning(*refusal);
        return;
    }
    if (!core::ConfirmCreate(*m_system, preview))
        return;
    std::optional<std::string> failure;
    core::RunReport report;
    {
        // Busy from the closed question to the end of the run, the error box excluded.
        struct Busy {
            TfrmMain &form;
            explicit Busy(TfrmMain &f) : form(f) {
                form.m_running = true;
                form.m_widgets.ShowBusy(true);
            }
            ~Busy() {
                form.m_widgets.ShowBusy(false);
                form.m_running = false;
            }
        } busy(*this);
        m_runSettings = settings;
        m_progress.complete = 0;
        m_widgets.WhileRunning([&] {
            try {
                report = core::CreateRun(*m_system, settings, &m_progress);
            } catch (const std::exception &error) {
                failure = error.what();
            }
        });
    }
    // Nothing may unwind through the toolkit: the error ends here, in the error box.
    if (failure && m_widgets.ShowErrorAndAskCancel(ErrorText(*failure)))
        m_widgets.EndProcess(0);
    // A run cut short is never taken for a finished one: the window says so, with the count.
    if (!failure && report.StoppedEarly())
        m_widgets.ShowWarning(core::StoppedEarlyText(report.outcome));
}

bool TfrmMain::CloseAsked() {
    if (m_looking) {
        m_closeAfterLook = true;
        return false;
    }
    if (!m_running)
        return true;
    // The count the disk holds now, read while the run goes on; while the question is up, it
    // follows the run as the run's follower counts it.
    core::Outcome now = core::CheckOutcome(*m_system, m_runSettings);
    auto follow = [this, now]() mutable {
        if (now.checked && m_progress.complete > now.complete)
            now.complete = std::min<std::size_t>(m_progress.complete, now.tests);
        return core::StopDetail(now);
    };
    // No is the default, as in the run's console: an Enter goes on with the run.
    if (m_widgets.AskQuestion(cmd::kStopQuestion, core::StopDetail(now), platform::Answer::No,
                              follow) == platform::Answer::Yes &&
        m_running)
        m_system->StopRun();
    return false;
}

void TfrmMain::btnExitClick() {
    m_widgets.EndProcess(0);
}

void TfrmMain::edtInputChange() {
    // The output name is always the input name, so the input's change is the output's too:
    // at a keystroke, a long name is not copied whole.
    if (const auto change = m_widgets.LastChange(edtInput); change && m_outputMirrorsInput) {
        m_widgets.ReplaceRange(edtOutput, change->at, change->removed, change->inserted);
        return;
    }
    m_widgets.SetText(edtOutput, m_widgets.Text(edtInput));
    m_outputMirrorsInput = true;
}

core::CreateSettings TfrmMain::ReadCreateSettings() const {
    core::CreateSettings settings;
    settings.TestSeq = m_widgets.Text(edtTestSeq);
    settings.TmpInp = m_widgets.Text(edtTmpInp);
    settings.Input = m_widgets.Text(edtInput);
    settings.ExtInp = m_widgets.Text(edtExtInp);
    settings.TmpOut = m_widgets.Text(edtTmpOut);
    settings.Output = m_widgets.Text(edtOutput);
    settings.ExtOut = m_widgets.Text(edtExtOut);
    return settings;
}

void TfrmMain::LookAtTheFolder(const std::function<void()> &look) {
    // Off the window's thread, as a run is: a folder of 10^6 files takes a second or more, and
    // the window answers meanwhile. A close asked meanwhile ends the program once it is over.
    m_looking = true;
    m_widgets.ShowBusy(true);
    m_widgets.WhileRunning(look);
    m_widgets.ShowBusy(false);
    m_looking = false;
    if (m_closeAfterLook)
        m_widgets.EndProcess(0);
}

void TfrmMain::edtTestSeqFillFromFolder() {
    core::CreateSettings forms; // only the two name forms matter: the field may be long
    forms.TmpInp = m_widgets.Text(edtTmpInp);
    forms.TmpOut = m_widgets.Text(edtTmpOut);
    core::FolderFill fill;
    LookAtTheFolder([&] { fill = core::FillFromFolder(*m_system, forms); });
    if (!fill.list && fill.found) {
        // The forms the folder's tests follow, offered; the target names stay the user's.
        const core::FoundFill &found = *fill.found;
        if (m_widgets.AskQuestion(found.question, found.detail, platform::Answer::Yes) !=
            platform::Answer::Yes) {
            m_widgets.ShowWarning(fill.message);
            return;
        }
        m_widgets.ReplaceAsEdit(edtTmpInp, found.tmpInp);
        m_widgets.ReplaceAsEdit(edtTmpOut, found.tmpOut);
        m_widgets.ReplaceAsEdit(edtTestSeq, found.list);
        if (!found.note.empty())
            m_widgets.ShowWarning(found.note);
        return;
    }
    if (!fill.list) {
        m_widgets.ShowWarning(fill.message);
        return;
    }
    m_widgets.ReplaceAsEdit(edtTestSeq, *fill.list);
    // What was left out is said once the field holds the list, which Undo still takes back.
    if (!fill.note.empty())
        m_widgets.ShowWarning(fill.note);
}

// ---- Make and the digits-only fields ------------------------------------------------------

void TfrmMain::btnMakeSeqClick() {
    core::SequenceResult result = core::MakeSequenceWithin(
        m_widgets.Text(edtFrom), m_widgets.Text(edtTo), m_widgets.Checked(chkAddZero),
        m_widgets.TextLimit(edtTestSeq), m_prepareLargeBuffer);
    if (result.kind == core::SequenceResult::Kind::Made)
        m_widgets.SetText(edtTestSeq, std::move(result.text));
    else if (result.kind == core::SequenceResult::Kind::TooLarge)
        m_widgets.ShowWarning(TooLargeText(result.from, result.to, result.length));
}

void TfrmMain::FilterDigits(ControlId id) {
    // The field held digits only before this change, so only what it put in can be other.
    if (const auto change = m_widgets.LastChange(id)) {
        const std::string &inserted = change->inserted;
        std::string digits = core::DigitsOnly(inserted);
        if (digits == inserted)
            return;
        // Before the change everything was a digit, one byte and one UTF-16 unit each.
        const int caret = m_widgets.Caret(id);
        const int at = static_cast<int>(change->at);
        const int newCaret = caret <= at ? caret : at + CaretAfterDigitsOnly(inserted, caret - at);
        m_widgets.ReplaceRange(id, change->at, inserted.size(), digits);
        m_widgets.SetCaret(id, newCaret);
        return;
    }
    const std::string text = m_widgets.Text(id);
    std::string digits = core::DigitsOnly(text);
    // Assigning an equal text changes nothing, so only a text that lost characters is set,
    // and the caret stays after the digits the user had typed before it.
    if (digits == text)
        return;
    const int caret = CaretAfterDigitsOnly(text, m_widgets.Caret(id));
    m_widgets.SetText(id, std::move(digits));
    m_widgets.SetCaret(id, caret);
}

void TfrmMain::edtFromChange() {
    FilterDigits(edtFrom);
}
void TfrmMain::edtToChange() {
    FilterDigits(edtTo);
}

// ---- The hint area ------------------------------------------------------------------------

void TfrmMain::ShowFieldHint(const char *hint) {
    m_widgets.SetLines(memHint, core::SplitMarkedLines(hint)); // one assignment, all lines
}

void TfrmMain::ClearFieldHint() {
    ShowFieldHint("");
}

void TfrmMain::EnterField(ControlId id) {
    const HintSpec *hint = HintOf(id);
    if (hint->selectAll && m_widgets.HasText(id))
        m_widgets.SelectAll(id);
    ShowFieldHint(hint->hint);
}

void TfrmMain::edtTestSeqEnter() {
    EnterField(edtTestSeq);
}
void TfrmMain::edtTestSeqExit() {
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

namespace ui {

std::string ErrorText(const std::string &message) {
    std::string text = message;
    if (text.empty() || text.back() != '.')
        text += '.';
    return text + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the "
                  "program.";
}

std::string TooLargeText(std::int64_t from, std::int64_t to, std::uint64_t length) {
    return "The sequence from " + std::to_string(from) + " to " + std::to_string(to) +
           " would be " + std::to_string(length) + " characters long (" +
           Size(length * kLongEditBytesPerCharacter) +
           " in the field), more than this machine can hold in the Test Sequence field.\n"
           "The field keeps its text; choose a smaller range.";
}

int CaretAfterDigitsOnly(const std::string &text, int caret) {
    int units = 0, digits = 0;
    for (std::size_t i = 0; i < text.size() && units < caret;) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        if (byte >= '0' && byte <= '9')
            ++digits;
        units += length == 4 ? 2 : 1; // a character beyond the BMP is two UTF-16 units
        i += length;
    }
    return digits;
}

} // namespace ui
