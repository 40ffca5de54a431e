// The main window's behaviour: Create, Make, Exit, the mirrored output name and the field
// hints, written once over the widget seam that each toolkit binding provides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/outcome.h"
#include "core/scripts.h"
#include "core/sequence.h"
#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/widgets.h"

namespace ui {

/// What the window takes from the running system. The program's start makes it; tests hand in
/// a platform of their own.
struct System {
    template <class Implementation>
    System(std::unique_ptr<Implementation> platform, std::uint64_t physicalMemory = 0,
           core::BufferAdvice prepareLargeBuffer = nullptr)
        : platform(std::move(platform)), physicalMemory(physicalMemory),
          prepareLargeBuffer(prepareLargeBuffer) {}

    std::unique_ptr<platform::Platform> platform; // carries out Create runs
    std::uint64_t physicalMemory;                 // in bytes; 0 when it is not known
    core::BufferAdvice prepareLargeBuffer;        // advice for Make's buffer, or null
};

} // namespace ui

/// The program's one window: its handlers, named after the control and the event.
class TfrmMain {
public:
    /// widgets are the toolkit's controls; system's platform carries out Create runs and asks
    /// its question through the widgets.
    TfrmMain(ui::Widgets &widgets, ui::System system);
    ~TfrmMain();

    // Events from the binding, routed to the handlers below.
    void Clicked(ui::ControlId id);
    void Changed(ui::ControlId id);
    /// The user chose Fill from Folder in the menu of a field that offers it.
    void FillFromFolderChosen(ui::ControlId id);
    /// Gives true when the control's enter handler ran.
    bool FocusIn(ui::ControlId id, ui::FocusCause cause);
    void FocusOut(ui::ControlId id, ui::FocusCause cause);
    /// A click into a control: true when the click brought the control's entry (no key or
    /// click came between them) and the control selects its text on entry, so the binding
    /// selects it again once the click has placed the caret.
    bool ClickEntered(ui::ControlId id);
    /// A key or a click reached the window: an entry before it is no longer the click's.
    void InputArrived() { m_freshEntry = ui::kControlCount; }
    /// The window is asked to close (its title bar's button, Alt+F4, the window manager):
    /// true when it may. During a run the user is asked whether to stop it, and the window
    /// stays either way.
    bool CloseAsked();
    /// True while a Create's run goes on.
    bool Running() const { return m_running; }

    // Create, the mirrored output name and Exit.
    void btnCreateClick();
    void btnExitClick();
    void edtInputChange();
    core::CreateSettings ReadCreateSettings() const;
    /// The longest text a long field takes on this machine.
    std::uint64_t LongFieldLimit() const;

    /// The Test Sequence's menu entry Fill from Folder: the indices that the files of the
    /// folder following Temp Input's form give, or a warning that none does.
    void edtTestSeqFillFromFolder();

    // Make and the digits-only index fields.
    void btnMakeSeqClick();
    void edtFromChange();
    void edtToChange();

    // The hint area.
    void ShowFieldHint(const char *hint);
    void ClearFieldHint();

    void edtTestSeqEnter();
    void edtTestSeqExit();
    void edtFromEnter();
    void edtFromExit();
    void edtToEnter();
    void edtToExit();
    void chkAddZeroEnter();
    void chkAddZeroExit();
    void btnMakeSeqEnter();
    void btnMakeSeqExit();
    void edtTmpInpEnter();
    void edtTmpInpExit();
    void edtInputEnter();
    void edtInputExit();
    void edtExtInpEnter();
    void edtExtInpExit();
    void edtTmpOutEnter();
    void edtTmpOutExit();
    void edtExtOutEnter();
    void edtExtOutExit();
    void btnCreateEnter();
    void btnCreateExit();
    void btnExitEnter();
    void btnExitExit();

private:
    class WindowPlatform;
    /// Runs a look at the folder off the window's thread, with the busy pointer.
    void LookAtTheFolder(const std::function<void()> &look);
    void EnterField(ui::ControlId id);
    void FilterDigits(ui::ControlId id);
    ui::ControlId m_freshEntry = ui::kControlCount; // entered, and no input since
    bool m_outputMirrorsInput = false; // Output held Input's text before its last change

    ui::Widgets &m_widgets;
    std::unique_ptr<platform::Platform> m_system;
    std::uint64_t m_physicalMemory;
    core::BufferAdvice m_prepareLargeBuffer;
    ui::ControlId m_entered = ui::kControlCount;
    bool m_running = false;
    bool m_looking = false;             // a look at the folder goes on
    bool m_closeAfterLook = false;      // the window was asked to close meanwhile
    core::CreateSettings m_runSettings; // the running Create's
    core::RunProgress m_progress;       // its tests made whole so far
};

/// The one instance, made at start.
extern TfrmMain *frmMain;

namespace ui {

/// The error box's text: the message with a full stop, an empty line, then the two choices.
std::string ErrorText(const std::string &message);

/// The warning for a range whose text the Test Sequence field cannot hold.
std::string TooLargeText(std::int64_t from, std::int64_t to, std::uint64_t length);

/// The caret in the filtered text of a digits-only field: the digits that stood before it.
int CaretAfterDigitsOnly(const std::string &text, int caret);

} // namespace ui
