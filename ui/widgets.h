// The widget operations the window's behaviour needs, which each toolkit binding provides.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/controls.h"
#include "ui/field/history.h"

namespace ui {

/// How often a question that follows what it says (AskQuestion's follow) asks anew.
inline constexpr int kFollowEveryMs = 500;

/// How a control gained or lost the keyboard focus.
enum class FocusCause {
    Move,       ///< from one control of the window to another
    Activation, ///< the whole window lost or regained the activation
    Popup,      ///< a popup of the control itself (a context menu) took or gave it back
};

/// The seam between the window's behaviour and a toolkit. Texts are UTF-8; caret positions
/// count UTF-16 code units, as both toolkits do.
class Widgets {
public:
    virtual ~Widgets() = default;

    /// The text of an edit.
    virtual std::string Text(ControlId id) const = 0;
    /// True when an edit holds any text; cheap also for a very long one.
    virtual bool HasText(ControlId id) const = 0;
    /// Replaces an edit's text; a text that differs raises the edit's change event at once.
    virtual void SetText(ControlId id, std::string text) = 0;
    virtual int Caret(ControlId id) const = 0;
    virtual void SetCaret(ControlId id, int position) = 0;
    /// Selects an edit's whole text as entering it does: the program's selection, not the
    /// user's, so the system's primary selection (X's middle-button text) stays as it was.
    virtual void SelectAll(ControlId id) = 0;
    virtual bool Checked(ControlId id) const = 0;
    /// Replaces all lines of the memo in one assignment.
    virtual void SetLines(ControlId id, const std::vector<std::string> &lines) = 0;
    /// The change that raised the edit's last change event, when the edit knows it (a long
    /// edit does), so a handler can look at what changed instead of at the whole text.
    virtual std::optional<TextChange> LastChange(ControlId id) const = 0;
    /// Replaces removed bytes at at with text, as a program does (the change event runs);
    /// the text is otherwise the same, so a long one is not copied.
    virtual void ReplaceRange(ControlId id, std::size_t at, std::size_t removed,
                              const std::string &text) = 0;
    /// Replaces the edit's whole text as the user's one edit, which Undo takes back.
    virtual void ReplaceAsEdit(ControlId id, const std::string &text) = 0;
    /// The longest text, in characters, that the edit can take on this machine.
    virtual std::uint64_t TextLimit(ControlId id) const = 0;

    /// A modal question with Yes and No (Escape and a close are No), its explanation under it,
    /// and preferred the default button. With follow, the explanation follows what it says
    /// while the question is up: every kFollowEveryMs it becomes what follow gives (on the
    /// window's thread; follow must be quick).
    virtual platform::Answer AskQuestion(const std::string &text, const std::string &explanation,
                                         platform::Answer preferred,
                                         const std::function<std::string()> &follow = {}) = 0;
    /// The error box with OK and Cancel; true when the answer is Cancel.
    virtual bool ShowErrorAndAskCancel(const std::string &text) = 0;
    /// A warning with OK.
    virtual void ShowWarning(const std::string &text) = 0;
    /// Ends the process at once, without any close event.
    virtual void EndProcess(int code) = 0;
    /// A run starts (true) or has ended (false): the busy pointer shows over the window from
    /// the start to the end.
    virtual void ShowBusy(bool busy) = 0;
    /// Runs work to its end on a thread of its own while the window goes on answering the
    /// system: it repaints, answers the window manager and handles a close (which goes to the
    /// form's CloseAsked); the user's input waits until work is over. Returns when it is.
    virtual void WhileRunning(const std::function<void()> &work) = 0;
};

} // namespace ui
