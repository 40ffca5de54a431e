// The window's behaviour on a fake widget set: the handlers, the focus rules and Make, with
// no toolkit at all.
#include <array>
#include <gtest/gtest.h>

#include "core/text.h"
#include "tests/support/recording_platform.h"
#include "ui/Velmora_Unit.h"

using namespace ui;
using testing_support::RecordingPlatform;

namespace {

struct Ended {
    int code;
};

// Widgets that keep texts in memory and log what the handlers do to them.
class FakeWidgets : public Widgets {
public:
    FakeWidgets() {
        for (const ControlSpec &spec : Controls()) {
            texts[spec.id] = spec.text;
            carets[spec.id] = static_cast<int>(texts[spec.id].size());
            checked[spec.id] = spec.checked;
        }
    }

    TfrmMain *form = nullptr;
    std::array<std::string, kControlCount> texts;
    std::array<int, kControlCount> carets{};
    std::array<bool, kControlCount> checked{};
    std::vector<std::string> memo{"(never set)"};
    std::vector<std::string> log;
    platform::Answer answer = platform::Answer::Yes;
    bool cancelError = false;
    std::uint64_t limit = 1000000;
    bool knowsChanges = false; // as a long edit, which reports each change
    std::array<TextChange, kControlCount> changes;

    std::string Text(ControlId id) const override { return texts[id]; }
    bool HasText(ControlId id) const override { return !texts[id].empty(); }
    void SetText(ControlId id, std::string text) override {
        if (text == texts[id])
            return;
        changes[id] = TextChange{0, texts[id].size(), text};
        texts[id] = std::move(text);
        carets[id] = static_cast<int>(texts[id].size()); // a set text puts the caret at its end
        form->Changed(id);
    }
    // The user types or pastes text at the caret, as a long edit reports it.
    void Type(ControlId id, const std::string &text) {
        const auto at = static_cast<std::size_t>(carets[id]);
        texts[id].insert(at, text);
        carets[id] += static_cast<int>(text.size());
        changes[id] = TextChange{at, 0, text};
        form->Changed(id);
    }
    std::optional<TextChange> LastChange(ControlId id) const override {
        if (!knowsChanges)
            return std::nullopt;
        return changes[id];
    }
    void ReplaceRange(ControlId id, std::size_t at, std::size_t removed,
                      const std::string &text) override {
        log.push_back(std::string("replace ") + Control(id).name + " " + std::to_string(at) + " " +
                      std::to_string(removed) + " " + text);
        std::string whole = texts[id];
        whole.replace(at, removed, text);
        if (whole == texts[id])
            return;
        texts[id] = std::move(whole);
        changes[id] = TextChange{at, removed, text};
        form->Changed(id);
    }
    int Caret(ControlId id) const override { return carets[id]; }
    void SetCaret(ControlId id, int position) override { carets[id] = position; }
    void SelectAll(ControlId id) override {
        log.push_back(std::string("select ") + Control(id).name);
    }
    bool Checked(ControlId id) const override { return checked[id]; }
    void SetLines(ControlId, const std::vector<std::string> &lines) override { memo = lines; }
    std::uint64_t TextLimit(ControlId) const override { return limit; }
    void ReplaceAsEdit(ControlId id, const std::string &text) override {
        log.push_back(std::string("edit ") + Control(id).name + " " + text);
        SetText(id, text);
    }
    platform::Answer AskQuestion(const std::string &text, const std::string &why,
                                 platform::Answer preferred,
                                 const std::function<std::string()> &follow) override {
        log.push_back("ask " + text + " / memo " + (memo.empty() ? "" : memo[0]));
        explanation = why;
        preferredAnswer = preferred;
        following = follow;
        if (whileAsked)
            whileAsked();
        return answer;
    }
    std::function<std::string()> following;                      // the last question's follow
    std::function<void()> whileAsked;                            // runs while a question is up
    std::string explanation;                                     // of the last question
    platform::Answer preferredAnswer = platform::Answer::Cancel; // its default button
    bool ShowErrorAndAskCancel(const std::string &text) override {
        log.push_back("error " + text);
        return cancelError;
    }
    void ShowWarning(const std::string &text) override { log.push_back("warning " + text); }
    void EndProcess(int code) override { throw Ended{code}; }
    void ShowBusy(bool busy) override { log.push_back(busy ? "busy" : "idle"); }
    // What the user does while the run goes on: done before the run's work here.
    std::function<void()> duringRun;
    void WhileRunning(const std::function<void()> &work) override {
        log.push_back("running");
        if (duringRun)
            duringRun();
        work();
    }
};

class FormTest : public testing::Test {
protected:
    FormTest() {
        auto recording = std::make_unique<RecordingPlatform>();
        system = recording.get();
        form = std::make_unique<TfrmMain>(widgets, std::move(recording));
        widgets.form = form.get();
    }
    FakeWidgets widgets;
    RecordingPlatform *system;
    std::unique_ptr<TfrmMain> form;
};

TEST_F(FormTest, EachControlShowsItsHintAndSelectsOnlyAnEdit) {
    for (const HintSpec &hint : Hints()) {
        SCOPED_TRACE(Control(hint.id).name);
        widgets.log.clear();
        form->FocusIn(hint.id, FocusCause::Move);
        EXPECT_EQ(widgets.memo, core::SplitMarkedLines(hint.hint));
        EXPECT_EQ(widgets.log.size(), hint.selectAll ? 1u : 0u);
        form->FocusOut(hint.id, FocusCause::Move);
        EXPECT_TRUE(widgets.memo.empty());
    }
}

TEST_F(FormTest, EveryExitHandlerAloneEmptiesTheMemo) {
    void (TfrmMain::*exits[])() = {
        &TfrmMain::edtTestSeqExit, &TfrmMain::edtFromExit,    &TfrmMain::edtToExit,
        &TfrmMain::chkAddZeroExit, &TfrmMain::btnMakeSeqExit, &TfrmMain::edtTmpInpExit,
        &TfrmMain::edtInputExit,   &TfrmMain::edtExtInpExit,  &TfrmMain::edtTmpOutExit,
        &TfrmMain::edtExtOutExit,  &TfrmMain::btnCreateExit,  &TfrmMain::btnExitExit};
    for (auto exit : exits) {
        form->edtTestSeqEnter();
        ASSERT_EQ(widgets.memo.size(), 4u);
        (form.get()->*exit)();
        EXPECT_TRUE(widgets.memo.empty());
    }
}

TEST_F(FormTest, TheThreeFocusRules) {
    struct Event {
        bool in;
        ControlId id;
        FocusCause cause;
    };
    struct Case {
        const char *name;
        std::vector<Event> events;
        std::vector<std::string> memo;
        std::vector<std::string> log;
    } cases[] = {
        {"a move empties the memo, then fills it",
         {{true, edtTmpInp, FocusCause::Move},
          {false, edtTmpInp, FocusCause::Move},
          {true, btnExit, FocusCause::Move}},
         {"Click to exit this tool!"},
         {"select edtTmpInp"}},
        {"a toolkit that reports the new control first still runs the old exit first",
         {{true, edtFrom, FocusCause::Move}, {true, edtTo, FocusCause::Move}},
         {"Last index of the sequence."},
         {"select edtFrom", "select edtTo"}},
        {"deactivation runs no exit; reactivation enters again",
         {{true, edtTmpOut, FocusCause::Move},
          {false, edtTmpOut, FocusCause::Activation},
          {true, edtTmpOut, FocusCause::Activation}},
         {"The output file name form.", "# symbol will be replaced by the indices.",
          "Ex: test.ou#"},
         {"select edtTmpOut", "select edtTmpOut"}},
        {"the control's own popup is no exit and no entry",
         {{true, edtInput, FocusCause::Move},
          {false, edtInput, FocusCause::Popup},
          {true, edtInput, FocusCause::Popup}},
         {"The input file name (without extension).",
          "(The output file name will be assigned automatically)."},
         {"select edtInput"}},
        {"the disabled controls have no handlers",
         {{true, btnExit, FocusCause::Move},
          {true, edtOutput, FocusCause::Move},
          {true, memHint, FocusCause::Move},
          {false, memHint, FocusCause::Move}},
         {"Click to exit this tool!"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWidgets fresh;
        TfrmMain window(fresh, std::make_unique<RecordingPlatform>());
        fresh.form = &window;
        for (const Event &e : c.events)
            e.in ? (void)window.FocusIn(e.id, e.cause) : window.FocusOut(e.id, e.cause);
        EXPECT_EQ(fresh.memo, c.memo);
        EXPECT_EQ(fresh.log, c.log);
    }
}

TEST_F(FormTest, AnEmptyEditIsNotSelected) {
    widgets.texts[edtExtInp].clear();
    form->FocusIn(edtExtInp, FocusCause::Move);
    EXPECT_TRUE(widgets.log.empty());
    EXPECT_EQ(widgets.memo, std::vector<std::string>{"The input file extension."});
}

TEST_F(FormTest, OnlyYesRunsCreateWithTheFieldTextsAndTheQuestionKeepsTheHint) {
    for (auto answer : {platform::Answer::No, platform::Answer::Cancel}) {
        widgets.answer = answer;
        form->Clicked(btnCreate);
        EXPECT_TRUE(system->calls.empty());
    }
    form->FocusIn(btnCreate, FocusCause::Move);
    widgets.answer = platform::Answer::Yes;
    system->environment["COMSPEC"] = "/x/velmora-cmd";
    widgets.texts[edtTestSeq] = "1,1a";
    widgets.texts[edtExtInp] = "";
    widgets.SetText(edtInput, "data");
    form->Clicked(btnCreate);
    // The window is busy from the closed question to the end of the run, which goes on
    // while the window answers.
    ASSERT_GE(widgets.log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(widgets.log.end() - 4, widgets.log.end()),
              (std::vector<std::string>{"ask Do Create? / memo Click to create the Test folders.",
                                        "busy", "running", "idle"}));
    const core::CreateSettings expected{"1,1a", "test.in#", "data", "", "test.ou#", "data", "out"};
    EXPECT_EQ(system->files["cr.bat"], core::BuildDriverScript(expected));
    EXPECT_EQ(system->calls.size(), 11u); // writes, run, outcome, two deletes with pauses, end
}

// The question explains what the Create will make of the folder; a Create whose copies would
// be named alike is refused with a warning that says what to change, before anything is asked
// or written.
TEST_F(FormTest, TheQuestionExplainsAndACreateThatWouldLoseDataIsRefused) {
    widgets.answer = platform::Answer::No;
    form->Clicked(btnCreate);
    EXPECT_EQ(
        widgets.explanation.rfind("Folder: /home/user/tests\n10 tests: Test01 ... Test10.", 0), 0u)
        << widgets.explanation;
    widgets.log.clear();
    widgets.SetText(edtInput, "input");
    widgets.texts[edtExtInp] = "txt";
    widgets.texts[edtExtOut] = "TXT";
    widgets.answer = platform::Answer::Yes;
    form->Clicked(btnCreate);
    ASSERT_EQ(widgets.log.size(), 4u); // the look at the folder goes on off the window's thread
    EXPECT_EQ(widgets.log[3],
              "warning Both copies of each test would be named input.txt: in every Test folder "
              "the output copy would overwrite the input copy.\nGive the output copy another "
              "extension, or the input copy another name or extension.");
    EXPECT_TRUE(system->calls.empty());
}

// Fill from Folder looks at the folder off the window's thread, with the busy pointer, and puts
// the indices the folder's files give into the Test Sequence as one edit; with none, a warning
// names the form; a close asked meanwhile ends the program once the look is over.
TEST_F(FormTest, FillFromFolderPutsTheIndicesOrWarns) {
    for (const char *name : {"test.in2", "test.in10", "test.in1", "test.ou1"})
        system->disk[name] = {platform::FileState::Kind::File, 1, 1};
    form->edtTestSeqFillFromFolder();
    EXPECT_EQ(widgets.log,
              (std::vector<std::string>{"busy", "running", "idle", "edit edtTestSeq 1,2,10"}));
    widgets.log.clear();
    widgets.texts[edtTmpInp] = "in#.txt";
    form->edtTestSeqFillFromFolder();
    ASSERT_EQ(widgets.log.size(), 4u);
    EXPECT_EQ(widgets.log[3].rfind("warning No file in the folder follows the Temp Input form "
                                   "in#.txt.",
                                   0),
              0u)
        << widgets.log[3];
    EXPECT_TRUE(system->calls.empty());
    widgets.duringRun = [&] { EXPECT_FALSE(form->CloseAsked()); };
    EXPECT_THROW(form->edtTestSeqFillFromFolder(), Ended);
}

// Where Temp Input's form names no file, the forms the folder's tests follow are asked about:
// Yes puts both forms and the list into their fields, each as an edit, and leaves the copies'
// names; No leaves every field and names the forms found.
TEST_F(FormTest, FillFromFolderOffersTheFormsItFinds) {
    for (const char *name : {"1.in", "1.ans", "2.in", "2.ans"})
        system->disk[name] = {platform::FileState::Kind::File, 1, 1};
    widgets.texts[edtInput] = "data";
    widgets.answer = platform::Answer::Yes;
    form->edtTestSeqFillFromFolder();
    EXPECT_EQ(widgets.log,
              (std::vector<std::string>{
                  "busy", "running", "idle", "ask Use the forms #.in and #.ans? / memo (never set)",
                  "edit edtTmpInp #.in", "edit edtTmpOut #.ans", "edit edtTestSeq 1,2"}));
    EXPECT_EQ(widgets.explanation, "2 tests: 1 ... 2.");
    EXPECT_EQ(widgets.texts[edtInput], "data");
    widgets.log.clear();
    widgets.texts[edtTmpInp] = "test.in#";
    widgets.answer = platform::Answer::No;
    form->edtTestSeqFillFromFolder();
    ASSERT_EQ(widgets.log.size(), 5u);
    EXPECT_EQ(widgets.log[4], "warning No file in the folder follows the Temp Input form "
                              "test.in#.\nThe folder's files follow these forms: #.in (2 files), "
                              "#.ans (2 files).\nType the form of the input files into Temp "
                              "Input, with # for the index.");
    EXPECT_EQ(widgets.texts[edtTmpInp], "test.in#");
}

// A run that ended before the end of its scripts gets the one warning, once its clean-up is
// over, with the count; a run that reached its end gets none.
TEST_F(FormTest, ARunStoppedEarlyWarnsWithTheCountAndAFinishedOneDoesNot) {
    widgets.answer = platform::Answer::Yes;
    system->environment["COMSPEC"] = "/x/velmora-cmd";
    for (const char *item : {"01", "02"}) {
        const platform::FileState in{platform::FileState::Kind::File, 3, 7};
        system->disk[std::string("test.in") + item] = in;
        system->disk[std::string("test.ou") + item] = in;
        system->disk[std::string("Test") + item] = {platform::FileState::Kind::Folder, 0, 0};
        system->disk[std::string("Test") + item + "\\test.in"] = in;
        system->disk[std::string("Test") + item + "\\test.out"] = in;
    }
    form->Clicked(btnCreate);
    for (const std::string &entry : widgets.log)
        EXPECT_FALSE(entry.starts_with("warning")) << entry;
    system->runEnd = platform::RunEnd::ConsoleClosed;
    widgets.log.clear();
    form->Clicked(btnCreate);
    ASSERT_FALSE(widgets.log.empty());
    EXPECT_EQ(widgets.log.back(),
              "warning The run was stopped before its end: 2 of 10 tests are complete.");
    EXPECT_EQ(system->calls.back(), "end run"); // after the deletes
}

TEST(PlaceOnScreen, TheWindowsOwnPlaceUnlessTheFrameWouldLeaveTheScreen) {
    struct Case {
        const char *name;
        Placement available, expected; // the frame is 491 x 385 at 333, 222
    } cases[] = {
        {"fits", {0, 0, 1280, 1024}, {333, 222, 491, 385}},
        {"a small screen", {0, 0, 800, 600}, {309, 215, 491, 385}},
        {"a panel at the top", {0, 300, 1280, 724}, {333, 300, 491, 385}},
        {"a second screen to the left", {-1024, 0, 1024, 768}, {-491, 222, 491, 385}},
        {"smaller than the frame", {10, 20, 400, 300}, {10, 20, 491, 385}},
        {"exactly the frame", {333, 222, 491, 385}, {333, 222, 491, 385}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placed = PlaceOnScreen({333, 222, 491, 385}, c.available);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.width, c.expected.width);
        EXPECT_EQ(placed.height, c.expected.height);
    }
}

// A close of the window during a run asks whether to stop it, with the count the disk holds;
// Yes stops the run and No lets it go on, and the window stays either way. Without a run the
// window closes.
TEST_F(FormTest, ACloseDuringARunAsksWhetherToStopIt) {
    EXPECT_TRUE(form->CloseAsked());
    system->environment["COMSPEC"] = "/x/velmora-cmd";
    widgets.texts[edtTestSeq] = "01,02,03";
    system->disk["test.in01"] = {platform::FileState::Kind::File, 3, 7};
    system->disk["test.ou01"] = {platform::FileState::Kind::File, 4, 7};
    system->disk["Test01"] = {platform::FileState::Kind::Folder};
    system->disk["Test01\\test.in"] = {platform::FileState::Kind::File, 3, 7};
    system->disk["Test01\\test.out"] = {platform::FileState::Kind::File, 4, 7};
    for (const auto answer : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(answer == platform::Answer::Yes ? "Yes" : "No");
        bool closes = true;
        widgets.duringRun = [&] {
            if (!form->Running())
                return; // the look at the folder before the question
            EXPECT_EQ(widgets.preferredAnswer, platform::Answer::Yes); // "Do Create?"
            widgets.answer = answer;
            closes = form->CloseAsked();
            EXPECT_EQ(widgets.preferredAnswer, platform::Answer::No); // an Enter goes on
            // While it is up, the question's count follows the run.
            ASSERT_TRUE(widgets.following);
            EXPECT_EQ(widgets.following(), "1 of 3 tests are done so far.");
            widgets.answer = platform::Answer::Yes;
        };
        const int stops = system->stopsAsked;
        form->btnCreateClick();
        EXPECT_FALSE(closes);
        EXPECT_EQ(system->stopsAsked - stops, answer == platform::Answer::Yes ? 1 : 0);
        EXPECT_NE(std::find_if(widgets.log.begin(), widgets.log.end(),
                               [](const std::string &line) {
                                   return line.starts_with("ask Stop the run? /");
                               }),
                  widgets.log.end());
        EXPECT_EQ(widgets.explanation, "1 of 3 tests are done so far.");
        EXPECT_FALSE(form->Running());
    }
    EXPECT_TRUE(form->CloseAsked());
}

TEST_F(FormTest, AWriteFailureShowsTheErrorBoxWhoseCancelEndsWithCodeZero) {
    system->failWrite = "cr.bat";
    system->failText = "No space left on device";
    form->btnCreateClick();
    EXPECT_EQ(
        widgets.log.back(),
        "error cr.bat cannot be written: No space left on device.\n\nPress OK to ignore and risk "
        "data corruption.\nPress Cancel to kill the program.");
    // The busy pointer is gone before the box asks.
    ASSERT_GE(widgets.log.size(), 4u);
    EXPECT_EQ(widgets.log[widgets.log.size() - 4], "busy");
    EXPECT_EQ(widgets.log[widgets.log.size() - 2], "idle");
    widgets.cancelError = true;
    try {
        form->btnCreateClick();
        FAIL() << "Cancel did not end the process";
    } catch (const Ended &ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_EQ(ErrorText("Access is denied."),
              "Access is denied.\n\nPress OK to ignore and risk "
              "data corruption.\nPress Cancel to kill the program.");
}

TEST_F(FormTest, ExitEndsTheProcessWithCodeZeroAndAsksNothing) {
    form->FocusIn(btnExit, FocusCause::Move);
    try {
        form->Clicked(btnExit);
        FAIL() << "Exit returned";
    } catch (const Ended &ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_TRUE(widgets.log.empty());
}

TEST_F(FormTest, TheOutputNameFollowsTheInputName) {
    for (const char *typed : {"d", "da", "", "set by the program"}) {
        widgets.SetText(edtInput, typed);
        EXPECT_EQ(widgets.texts[edtOutput], typed);
    }
}

// The wiring of Make: both fields and the box are read, an empty field is read as the
// sequence's rules read it, and a range Make refuses leaves the field as it was. The rules
// themselves are the sequence's own suite's.
TEST_F(FormTest, MakeFillsTheSequenceOrLeavesIt) {
    struct Case {
        const char *from, *to;
        bool addZero;
        const char *expected;
    } cases[] = {
        {"1", "10", true, "01,02,03,04,05,06,07,08,09,10"},
        {"1", "10", false, "1,2,3,4,5,6,7,8,9,10"},
        {"", "3", true, "0,1,2,3"},
        {"10", "2", true, "unchanged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        widgets.texts[edtTestSeq] = "unchanged";
        widgets.texts[edtFrom] = c.from;
        widgets.texts[edtTo] = c.to;
        widgets.checked[chkAddZero] = c.addZero;
        form->Clicked(btnMakeSeq);
        EXPECT_EQ(widgets.texts[edtTestSeq], c.expected);
        EXPECT_TRUE(widgets.log.empty());
    }
}

TEST_F(FormTest, ARangeLongerThanTheFieldHoldsWarnsAndKeepsTheText) {
    widgets.limit = 1000;
    widgets.texts[edtFrom] = "1";
    widgets.texts[edtTo] = "1000";
    form->btnMakeSeqClick();
    EXPECT_EQ(widgets.texts[edtTestSeq], "01,02,03,04,05,06,07,08,09,10");
    ASSERT_EQ(widgets.log.size(), 1u);
    EXPECT_NE(widgets.log[0].find("from 1 to 1000 would be 4999 characters"), std::string::npos);
}

TEST_F(FormTest, TheIndexFieldsKeepDigitsAndTheCaretWhereTheUserTyped) {
    struct Case {
        const char *typed; // the field's text after a keystroke or a paste
        int caret;         // where the caret stood then (UTF-16 units)
        const char *text;
        int caretAfter;
    } cases[] = {
        {"13x2", 3, "132", 2},   // a letter typed after "13" is removed, the caret stays
        {"1a2", 3, "12", 2},     // pasted at the end
        {"x", 1, "", 0},         // a letter typed alone
        {"a1b2c3", 0, "123", 0}, // the caret at the start
        {"\xD9\xA3"
         "12",
         1, "12", 0}, // an Arabic-Indic digit is no digit
        {"\xF0\x9F\x98\x80"
         "7",
         2, "7", 0}, // a character of two UTF-16 units
    };
    for (ControlId id : {edtFrom, edtTo}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            widgets.texts[id] = c.typed;
            widgets.carets[id] = c.caret;
            form->Changed(id);
            EXPECT_EQ(widgets.texts[id], c.text);
            EXPECT_EQ(widgets.carets[id], c.caretAfter);
        }
        // Only digits typed: nothing is assigned, so the caret is not moved.
        widgets.texts[id] = "35";
        widgets.carets[id] = 1;
        form->Changed(id);
        EXPECT_EQ(widgets.carets[id], 1);
    }
}

} // namespace

namespace {

// With edits that report each change, as the long edit does, the handlers look at what
// changed only: a keystroke in a field of millions of characters copies none of them.
TEST_F(FormTest, HandlersLookAtTheChangeAloneWhenTheEditReportsIt) {
    widgets.knowsChanges = true;
    widgets.texts[edtFrom] = "12";
    widgets.carets[edtFrom] = 1;
    widgets.Type(edtFrom, "a\xD9\xA3"
                          "3"); // a letter, an Arabic-Indic three, a three
    EXPECT_EQ(widgets.texts[edtFrom], "132");
    EXPECT_EQ(widgets.carets[edtFrom], 2); // after the digit typed
    EXPECT_EQ(widgets.log.back(), "replace edtFrom 1 4 3");
    widgets.log.clear();
    widgets.Type(edtFrom, "45");
    EXPECT_EQ(widgets.texts[edtFrom], "13452");
    EXPECT_TRUE(widgets.log.empty()); // digits alone change nothing

    widgets.Type(edtInput, "1"); // the first change copies the name whole
    EXPECT_EQ(widgets.texts[edtOutput], "test1");
    widgets.carets[edtInput] = 0;
    widgets.Type(edtInput, "my ");
    EXPECT_EQ(widgets.log.back(), "replace edtOutput 0 0 my ");
    EXPECT_EQ(widgets.texts[edtOutput], "my test1");
    widgets.SetText(edtInput, "data"); // a whole new text is a change of all of it
    EXPECT_EQ(widgets.texts[edtOutput], "data");
}

} // namespace

namespace {

// Whether a click selects the whole text is decided here, from the entry: only the click
// that brought the entry does.
TEST_F(FormTest, OnlyTheClickThatEntersAFieldSelectsItsText) {
    form->FocusIn(edtTmpInp, FocusCause::Move); // the click's own focus
    EXPECT_TRUE(form->ClickEntered(edtTmpInp));
    EXPECT_FALSE(form->ClickEntered(edtTmpInp)); // a second click places the caret
    form->FocusIn(edtInput, FocusCause::Move);   // by Tab: its key comes after the focus
    form->InputArrived();
    EXPECT_FALSE(form->ClickEntered(edtInput));
    form->FocusIn(edtTmpOut, FocusCause::Activation); // a click that activates the window
    EXPECT_TRUE(form->ClickEntered(edtTmpOut));
    form->FocusIn(chkAddZero, FocusCause::Move);
    EXPECT_FALSE(form->ClickEntered(chkAddZero)); // no text to select
    widgets.texts[edtExtOut].clear();
    form->FocusIn(edtExtOut, FocusCause::Move);
    EXPECT_FALSE(form->ClickEntered(edtExtOut)); // an empty edit is not selected
    form->FocusIn(edtExtInp, FocusCause::Move);
    form->FocusOut(edtExtInp, FocusCause::Popup);
    form->FocusIn(edtExtInp, FocusCause::Popup); // back from its menu: no entry
    form->InputArrived();
    EXPECT_FALSE(form->ClickEntered(edtExtInp));
}

} // namespace
