// The shortcut-creation dialog run as its creator runs it: in a task of its
// own, PrepareShortcuts then CreateShortcuts, while the test plays the
// user's buttons and answers the boxes. Shortcut files and program
// descriptions come from stand-ins; the target folders are real host
// folders, so EnsureDirectory and the existing-file checks see real entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/config/file_types.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "tests/windows/window_picture.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/control.h"
#include "ui/drawing/display_record.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "windows/shortcuts/shell_link_services.h"
#include "windows/shortcuts/shortcut_list_dialog.h"

namespace {

// ShortcutDialogTest runs the dialog in a task of its own while the test body acts as the user.
// Start creates a DialogRun and the task, Press hands a button event to the dialog and then lets
// the tasks settle, and BoxShowing finds the message box that came up. The link functions the
// dialog calls are replaced by ones that record into g_Calls and answer from global lists. SetUp
// clears those globals, so a test fills them after it and before the step that uses them. TearDown
// brings open runs to an end before it frees them.
const char kTitle[] = "Make shortcuts";
// These numbers are passed to GetText, so the expected wording comes from the same table as the
// dialog's own and the tests hold no copy of it.
constexpr int kTextCreate = 370;
constexpr int kTextPause = 236;
constexpr int kTextContinue = 245;
constexpr int kTextFolderUnusable = 624;
constexpr int kTextCancelQuestion = 626;
constexpr int kTextCreateFailed = 628;
constexpr int kTextReplace = 633;
constexpr int kTextLinksTo = 271;
constexpr int kTextDirectoryNamed = 631;
constexpr int kTextInvalidName = 634;
constexpr int kTextFileInTheWay = 773;
// Message box buttons as events: the first button, and the last (which
// the close box also chooses).
constexpr int32_t kFirstBoxButton = 1;
constexpr int32_t kLastBoxButton = 0;
// Both bits lie in g_NumericSettings[0]; SetProgressBits replaces these two and keeps the others.
constexpr int32_t kStartAtOnceBit = 1 << 2;
constexpr int32_t kMinimiseProgressBit = 1 << 3;

struct LinkCall {
    std::string target, link, description, arguments;
    // The show state at the moment of the call, or -1 when no dialog was running. It lets a test
    // check afterwards that a link was made while the dialog was still minimised.
    int32_t dialogShowState;
};
std::vector<LinkCall> g_Calls;
// What the next calls answer; true once the list is used up.
std::vector<bool> g_LinkAnswers;
// Maps a link's full path to the target it resolves to. A path not listed resolves to itself, as a
// file that is no shortcut.
std::map<std::string, std::string> g_LinkTargets;
// Events the stand-in plays to the dialog while the first link is made,
// as a click arriving during the run does.
std::vector<int32_t> g_EventsDuringFirstLink;
// Set by RunDialog only while PrepareShortcuts and CreateShortcuts run, so that RecordLink can
// reach the dialog. It holds one dialog, so the runs of a test follow one another.
WindowBase* g_RunningDialog = nullptr;

// Records the call before it answers, so failed attempts count in g_Calls too. No file is written,
// so several entries may propose the same link name without a replace question.
bool RecordLink(const RcString& target, const RcString& link, const RcString& description,
                const RcString& arguments) {
    g_Calls.push_back({Str(target), Str(link), Str(description), Str(arguments),
                       g_RunningDialog ? g_RunningDialog->GetShowState() : -1});
    // The size is 1 only for the first call since g_Calls was last cleared; a second run in the
    // same test must clear the list to have its events played. They go straight into OnEvent, so
    // the dialog has them before the first link's answer returns.
    if (g_Calls.size() == 1 && g_RunningDialog) {
        for (int32_t id : g_EventsDuringFirstLink) g_RunningDialog->OnEvent(ControlEvent{0, 0, id, 0});
    }
    if (g_LinkAnswers.empty()) return true;
    const bool answer = g_LinkAnswers.front();
    // Answers are used up from the front: {false, true, false} fails the first call, passes the
    // second, fails the third, and later calls succeed.
    g_LinkAnswers.erase(g_LinkAnswers.begin());
    return answer;
}

RcString ResolveLink(const RcString& path) {
    RcString target;
    const auto found = g_LinkTargets.find(Str(path));
    if (found == g_LinkTargets.end()) {
        target.InitCopy(path);
    } else {
        target.InitCStr(found->second.c_str());
    }
    return target;
}

// The description becomes the proposed link name. TOOL.EXE yields characters a file name may not
// hold, DEVICE.EXE yields a device name, and all others share one valid name. The comparison is
// exact, so tests write these names in capitals.
RcString DescribeProgram(const RcString& path) {
    const std::string name = Str(AutoString(GetNamePart(path)));
    RcString description;
    description.InitCStr(name == "TOOL.EXE" ? "Tool: Main?" : name == "DEVICE.EXE" ? "CON" : "Plain program");
    return description;
}

// One run of the dialog as the folder tree window's OK work runs it.
struct DialogRun {
    std::vector<std::string> entries;
    std::string folder;
    std::string arguments;
    int32_t allWithoutAsking = 0;
    // Written by the task as soon as the dialog is built; Start waits for it to differ from
    // kNoWindow.
    WindowSerialId dialogId = kNoWindow;
    // The result of PrepareShortcuts. `created` stays false if this is false, because
    // CreateShortcuts is then not called.
    bool prepared = false;
    bool created = false;
    bool done = false;
};

// The task body. It works on the DialogRun it is given, which must stay allocated until `done` is
// set.
void RunDialog(void* argument) {
    auto* run = static_cast<DialogRun*>(argument);
    CountedList* entries = NewCountedList();
    for (const std::string& entry : run->entries) entries->InsertAt(NewStringFromCStr(entry.c_str()), entries->Count());
    auto* dialog = new ShortcutListDialog(entries, Text(run->folder), Text(run->arguments), run->allWithoutAsking,
                                          nullptr, Text(kTitle), kIconDialog);
    // The id is stored before PrepareShortcuts, which waits for the user in most runs. Stored
    // later, Start would not learn which window to press buttons in.
    run->dialogId = dialog->GetId();
    g_RunningDialog = dialog;
    run->prepared = dialog->PrepareShortcuts();
    if (run->prepared) run->created = dialog->CreateShortcuts();
    g_RunningDialog = nullptr;
    // The window is looked up by its serial id and locked before Delete; if the lookup does not
    // give this dialog, nothing is deleted.
    if (LockWindowBySerial(run->dialogId) == dialog) dialog->Delete(1);
    SetTaskError(kErrNone);
    // Set last, because the test and TearDown take it to mean that the task has finished with the
    // run.
    run->done = true;
}

std::string TextOf(int id) { return Str(GetText(id)); }

// A text without its line breaks: a box may draw each line by itself.
std::string Flat(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Owns the scratch folder, the runs and the replaced services. The static helpers work on any
// window, so message boxes and the dialog are pressed in the same way.
class ShortcutDialogTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        g_Calls.clear();
        g_LinkAnswers.clear();
        g_LinkTargets.clear();
        g_EventsDuringFirstLink.clear();
        // The replaced functions are global, so TearDown puts the regular ones back for the tests
        // that follow.
        g_ShellLinkServices.createShellLink = RecordLink;
        g_ShellLinkServices.resolveShellLink = ResolveLink;
        g_FileTypeServices.getProgramDescription = DescribeProgram;
        // With both bits off a run waits for its first button press. Tests that want a start at
        // once set the bits before Start.
        SetProgressBits(0);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        scratch = "W:\\shortcuts-" + std::to_string(GetCurrentProcessId());
        // CreateDirectoryA fails on a folder that already exists, so what an earlier process with
        // the same id left behind has to go first.
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((scratch + "\\MENU").c_str(), nullptr));
        // Start copies this value into the run and LinkPath reads it for expected paths, so a test
        // that wants another target folder changes it before Start.
        folder = scratch + "\\MENU";
    }
    void TearDown() override {
        // A run still open is cancelled: boxes are closed, the cancel
        // question answered yes.
        for (int round = 0; round < 20 && !AllRunsDone(); ++round) {
            if (WindowBase* box = OpenBox()) {
                // The two kinds of box need opposite answers: the first button confirms
                // cancelling, while on other boxes it could replace a file, so those get the last
                // one.
                const bool cancelQuestion = Flat(DrawnText(*box)).find(TextOf(kTextCancelQuestion)) == 0;
                Answer(box, cancelQuestion ? kFirstBoxButton : kLastBoxButton);
                continue;
            }
            for (DialogRun* run : runs) {
                ShortcutListDialog* dialog = run->done ? nullptr : Dialog(*run);
                // Cancel is pressed only while the dialog's lock is free, since Press has to take
                // that lock. Otherwise the next round tries again.
                if (dialog && dialog->Lock().count == 0) Press(dialog, kShortcutCancelButton);
            }
        }
        EXPECT_TRUE(SettleUntil([&] { return AllRunsDone(); }));
        // The runs are freed only after the wait above, because their tasks write into them until
        // `done` is set.
        for (DialogRun* run : runs) delete run;
        ResetShellLinkServices();
        ResetFileTypeServices();
        SetProgressBits(0);
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        ResetNumericSettings();
        // The flags are worked out from the settings, so they are refreshed after each change to
        // the settings, here as in SetProgressBits.
        RefreshNumericSettingFlags();
        ScriptedLoopTest::TearDown();
    }

    bool AllRunsDone() const {
        for (const DialogRun* run : runs)
            if (!run->done) return false;
        return true;
    }

    static void SetProgressBits(int32_t bits) {
        // Clears the two progress bits and sets the wanted ones: with both wanted, 4 and 8 are set
        // whatever stood there before, and other bits stay.
        g_NumericSettings[0] = (g_NumericSettings[0] & ~(kStartAtOnceBit | kMinimiseProgressBit)) | bits;
        RefreshNumericSettingFlags();
    }

    // Returns once the dialog exists and the tasks have settled. A run that starts at once may by
    // then have made links or even be done, so its dialog need not exist any more.
    DialogRun* Start(std::vector<std::string> entries, int32_t allWithoutAsking, const std::string& arguments = "") {
        auto* run = new DialogRun;
        runs.push_back(run);
        run->entries = std::move(entries);
        run->folder = folder;
        run->arguments = arguments;
        run->allWithoutAsking = allWithoutAsking;
        // The run is on the heap because the task goes on using it after Start returns; `runs`
        // keeps it for TearDown to delete.
        CreateTask(RunDialog, run, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return run->dialogId != kNoWindow; }));
        Settle();
        return run;
    }

    static ShortcutListDialog* Dialog(const DialogRun& run) {
        return static_cast<ShortcutListDialog*>(FindWindowBySerial(run.dialogId));
    }

    // What the input loop does with a click on one of the dialog's buttons.
    static void Press(WindowBase* window, int32_t id) {
        // The serial id is taken before the event, which may close the window. The unlock then
        // goes by the id and reads nothing from the window.
        const WindowSerialId serial = window->GetId();
        // A failed ASSERT leaves Press only, not the test that called it.
        ASSERT_EQ(window, LockWindowBySerial(serial));
        window->OnEvent(ControlEvent{0, 0, id, 0});
        UnlockWindowBySerial(serial);
        // OnEvent ran in the test's task, so an error it left there is cleared before the next
        // step.
        SetTaskError(kErrNone);
        // Lets the dialog's task act on the button, so that the caller can check the state
        // straight after Press.
        Settle();
    }
    static void Answer(WindowBase* box, int32_t id) { Press(box, id); }

    static WindowBase* OpenBox() {
        Settle();
        // The list is a ring with g_WindowList as its head, so the walk ends on coming back to the
        // head. Boxes are told from the dialog by their title.
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) return link->window;
        }
        return nullptr;
    }

    // The box open now, which must show the text (begin with it).
    static WindowBase* BoxShowing(const std::string& text) {
        WindowBase* box = OpenBox();
        EXPECT_NE(nullptr, box) << "no box showing " << text;
        if (!box) return nullptr;
        // Line breaks are removed from both texts before the search. A mismatch is only an EXPECT,
        // and the box is still returned so that the test can answer it and the run can go on.
        EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(text))) << DrawnText(*box);
        return box;
    }

    static void SetName(ShortcutListDialog* dialog, const std::string& name) {
        const WindowSerialId serial = dialog->GetId();
        // The edit text is changed under the window's lock, as an event is in Press.
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        dialog->SetEditTextById(kShortcutNameField, Text(name));
        UnlockWindowBySerial(serial);
    }

    static std::string Field(ShortcutListDialog* dialog, int32_t id) {
        return Str(AutoString(dialog->GetEditTextById(id)));
    }

    std::string LinkPath(const std::string& name) const { return folder + "\\" + name + ".lnk"; }

    std::string scratch;
    std::string folder;
    std::vector<DialogRun*> runs;
};

// Checks what the constructor alone settles, so the dialogs are built in the test's own task and
// never run. Button 3 reads Pause only if the run starts at once and asks nothing, and the dialog
// starts minimised only if the minimise bit is set as well.
TEST_F(ShortcutDialogTest, TheProgressSettingsDecideTheStartStateAndTheMinimisedStart) {
    const struct {
        int32_t bits;
        int32_t allWithoutAsking;
        int32_t state;
        int label;
        bool minimised;
    } kCases[] = {
        {0, 0, kShortcutWaiting, kTextCreate, false},
        {0, 1, kShortcutWaiting, kTextCreate, false},
        {kMinimiseProgressBit, 1, kShortcutWaiting, kTextCreate, false},
        {kStartAtOnceBit, 0, kShortcutCreate, kTextCreate, false},
        {kStartAtOnceBit, 1, kShortcutCreate, kTextPause, false},
        {kStartAtOnceBit | kMinimiseProgressBit, 0, kShortcutCreate, kTextCreate, false},
        {kStartAtOnceBit | kMinimiseProgressBit, 1, kShortcutCreate, kTextPause, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << ", all " << c.allWithoutAsking);
        SetProgressBits(c.bits);
        CountedList* entries = NewCountedList();
        entries->InsertAt(NewStringFromCStr("W:\\TOOL.EXE"), 0);
        auto* dialog = new ShortcutListDialog(entries, Text(folder), Text(""), c.allWithoutAsking, nullptr, Text(kTitle),
                                              kIconDialog);
        EXPECT_EQ(c.state, dialog->State());
        EXPECT_EQ(c.label, dialog->GoButtonText());
        EXPECT_EQ(c.minimised, (dialog->GetStyle() & kStyleCreatedMinimized) != 0);
        EXPECT_EQ(c.minimised, dialog->GetShowState() == kShowMinimized);
        EXPECT_EQ(0, dialog->Lock().count) << "the dialog's lock is free once it is built";
        // The count stands between two texts. One entry takes 622 as the second text, while three
        // entries take 623, as the next test shows.
        EXPECT_EQ(TextOf(621) + "1" + TextOf(622), Str(dialog->HeaderLine()));
        EXPECT_EQ(folder, Str(dialog->HeaderPath()));
        EXPECT_NE(nullptr, dialog->FindControlById(kShortcutGoButton));
        EXPECT_NE(nullptr, dialog->FindControlById(kShortcutCancelButton));
        EXPECT_EQ(nullptr, dialog->FindControlById(kShortcutNameField)) << "the fields come with the preparation";
        // Delete needs the window locked, as in RunDialog.
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->Delete(1);
    }
}

// Follows three entries through making, skipping and making. The first press of Create only
// prepares the run and shows the fields; each later one makes the link of the entry shown.
TEST_F(ShortcutDialogTest, EachEntryIsOfferedWithItsProposedNameAndMadeOrSkipped) {
    DialogRun* run = Start({"W:\\BIN\\TOOL.EXE", "W:\\BIN\\OTHER.EXE", "W:\\BIN\\THIRD.EXE"}, 0, "-x");
    ShortcutListDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(TextOf(621) + "3" + TextOf(623), Str(dialog->HeaderLine()));
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    Press(dialog, kShortcutGoButton);
    ASSERT_NE(nullptr, dialog->FindControlById(kShortcutNameField));
    ASSERT_NE(nullptr, dialog->FindControlById(kShortcutAllButton));
    ASSERT_NE(nullptr, dialog->FindControlById(kShortcutSkipButton));
    EXPECT_EQ("Tool Main", Field(dialog, kShortcutNameField)) << "':' and '?' may not stand in a name";
    EXPECT_EQ("-x", Field(dialog, kShortcutArgumentsField));
    EXPECT_EQ(TextOf(625) + "1" + TextOf(242) + "3" + TextOf(505), Str(dialog->HeaderLine()));
    EXPECT_EQ("W:\\BIN\\TOOL.EXE", Str(dialog->HeaderPath()));
    // The title begins with the share of entries done as a whole number: 0 at first, and after one
    // of three 100 / 3 = 33.
    EXPECT_EQ(std::string("0") + TextOf(244) + kTitle, Str(dialog->GetTitle()));
    EXPECT_TRUE(g_Calls.empty()) << "nothing is made before the user says so";
    EXPECT_TRUE(SaveWindowPicture(dialog->GetHandle(), "W:\\shortcut-dialog-entry.bmp"));

    Press(dialog, kShortcutGoButton);
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ("W:\\BIN\\TOOL.EXE", g_Calls[0].target);
    EXPECT_EQ(LinkPath("Tool Main"), g_Calls[0].link);
    EXPECT_EQ("Tool Main", g_Calls[0].description);
    EXPECT_EQ("-x", g_Calls[0].arguments);
    EXPECT_EQ(1, dialog->EntryIndex());
    EXPECT_EQ("Plain program", Field(dialog, kShortcutNameField));
    EXPECT_EQ(std::string("33") + TextOf(244) + kTitle, Str(dialog->GetTitle()));

    Press(dialog, kShortcutSkipButton);
    EXPECT_EQ(1u, g_Calls.size()) << "a skipped entry makes nothing";
    EXPECT_EQ(2, dialog->EntryIndex());
    Press(dialog, kShortcutGoButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->prepared);
    EXPECT_TRUE(run->created);
    // The skipped entry left no record, so the third entry is the second call.
    ASSERT_EQ(2u, g_Calls.size());
    EXPECT_EQ("W:\\BIN\\THIRD.EXE", g_Calls[1].target);
}

// The pause comes from inside the first link call, the one moment at which a run that asks nothing
// can be caught halfway. The entry being made is finished, and the next press goes on with the
// other three.
TEST_F(ShortcutDialogTest, AllWithoutAskingMakesTheRestAndPausesAndResumesOnButtonThree) {
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE", "W:\\C.EXE", "W:\\D.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    // A click on button 3 arrives while the first shortcut is made.
    g_EventsDuringFirstLink = {kShortcutGoButton};
    Press(dialog, kShortcutAllButton);
    EXPECT_TRUE(dialog->AllWithoutAsking());
    EXPECT_EQ(1u, g_Calls.size()) << "paused after the entry that was being made";
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    EXPECT_EQ(kTextContinue, dialog->GoButtonText());
    Press(dialog, kShortcutGoButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->created);
    EXPECT_EQ(4u, g_Calls.size());
}

// The first run has no events and shows that the settings alone carry it to the end. The second
// gets a skip during its first link, which ends the run without questions but does not undo the
// link being made.
TEST_F(ShortcutDialogTest, SkipEndsAllWithoutAsking) {
    SetProgressBits(kStartAtOnceBit);
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE", "W:\\C.EXE"}, 1);
    // The first link is made at once; a skip arrives meanwhile.
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_EQ(3u, g_Calls.size()) << "all made without a single question";

    // Emptying the list makes the next link count as the first again; without it the skip would
    // not be played.
    g_Calls.clear();
    g_EventsDuringFirstLink = {kShortcutSkipButton};
    run = Start({"W:\\A.EXE", "W:\\B.EXE", "W:\\C.EXE"}, 1);
    ShortcutListDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1u, g_Calls.size());
    EXPECT_FALSE(dialog->AllWithoutAsking());
    EXPECT_EQ(kTextCreate, dialog->GoButtonText());
    EXPECT_EQ(1, dialog->EntryIndex());
    EXPECT_EQ(kShortcutWaiting, dialog->State()) << "the next entry waits for the user";
    Press(dialog, kShortcutSkipButton);
    EXPECT_EQ(1u, g_Calls.size()) << "a skipped entry makes nothing";
    EXPECT_EQ(2, dialog->EntryIndex());
    Press(dialog, kShortcutGoButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    ASSERT_EQ(2u, g_Calls.size());
    EXPECT_EQ("W:\\C.EXE", g_Calls[1].target);
}

// TOOL.EXE is made while the dialog is minimised, then DEVICE.EXE proposes "CON" and is refused.
// That conflict brings the dialog up and ends the run without questions, so the later entries wait
// until All is pressed.
TEST_F(ShortcutDialogTest, AMinimisedRunShowsItselfOnlyForAConflict) {
    SetProgressBits(kStartAtOnceBit | kMinimiseProgressBit);
    DialogRun* run = Start({"W:\\TOOL.EXE", "W:\\DEVICE.EXE", "W:\\A.EXE", "W:\\B.EXE"}, 1);
    WindowBase* box = BoxShowing(TextOf(kTextInvalidName) + "CON");
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(SaveWindowPicture(box->GetHandle(), "W:\\shortcut-dialog-device-name.bmp"));
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ(kShowMinimized, g_Calls[0].dialogShowState) << "made without showing the dialog";
    Answer(box, kLastBoxButton);
    ShortcutListDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(kShowNormal, dialog->GetShowState()) << "shown for the entry whose name conflicts";
    EXPECT_FALSE(dialog->AllWithoutAsking());
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    EXPECT_EQ(kTextCreate, dialog->GoButtonText());
    // A valid name typed for the refused entry lets it be made; the entry itself did not change.
    SetName(dialog, "Device");
    Press(dialog, kShortcutGoButton);
    ASSERT_EQ(2u, g_Calls.size());
    EXPECT_EQ(LinkPath("Device"), g_Calls[1].link);
    EXPECT_EQ(2, dialog->EntryIndex());
    EXPECT_EQ(kShortcutWaiting, dialog->State()) << "the rest waits for the user";
    Press(dialog, kShortcutAllButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->created);
    EXPECT_EQ(4u, g_Calls.size());
}

// Keys go through the input loop here, unlike Press, which calls OnEvent directly. This covers the
// path from a key to the button and the loop's own lock.
TEST_F(ShortcutDialogTest, EnterAndEscapeReachTheButtonsAndReleaseTheInputLoopOnce) {
    DialogRun* run = Start({"W:\\TOOL.EXE", "W:\\B.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    ASSERT_NE(nullptr, dialog->GetFocusControl());
    EXPECT_EQ(kShortcutNameField, dialog->GetFocusControl()->GetId());
    // Set to zero so that the checks below count only faults caused by these keys.
    g_InputTaskFaults = 0;
    UseWindow(dialog);
    PressKeyIn(dialog, kKeyEnter);
    Settle();
    ASSERT_EQ(1u, g_Calls.size()) << "Enter in the name field operates Create";
    EXPECT_EQ(LinkPath("Tool Main"), g_Calls[0].link);
    EXPECT_EQ(0, g_InputTaskFaults);
    // A count of 0 shows that the loop's lock was given back after the key; the same is checked
    // again after Escape, while the question is open.
    EXPECT_EQ(0, g_InputLoopLock.count);
    PressKeyIn(dialog, kKeyEscape);
    WindowBase* box = BoxShowing(TextOf(kTextCancelQuestion));
    ASSERT_NE(nullptr, box) << "Escape operates Cancel, which asks first";
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_EQ(0, g_InputLoopLock.count);
    Answer(box, kFirstBoxButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_FALSE(run->created);
    EXPECT_EQ(1u, g_Calls.size());
}

// The first question is declined and the same entry can still be made. The second comes from the
// window's close request, which asks as the Cancel button does, and its yes ends the run with one
// link made.
TEST_F(ShortcutDialogTest, CancelAsksFirstAndDecliningGoesOnWhereItWas) {
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    Press(dialog, kShortcutCancelButton);
    WindowBase* box = BoxShowing(TextOf(kTextCancelQuestion));
    ASSERT_NE(nullptr, box);
    Answer(box, kLastBoxButton);
    EXPECT_FALSE(run->done);
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    Press(dialog, kShortcutGoButton);
    EXPECT_EQ(1u, g_Calls.size());
    Press(dialog, kEventCloseRequest);
    box = BoxShowing(TextOf(kTextCancelQuestion));
    ASSERT_NE(nullptr, box);
    Answer(box, kFirstBoxButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->prepared);
    EXPECT_FALSE(run->created);
    EXPECT_EQ(1u, g_Calls.size());
}

// Cancel arrives during the first link of a run that asks nothing. The run stands still at one
// link while the question is open, and declining sets it going again without another press.
TEST_F(ShortcutDialogTest, DecliningToCancelARunningAllWithoutAskingResumesIt) {
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE", "W:\\C.EXE"}, 1);
    ShortcutListDialog* dialog = Dialog(*run);
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    g_EventsDuringFirstLink = {kShortcutCancelButton};
    Press(dialog, kShortcutGoButton);
    EXPECT_EQ(kTextPause, dialog->GoButtonText());
    WindowBase* box = BoxShowing(TextOf(kTextCancelQuestion));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1u, g_Calls.size());
    Answer(box, kLastBoxButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->created);
    EXPECT_EQ(3u, g_Calls.size());
}

// With the start-at-once bit set, Cancel ends the run straight away. With the bit off, the same
// button asks first, as the test before last shows.
TEST_F(ShortcutDialogTest, CancelWithoutAQuestionWhenProgressWindowsStartAtOnce) {
    SetProgressBits(kStartAtOnceBit);
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    ASSERT_NE(nullptr, dialog);
    // The run must not have ended through a failed preparation, or the cancel below would prove
    // nothing.
    EXPECT_TRUE(run->prepared || !run->done);
    Press(dialog, kShortcutCancelButton);
    EXPECT_EQ(nullptr, OpenBox());
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_FALSE(run->created);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(ShortcutDialogTest, InvalidAndDeviceNamesAreRefusedAndTheEntryOfferedAgain) {
    DialogRun* run = Start({"W:\\DEVICE.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    EXPECT_EQ("CON", Field(dialog, kShortcutNameField));
    // Device names are refused in either case and with an extension, as "aux.txt" and "LPT1.lnk"
    // show. The empty name is refused too; for it the box is checked for the fixed text alone.
    for (const char* name : {"CON", "aux.txt", "COM1", "LPT1.lnk", "a:b", "why?", ""}) {
        SCOPED_TRACE(name);
        SetName(dialog, name);
        Press(dialog, kShortcutGoButton);
        WindowBase* box = BoxShowing(TextOf(kTextInvalidName) + name);
        ASSERT_NE(nullptr, box);
        Answer(box, kLastBoxButton);
        EXPECT_TRUE(g_Calls.empty());
        EXPECT_EQ(0, dialog->EntryIndex());
        EXPECT_EQ(kShortcutWaiting, dialog->State());
        EXPECT_EQ("CON", Field(dialog, kShortcutNameField)) << "the entry is offered again";
    }
    // Beginning with the letters of a device name does no harm, since only the whole name before
    // the dot counts.
    SetName(dialog, "Console device");
    Press(dialog, kShortcutGoButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ(LinkPath("Console device"), g_Calls[0].link);
}

// Both files are there before the run starts. The first link path has no entry in g_LinkTargets
// and resolves to itself, so its question names no target; the second resolves to "C:\OLD.EXE",
// which the question must show.
TEST_F(ShortcutDialogTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    WriteHostFile(LinkPath("Tool Main"), "old");
    WriteHostFile(LinkPath("Plain program"), "old");
    g_LinkTargets[LinkPath("Plain program")] = "C:\\OLD.EXE";
    DialogRun* run = Start({"W:\\TOOL.EXE", "W:\\PLAIN.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    Press(dialog, kShortcutGoButton);
    // A plain file: the question names the file only.
    WindowBase* box = BoxShowing(TextOf(kTextReplace) + LinkPath("Tool Main") + "?");
    ASSERT_NE(nullptr, box);
    // Declining makes nothing and keeps the entry, so the next press of Create asks the same
    // question again.
    Answer(box, kLastBoxButton);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(kShortcutWaiting, dialog->State());
    Press(dialog, kShortcutGoButton);
    box = BoxShowing(TextOf(kTextReplace));
    ASSERT_NE(nullptr, box);
    Answer(box, kFirstBoxButton);
    ASSERT_EQ(1u, g_Calls.size());
    // A shortcut: the question names its target.
    Press(dialog, kShortcutGoButton);
    box = BoxShowing(TextOf(kTextReplace) + LinkPath("Plain program") + TextOf(kTextLinksTo) + "C:\\OLD.EXE?");
    ASSERT_NE(nullptr, box);
    Answer(box, kFirstBoxButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_EQ(2u, g_Calls.size());
}

// The directory carries the full link name including ".lnk", so it stands exactly where the
// shortcut would go. The entry stays at index 0 and the run goes on.
TEST_F(ShortcutDialogTest, ADirectoryOfTheNameIsReportedAndTheEntryOfferedAgain) {
    ASSERT_TRUE(CreateDirectoryA(LinkPath("Tool Main").c_str(), nullptr));
    DialogRun* run = Start({"W:\\TOOL.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    Press(dialog, kShortcutGoButton);
    WindowBase* box = BoxShowing(TextOf(kTextDirectoryNamed) + "Tool Main");
    ASSERT_NE(nullptr, box);
    Answer(box, kLastBoxButton);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(run->done);
    EXPECT_EQ(0, dialog->EntryIndex());
}

// The three answers serve two entries: the first entry fails and then succeeds, the second fails
// and the user stops. Failed attempts are recorded as well, which makes three calls, and the third
// entry is never tried.
TEST_F(ShortcutDialogTest, AFailedCreationIsRetriedOrStopsTheRun) {
    g_LinkAnswers = {false, true, false};
    DialogRun* run = Start({"W:\\A.EXE", "W:\\B.EXE", "W:\\C.EXE"}, 0);
    ShortcutListDialog* dialog = Dialog(*run);
    Press(dialog, kShortcutGoButton);
    Press(dialog, kShortcutGoButton);
    WindowBase* box = BoxShowing(TextOf(kTextCreateFailed) + LinkPath("Plain program"));
    ASSERT_NE(nullptr, box);
    Answer(box, kLastBoxButton);  // no, do not stop
    EXPECT_EQ(0, dialog->EntryIndex()) << "the same entry comes again";
    Press(dialog, kShortcutGoButton);
    EXPECT_EQ(2u, g_Calls.size());
    EXPECT_EQ(1, dialog->EntryIndex());
    Press(dialog, kShortcutGoButton);
    box = BoxShowing(TextOf(kTextCreateFailed));
    ASSERT_NE(nullptr, box);
    Answer(box, kFirstBoxButton);  // stop
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->prepared);
    EXPECT_FALSE(run->created);
    EXPECT_EQ(3u, g_Calls.size());
}

TEST_F(ShortcutDialogTest, TheTargetFolderIsMadeWithItsParentsOrRefusedWhenAFileIsInTheWay) {
    // None of the three folders exists yet. The first press of Create makes them during the
    // preparation, before any link is made, and the second makes the link.
    folder = scratch + "\\NEW\\PROGRAMS\\TOOLS";
    DialogRun* run = Start({"W:\\A.EXE"}, 0);
    Press(Dialog(*run), kShortcutGoButton);
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    Press(Dialog(*run), kShortcutGoButton);
    EXPECT_TRUE(SettleUntil([&] { return run->done; }));
    EXPECT_TRUE(run->created);
    ASSERT_EQ(1u, g_Calls.size());
    EXPECT_EQ(LinkPath("Plain program"), g_Calls[0].link);

    g_Calls.clear();
    WriteHostFile(scratch + "\\FILE", "x");
    // The first path is a file itself, the second lies below a file. Both fail in the preparation,
    // so `prepared` stays false and no link is tried.
    for (const std::string& blocked : {scratch + "\\FILE", scratch + "\\FILE\\BELOW"}) {
        SCOPED_TRACE(blocked);
        folder = blocked;
        run = Start({"W:\\A.EXE"}, 0);
        // Only the path below a file brings the file set's own message. Its answer must be lined
        // up before the press that causes it.
        if (blocked != scratch + "\\FILE")
            Questions().Expect(QuestionKind::Message, kTextFileInTheWay, IDOK);
        Press(Dialog(*run), kShortcutGoButton);
        // Only the first 20 characters of the text are compared.
        WindowBase* box = BoxShowing(TextOf(kTextFolderUnusable).substr(0, 20));
        ASSERT_NE(nullptr, box);
        Answer(box, kLastBoxButton);
        EXPECT_TRUE(SettleUntil([&] { return run->done; }));
        EXPECT_FALSE(run->prepared);
        EXPECT_TRUE(g_Calls.empty());
    }
}

// Calls EnsureDirectory without a dialog. The file written first blocks two of the cases; the
// others are a folder that exists, three nested new ones and the drive's root.
TEST_F(ShortcutDialogTest, EnsureDirectoryMakesNestedFoldersAndRefusesAFileInTheWay) {
    struct Case {
        std::string path;
        bool standing;
    };
    WriteHostFile(scratch + "\\FILE", "x");
    const Case kCases[] = {
        {"\\MENU", true},
        {"\\ONE\\TWO\\THREE", true},
        {"\\FILE", false},
        {"\\FILE\\BELOW", false},
        {"", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        const std::string root = scratch.substr(0, 2);
        FileSystem* fileSystem = OpenFileSystem(Text(root), kCreateNever);
        ASSERT_NE(nullptr, fileSystem);
        // The path within the file system is the scratch path without its two drive characters. An
        // empty case stays empty and so means the root itself.
        const std::string inner = c.path.empty() ? "" : scratch.substr(2) + c.path;
        // The file set tells why it cannot make a directory below a file.
        if (c.path == "\\FILE\\BELOW") Questions().Expect(QuestionKind::Message, kTextFileInTheWay, IDOK);
        EXPECT_EQ(c.standing, EnsureDirectory(fileSystem, Text(inner)));
        // A refused case may leave an error in the task, which must not carry over into the next
        // one.
        SetTaskError(kErrNone);
        if (c.standing) {
            // The closing backslash matters for the empty case: "W:" alone means the current
            // directory of that drive, while "W:\" is its root.
            const DWORD attributes = GetFileAttributesA((root + inner + "\\").c_str());
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        }
    }
}

}  // namespace
