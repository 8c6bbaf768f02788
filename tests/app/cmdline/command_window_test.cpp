// The command-line window on a real window of the test display, over a
// scratch folder of the build drive: Tab completion (candidates, order,
// command and argument position, patterns, quoting and caret, no
// wrap-around), the history keys, the item keys on the typed path, drops,
// one window at most and a file given to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdline/command_history.h"
#include "app/cmdline/command_state.h"
#include "app/cmdline/command_window.h"
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/tasks/tasks.h"
#include "fs/path_normalizer.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/loop_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/click_interpreter.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_command_services.h"
#include "windows/items/item_keys.h"

namespace {

// Text-table ids; GetText gives the registry paths the fixture removes before and after a test.
constexpr int kHistoryKey = 1436;
constexpr int kDirectoriesKey = 1434;
constexpr int kWindowKey = 1437;

// The Commands the keys started: "kind path|mode".
std::vector<std::string> g_Started;
// Holds the history menu's text and also the questions put to the two choosers, in the order they
// came.
std::vector<std::string> g_MenusShown;
// What the replaced history menu returns: the index of a line counted from 0, so 1 picks the
// second.
int32_t g_MenuAnswer = -1;

// Takes the place of starting a command task. The task function is ignored and nothing runs; the
// command is noted and then deleted, because it was handed over to this function.
void NoteStarted(void (*)(void*), Command* command) {
    g_Started.push_back(std::to_string(command->kind) + " " + Str(command->path) + "|" +
                        std::to_string(command->mode));
    delete command;
}
// Notes a command in the same form as NoteStarted, but receives it by reference and so must not
// delete it.
void NoteAccepted(const Command& command) {
    g_Started.push_back(std::to_string(command.kind) + " " + Str(command.path) + "|" +
                        std::to_string(command.mode));
}
void NoFileWindow(const FileWindowRequest&) {}
void NoteDrag(const RcString& path, int32_t kind, int32_t mode) {
    g_Started.push_back("drag " + Str(path) + "|" + std::to_string(kind) + "|" + std::to_string(mode));
}
int NoteContextMenu(const RcString& path, int32_t, int32_t mode, int, int32_t) {
    g_Started.push_back("menu " + Str(path) + "|" + std::to_string(mode));
    return 0;
}
int32_t AnswerMenu(const RcString& lines, bool) {
    g_MenusShown.push_back(Str(lines));
    return g_MenuAnswer;
}

// What the choosers were asked ("path start|filter|title") and answer.
std::string g_ChooserAnswer;
// Notes the starting path before overwriting it with the answer. An empty answer plays a cancelled
// chooser: the path becomes empty and the result is 0.
int ChoosePath(WindowBase*, RcString* path, int32_t*, const RcString& filter, const RcString& title) {
    g_MenusShown.push_back("path " + Str(*path) + "|" + Str(filter) + "|" + Str(title));
    path->AssignCStr(g_ChooserAnswer.c_str());
    return g_ChooserAnswer.empty() ? 0 : 1;
}
int ChooseDirectory(WindowBase*, RcString* path, int32_t*, const RcString& filter, const RcString& title) {
    g_MenusShown.push_back("directory " + Str(*path) + "|" + Str(filter) + "|" + Str(title));
    path->AssignCStr(g_ChooserAnswer.c_str());
    return g_ChooserAnswer.empty() ? 0 : 1;
}

// Carries the arguments of Open into the task. It lives on the heap because the task may run after
// the caller's strings have gone.
struct OpenRequest {
    std::string path;
    int32_t mode;
    std::string title;
};
// Opens the window from inside a task and then frees the request, so Open must not touch it once
// the task is created.
void OpenTask(void* argument) {
    auto* request = static_cast<OpenRequest*>(argument);
    Text path(request->path);
    Text title(request->title);
    const CommandOperands operands = {kCommandLine, path, request->mode, SharedEmptyText(), nullptr, title, 9027};
    OpenCommandWindow(operands);
    delete request;
}

// Runs a command window in the test's task loop while commands, menus, drags and choosers go to
// the recorders above. Tests act through the helpers, let the loop settle, and then read
// g_Started, g_MenusShown or the typed line. The recorders and hooks are global, so SetUp clears
// and installs them and TearDown puts the hooks back.
class CommandWindowTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        StartFileWindowEnvironment();
        // A saved history or directory would change the first line and the starting directory the
        // tests expect, so the keys go before a window is opened.
        for (int key : {kHistoryKey, kDirectoriesKey, kWindowKey})
            RegDeleteKeyA(HKEY_CURRENT_USER, Str(GetText(key)).c_str());
        // The process id keeps two runs at the same time out of each other's folder.
        scratch_ = "W:\\cmdwin-" + std::to_string(GetCurrentProcessId());
        // Process ids are reused, and a folder left from an earlier run would make
        // CreateDirectoryA fail.
        RemoveHostTree(scratch_);
        ASSERT_TRUE(CreateDirectoryA(scratch_.c_str(), nullptr));
        // The names are picked for completion: they share the first letter, while "a b dir" and
        // "a&b.txt" need quotes. "abc.exe" and "zeta.bat" are the programs.
        for (const char* directory : {"Alpha", "a b dir"})
            ASSERT_TRUE(CreateDirectoryA((scratch_ + "\\" + directory).c_str(), nullptr));
        for (const char* file : {"abc.exe", "abd.txt", "a&b.txt", "zeta.bat"})
            WriteHostFile(scratch_ + "\\" + file, "x");
        Text scratch(scratch_);
        // Paths shown by the window are compared with this normalized form, not with the spelling
        // used to create the folder.
        AutoString normal(NormalizePath(scratch, 0, nullptr));
        scratchPath_ = Str(normal);
        g_Started.clear();
        g_MenusShown.clear();
        g_MenuAnswer = -1;
        g_ItemCommandServices.startCommandTask = NoteStarted;
        g_CommandTargets.accepted = NoteAccepted;
        g_CommandTargets.openFileWindow = NoFileWindow;
        SetHistoryMenuForTesting(AnswerMenu);
        g_DriveBarServices.startDrag = NoteDrag;
        g_ItemContextServices.showMenu = NoteContextMenu;
        g_UiUpcalls.browseForPath = ChoosePath;
        g_UiUpcalls.browseForDirectory = ChooseDirectory;
        g_ChooserAnswer.clear();
    }
    void TearDown() override {
        // The window has to be gone before the state is saved, and the loop settles so that tasks
        // still using it can end. A test that closed it with Esc leaves nothing to delete.
        if (FindCommandWindow()) FindCommandWindow()->Delete(1);
        Settle();
        // Saving writes the registry keys, so their removal comes after it.
        SaveCommandWindowState();
        for (int key : {kHistoryKey, kDirectoriesKey, kWindowKey})
            RegDeleteKeyA(HKEY_CURRENT_USER, Str(GetText(key)).c_str());
        SetHistoryMenuForTesting(nullptr);
        ResetItemCommandServices();
        ResetItemContextServices();
        ResetDriveBarServices();
        ResetUiUpcalls();
        ResetCommandTargets();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch_);
        LoopTest::TearDown();
    }

    // Opens the window, or hands the operands to the one already open. In the second case the
    // first wait can be met at once, because a window exists; it is the Settle after it that lets
    // the task finish.
    CommandWindow* Open(const std::string& path, int32_t mode = kPathIsDirectory, const std::string& title = "Line") {
        CreateTask(OpenTask, new OpenRequest{path, mode, title}, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([] { return FindCommandWindow() != nullptr; }));
        Settle();
        return FindCommandWindow();
    }
    // Places one key event in the pending slot and runs the loop until it is used up, so that a
    // following key cannot overwrite it. The time comes from the test clock, converted to the unit
    // input events carry.
    void PressKey(int32_t key) {
        CommandWindow* window = FindCommandWindow();
        ASSERT_NE(nullptr, window);
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }
    // Replaces the whole line. The tests count on -1 putting the caret behind the text, where Tab
    // finds the last word.
    void Type(const std::string& line) {
        Text text(line);
        FindCommandWindow()->SetLine(text, -1);
    }
    static std::string Line() {
        AutoString text(FindCommandWindow()->TypedText());
        return Str(text);
    }
    // The line with '|' at the caret.
    static std::string LineWithCaret() {
        std::string line = Line();
        // The caret is an offset into the text, so inserting there marks it: "type a" with the
        // caret at 6 becomes "type a|".
        line.insert(size_t(FindCommandWindow()->Edit()->Model().Caret()), "|");
        return line;
    }
    // An event as the framework hands it: in a task that holds the window.
    static void Send(const ControlEvent& event) {
        CommandWindow* window = FindCommandWindow();
        // Taken before the event is handled, since the handler may close the window and leave the
        // pointer dangling.
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->OnEvent(event);
        // Looked up again by id: a window closed by its own handler must not be unlocked through
        // the old pointer.
        if (FindWindowBySerial(id)) UnlockWindowBySerial(id);
        Settle();
    }
    static std::string Title() { return Str(FindCommandWindow()->GetTitle()); }
    // Delivers a drop on a control as the drag code would: the point lies two pixels inside the
    // control, converted from window to screen coordinates. The item and its string pass to the
    // delivery task.
    static void Drop(int32_t controlId, int32_t kind, const std::string& path) {
        CommandWindow* window = FindCommandWindow();
        Control* control = window->FindControlById(controlId);
        ASSERT_NE(nullptr, control);
        POINT point = {control->GetLeft() + 2, control->GetTop() + 2};
        ClientToScreen(window->GetHandle(), &point);
        RcString* data = NewStringFromCStr(path.c_str());
        auto* item = new DragItem{data, point.x, point.y, kind, kNoDropIcon,
                                  kind == kDragDirectory ? kPathIsDirectory : kPathIsFile};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }

    std::string scratch_;
    std::string scratchPath_;
};

// One completion, typed afresh and followed by its keys. The title is checked too, because that is
// where the window says that no name fits.
struct CompletionCase {
    const char* typed;
    std::vector<int32_t> keys;
    const char* line;   // after the keys, '|' at the caret
    const char* title;  // the window's title after the last key
};

// For "type a" the order is "a b dir", Alpha, a&b.txt, abc.exe, abd.txt, sorted without regard to
// case, so the fifth Tab shows the last name and the sixth changes only the title. As a first word
// "a" skips both .txt files and runs out after three. "*.txt" gives the two directories and two
// files, so its fifth Tab finds nothing more.
TEST_F(CommandWindowTest, TabCompletesFromTheCurrentDirectory) {
    const int32_t tab = kKeyTab, back = kKeyShiftTab;
    const CompletionCase cases[] = {
        // The first word offers directories and programs, directories first;
        // a directory with a blank keeps the caret inside its quote.
        {"a", {tab}, "\"a b dir\\|\"", "Line"},
        {"a", {tab, tab}, "Alpha\\|", "Line"},
        {"a", {tab, tab, tab}, "abc.exe|", "Line"},
        {"a", {tab, tab, tab, tab}, "abc.exe|", "No further name fits"},
        // After a blank every entry counts; names the interpreter would
        // split are quoted.
        {"type a", {tab, tab, tab}, "type \"a&b.txt\"|", "Line"},
        {"type a", {tab, tab, tab, tab, tab}, "type abd.txt|", "Line"},
        {"type a", {tab, tab, tab, tab, tab, tab}, "type abd.txt|", "No further name fits"},
        {"type a", {tab, tab, back}, "type \"a b dir\\|\"", "Line"},
        // No wrap-around at the start either.
        {"type a", {back}, "type a|", "No further name fits"},
        {"type q", {tab}, "type q|", "No name fits here"},
        {"z", {tab}, "zeta.bat|", "Line"},
        // A quoted word: quotes stay only while needed.
        {"type \"a b\"", {tab}, "type \"a b dir\\|\"", "Line"},
        {"type \"al\"", {tab}, "type Alpha\\|", "Line"},
        // A pattern: directories and matching names.
        {"type *.txt", {tab, tab, tab}, "type \"a&b.txt\"|", "Line"},
        {"type *.txt", {tab, tab, tab, tab, tab}, "type abd.txt|", "No further name fits"},
        // Into a subdirectory typed relative to the current one.
        {"type alpha\\", {tab}, "type alpha\\|", "No name fits here"},
    };
    for (const CompletionCase& c : cases) {
        // The cases share one window, so a case also shows that typing a new line forgets the
        // candidates of the one before.
        if (!FindCommandWindow()) Open(scratch_);
        ASSERT_NE(nullptr, FindCommandWindow());
        Type(c.typed);
        for (int32_t key : c.keys) PressKey(key);
        EXPECT_EQ(c.line, LineWithCaret()) << c.typed << " after " << c.keys.size() << " keys";
        // An earlier case may have left a message here; expecting "Line" checks that it was taken
        // back.
        EXPECT_EQ(c.title, Title()) << c.typed << " after " << c.keys.size() << " keys";
    }
}

TEST_F(CommandWindowTest, ANameOnAnotherDriveCompletesToItsAbsoluteDirectory) {
    Open(scratch_);
    Text root("C:");
    // Moves the current drive to C: while W: keeps the scratch folder as its own directory. That
    // is what "w:al" is completed against, and the line then gets the absolute path.
    SetCommandDirectory(FindCommandWindow(), root);
    Settle();
    EXPECT_EQ(2, g_CurrentDrive);
    Type("type w:al");
    PressKey(kKeyTab);
    EXPECT_EQ("type " + scratchPath_ + "\\Alpha\\|", LineWithCaret());
    // An unreachable directory and one inside an archive say so in the title.
    Type("type W:\\no-such-dir\\a");
    // The missing directory and the archive path give different messages, so the two failures stay
    // distinguishable.
    PressKey(kKeyTab);
    EXPECT_EQ("The directory cannot be read", Title());
    Type("type " + scratchPath_ + "\\p.zip:\\a");
    PressKey(kKeyTab);
    EXPECT_EQ("This path cannot be reached", Title());
}

TEST_F(CommandWindowTest, UpDownAndAltF8ShowHistoryLines) {
    Open(scratch_);
    EXPECT_EQ(0, g_HistoryPosition);
    for (const char* line : {"dir", "copy a b", "type x"}) {
        Text text(line);
        RecordCommandLine(text);
    }
    // The lines were recorded without the window's help, so the position is set by hand to 3, one
    // past the newest.
    g_HistoryPosition = CommandHistoryCount();
    // Four presses go from 3 to 2, 1 and 0, and the last one stays at 0 instead of wrapping.
    PressKey(kKeyUp);
    EXPECT_EQ("type x", Line());
    PressKey(kKeyUp);
    PressKey(kKeyUp);
    PressKey(kKeyUp);
    EXPECT_EQ("dir", Line());
    EXPECT_EQ(0, g_HistoryPosition);
    // Going down passes 1 and 2 and then reaches 3, where the line is empty; one more press stays
    // there.
    PressKey(kKeyDown);
    EXPECT_EQ("copy a b", Line());
    PressKey(kKeyDown);
    PressKey(kKeyDown);
    EXPECT_EQ("", Line());
    PressKey(kKeyDown);
    EXPECT_EQ(3, g_HistoryPosition);

    g_MenuAnswer = 1;
    PressKey(AltFunctionKey(8));
    ASSERT_EQ(1u, g_MenusShown.size());
    // In the menu's text two line feeds follow each history line.
    EXPECT_EQ("dir\n\ncopy a b\n\ntype x\n\n", g_MenusShown[0]);
    EXPECT_EQ("copy a b", Line());
    // A shown line starts a new completion: Tab completes its last word.
    Type("type al");
    PressKey(kKeyTab);
    // The menu choice had moved the position to 1, so a single Up reaches "dir"; from 3 it would
    // have shown "type x".
    PressKey(kKeyUp);
    EXPECT_EQ("dir", Line());
    Type("type abd");
    PressKey(kKeyTab);
    EXPECT_EQ("type abd.txt", Line());
}

TEST_F(CommandWindowTest, OtherKeysActOnTheTypedPath) {
    Open(scratch_);
    Type("\"abd.txt\"");
    PressKey(FunctionKey(4));
    Type("Alpha");
    PressKey(CtrlLetterKey('K'));
    // A blank without quotes is no path.
    Type("a b dir");
    PressKey(FunctionKey(4));
    // Three keys were pressed but two commands started: the unquoted "a b dir" gave none.
    ASSERT_EQ(2u, g_Started.size());
    // Searched for rather than compared, so the command's kind and mode are left open here; the
    // test is about the path, with its quotes removed and the directory put in front.
    EXPECT_NE(std::string::npos, g_Started[0].find(" " + scratchPath_ + "\\abd.txt|")) << g_Started[0];
    EXPECT_NE(std::string::npos, g_Started[1].find(" " + scratchPath_ + "\\Alpha|")) << g_Started[1];

    // Ctrl+- opens the typed path in a file window: a file as its container.
    g_Started.clear();
    Type("abd.txt");
    PressKey(kKeyCtrlMinus);
    // The command arrives by way of the task loop, so the test waits for it instead of looking
    // right after the key.
    EXPECT_TRUE(SettleUntil([] { return !g_Started.empty(); }));
    ASSERT_EQ(1u, g_Started.size());
    // The colon behind the file name is the container form of the path, and the mode is the
    // default window type.
    EXPECT_EQ("1 " + scratchPath_ + "\\abd.txt:|" + std::to_string(g_DefaultWindowType), g_Started[0]);
}

TEST_F(CommandWindowTest, OneWindowTakesEveryOpeningAndEscClosesIt) {
    // Opening on a file puts its name into the line, quoted because of the "&" and followed by a
    // blank for arguments, and makes its folder current.
    CommandWindow* window = Open(scratch_ + "\\a&b.txt", kPathIsFile, "First");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("\"a&b.txt\" ", Line());
    EXPECT_EQ(scratchPath_, Str(CurrentCommandDirectory()));
    const WindowSerialId id = window->GetId();

    Open(scratch_ + "\\Alpha", kPathIsDirectory, "Second");
    // The same id proves that the open window was reused and not replaced by a new one.
    EXPECT_EQ(id, FindCommandWindow()->GetId());
    EXPECT_EQ("Second", Title());
    EXPECT_EQ(scratchPath_ + "\\Alpha", Str(CurrentCommandDirectory()));
    int32_t windows = 0;
    // The list is a ring with g_WindowList as its head, so the walk ends on coming back to it; the
    // head itself is not counted.
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) ++windows;
    EXPECT_EQ(1, windows);

    // A file inside an archive: its whole path, the directory outside.
    Open(scratchPath_ + "\\p.zip:\\Docs\\in.txt", kPathIsFile, "Third");
    EXPECT_EQ(scratchPath_ + "\\p.zip:\\Docs\\in.txt ", Line());
    EXPECT_EQ(scratchPath_, Str(CurrentCommandDirectory()));

    // Read before Esc, because the window is gone afterwards and its width survives only in the
    // stored place.
    const int32_t width = FindCommandWindow()->GetClientWidth();
    PressKey(kKeyEscape);
    EXPECT_TRUE(SettleUntil([] { return FindCommandWindow() == nullptr; }));
    EXPECT_EQ(width, g_CommandWindowPlace.width);
}

TEST_F(CommandWindowTest, DropsGoIntoTheLineQuotedOrBecomeTheDirectory) {
    Open(scratch_);
    Type("type ");
    // On the edit field a dropped path is added to what was typed, with quotes here because of the
    // "&".
    Drop(kCommandEditId, kDragFile, scratchPath_ + "\\a&b.txt");
    EXPECT_EQ("type \"" + scratchPath_ + "\\a&b.txt\"", Line());
    Drop(kDirectoryLabelId, kDragDirectory, scratchPath_ + "\\a b dir");
    EXPECT_EQ(scratchPath_ + "\\a b dir", Str(CurrentCommandDirectory()));
    // A file dropped on the label selects its folder. No x.txt was created, so the kind and the
    // path decide, not the disk.
    Drop(kDirectoryLabelId, kDragFile, scratchPath_ + "\\Alpha\\x.txt");
    EXPECT_EQ(scratchPath_ + "\\Alpha", Str(CurrentCommandDirectory()));
}

TEST_F(CommandWindowTest, TheDirectoryLabelShowsItsContextMenuAndDragsTheDirectory) {
    Open(scratch_ + "\\Alpha");
    // The right button uses the same action codes as the left, shifted by kRightActionShift.
    constexpr int32_t kRightClick = kActionClick << kRightActionShift;
    constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
    // The menu's caller gets its window back after a while on the task
    // clock: the event runs in a task of its own while the clock moves.
    static bool menuDone;
    // Static because the lambdas handed on below capture nothing and can still reach it. A static
    // keeps its value when the test is repeated, hence the reset.
    menuDone = false;
    CreateTask(
        [](void*) {
            CommandWindow* window = FindCommandWindow();
            const WindowSerialId id = window->GetId();
            // Leaving here keeps menuDone false, so a failed lock shows up as a failed wait below.
            if (LockWindowBySerial(id) != window) return;
            window->OnEvent(ControlEvent{5, 5, kDirectoryLabelId, kRightClick});
            if (FindWindowBySerial(id)) UnlockWindowBySerial(id);
            menuDone = true;
        },
        nullptr, kTaskOrdinary);
    EXPECT_TRUE(SettleUntil([] {
        g_TestTicks += 100;
        return menuDone;
    }));
    // A drag starts once, while the button is held; its end adds nothing.
    Send(ControlEvent{5, 5, kDirectoryLabelId, kActionDrag});
    Send(ControlEvent{9, 0, kDirectoryLabelId, kActionDrag | kActionMoving});
    Send(ControlEvent{5, 5, kDirectoryLabelId, kRightDrag});
    // Four events give three entries: the moving one adds none, and the left and right drags are
    // noted alike.
    const std::vector<std::string> expected = {"menu " + scratchPath_ + "\\Alpha|-1",
                                               "drag " + scratchPath_ + "\\Alpha|1|-1",
                                               "drag " + scratchPath_ + "\\Alpha|1|-1"};
    EXPECT_EQ(expected, g_Started);
}

TEST_F(CommandWindowTest, TheChoosersInsertTheirPathAtTheCaretQuoted) {
    Open(scratch_);
    Type("type  x");
    // "type  x" has two blanks; offset 5 lies between them, so the insertion has to land in the
    // middle and leave " x" behind it.
    FindCommandWindow()->Edit()->SetTextWithCaret(AutoString(FindCommandWindow()->TypedText()), 5);
    g_ChooserAnswer = scratchPath_ + "\\a&b.txt";
    PressKey(kKeyCtrlEnter);
    EXPECT_EQ("type \"" + scratchPath_ + "\\a&b.txt\"| x", LineWithCaret());
    g_ChooserAnswer = scratchPath_ + "\\Alpha";
    PressKey(kKeyCtrlG);
    // The caret ended behind the first insertion, so the second follows it directly. No blank is
    // put between them, and the plain path gets no quotes.
    EXPECT_EQ("type \"" + scratchPath_ + "\\a&b.txt\"" + scratchPath_ + "\\Alpha| x", LineWithCaret());
    // A chooser left without a choice changes nothing.
    g_ChooserAnswer.clear();
    PressKey(kKeyCtrlEnter);
    // Both choosers start from the current directory, and the cancelled third call is noted too,
    // so the unchanged line does not come from a key that was ignored.
    const std::vector<std::string> asked = {"path " + scratchPath_ + "|*.*|\bProgram",
                                            "directory " + scratchPath_ + "||Choose a Directory",
                                            "path " + scratchPath_ + "|*.*|\bProgram"};
    EXPECT_EQ(asked, g_MenusShown);
    EXPECT_EQ("type \"" + scratchPath_ + "\\a&b.txt\"" + scratchPath_ + "\\Alpha| x", LineWithCaret());
}

}  // namespace
