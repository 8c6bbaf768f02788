// The file-selection dialog on real listings: it runs inside its
// constructor in a task of its own, as an edit field's browse button runs
// it, while the test plays its events, keys and drops. What leaves the
// dialog (context menus, item commands, the directory browser, drags,
// copies and dropped commands) is recorded through its services.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/file_window_environment.h"
#include "tests/windows/memory_default_root.h"
#include "tests/windows/selection_save_dialog.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/browser/directory_browser_dialog.h"
#include "windows/drops/file_window_drops.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_commands.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_dialogs_install.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"
#include "windows/selection/file_selection_services.h"

namespace {

// Both fixture folders end in a backslash because CopyFixture appends the bare file name to them.
const char kFileWindowFixtures[] = "W:\\tests\\windows\\file-window-fixtures\\";
const char kSelectionFixtures[] = "W:\\tests\\windows\\file-selection-fixtures\\";
// The title doubles as the search key: FindDialog takes the window that carries it for the dialog
// and casts it unchecked, so no other window in a test may use this text.
const char kTitle[] = "Choose a test path";
constexpr int32_t kFileKind = kPathIsFile;
constexpr int32_t kDirectoryKind = kPathIsDirectory;
constexpr int32_t kFixedFileKind = kChooseFileKind;
// Drives are counted from A: as 0, so W: is 22. The scratch tree lies on W:, which makes this the
// drive whose recent directories the tests read.
constexpr int32_t kDriveW = 'W' - 'A';
// A right click is the plain click code shifted into the right button's bits; the tests send
// kActionClick unshifted for the left button.
constexpr int32_t kRightClickCode = kActionClick << kRightActionShift;

// What left the dialog.
struct Asked {
    // The service's word, followed for most services by a number or title, such as "drag " plus
    // the item kind or "browser " plus the title. One string comparison then checks both.
    std::string what;
    std::string path;
    // Holds whatever mode or kind the service was handed. The directory browser's kind goes here
    // too, and a copy, which has neither, records 0.
    int32_t mode = 0;
};
// Shared by all the recorders below. Tests clear it just before the action they check, so that
// opening the dialog adds nothing to what they count.
std::vector<Asked> g_Asked;
// What the stand-in directory browser answers, and the start it was given.
std::string g_BrowserAnswer;

// The window's serial number is not recorded, so no test checks which window asked for the menu.
void RecordMenu(const RcString& path, int32_t mode, WindowSerialId) { g_Asked.push_back({"menu", Str(path), mode}); }
// The key number becomes part of the text, so a case that expects F4 fails if another key is
// passed on with the right item.
int RecordItemKey(WindowSerialId, int32_t key, const ItemRef& item) {
    g_Asked.push_back({"key " + std::to_string(key), Str(item.path), item.mode});
    return 1;
}
// Stands in for the modal directory browser and answers at once. The start path and kind are
// recorded before the answer is written, because path is both input and output. An empty
// g_BrowserAnswer acts as a cancel: false, with path left alone.
bool AnswerBrowser(WindowBase*, RcString* path, int32_t* kind, const RcString&, const RcString& title) {
    g_Asked.push_back({"browser " + Str(title), Str(*path), *kind});
    if (g_BrowserAnswer.empty()) return false;
    path->Assign(Text(g_BrowserAnswer));
    return true;
}
void RecordDrag(const RcString& path, int32_t kind, int32_t mode) {
    g_Asked.push_back({"drag " + std::to_string(kind), Str(path), mode});
}
void RecordDroppedCommand(DragItem*, const RcString& path, int32_t kind, int32_t mode) {
    g_Asked.push_back({"command " + std::to_string(kind), Str(path), mode});
}
// Records where the copy would go, not what is copied; the sources stay in the item, of which only
// the kind is noted.
void RecordCopy(DragItem* item, const RcString& target) {
    g_Asked.push_back({"copy " + std::to_string(item->kind), Str(target), 0});
}

// One run of a chooser in a task of its own, and what its caller's
// variables hold afterwards.
struct ChooserRun {
    // Input fields: the start path, the kind and the mask are handed to the dialog. The start is
    // never written back, so a test can compare it with the resulting path after a cancel.
    std::string start;
    int32_t kind = kFileKind;
    std::string mask;
    int32_t refusals = -1;  // 0 or more: the derived dialog with that many refusals
    // Becomes true as the task's last act. Until then the fields after it still hold their
    // defaults or are only partly filled.
    bool done = false;
    // The dialog's answer, 1 for accepted and 0 for not. The -1 tells a run that has not ended
    // from one that was cancelled.
    int32_t flag = -1;
    std::string path;
    int32_t resultKind = 0;
    SelectionSaveDialog* saveDialog = nullptr;
};

// Task body that plays the dialog's caller: it owns the path and kind variables the dialog works
// on, blocks until the dialog has ended, then copies what they hold into the run. The run must
// live until done is true, since the results are written through this pointer.
void RunChooser(void* argument) {
    auto* run = static_cast<ChooserRun*>(argument);
    RcString path;
    // The length is passed along with the characters, so an empty start gives an empty path, which
    // is the "no path at all" case.
    path.InitBuffer(run->start.data(), int32_t(run->start.size()));
    int32_t kind = run->kind;
    if (run->refusals >= 0) {
        // Starts at -1 rather than 0, so that a dialog that never wrote the flag would not look
        // like a cancelled one.
        int32_t flag = -1;
        // The constructor returns only when the dialog has ended, so the flag is final on the next
        // line. The pointer is not kept; results come back through the variables passed by
        // address.
        new SelectionSaveDialog(&path, &kind, Text(run->mask), Text(kTitle), &flag, run->refusals);
        run->flag = flag;
    } else {
        // As an edit field's browse button runs it.
        run->flag = g_UiUpcalls.browseForPath(nullptr, &path, &kind, Text(run->mask), Text(kTitle));
    }
    // The text is copied out before Release gives up the buffer.
    run->path = Str(path);
    run->resultKind = kind;
    path.Release();
    // Must stay last: a test waiting on done reads the flag, the path and the kind as soon as it
    // sees true.
    run->done = true;
}

// Walks the circular window list, whose head g_WindowList is itself a link but no window. Reaching
// the head again ends the walk, and an empty list ends it at once. With equal titles the first in
// list order wins.
WindowBase* FindWindowTitled(const std::string& title) {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        if (Str(window->GetTitle()) == title) return window;
    }
    return nullptr;
}

// Recognises the browser by its title, entry 133 of the text table, and gives null while no such
// window is in the list. Tests use that null to see that it has gone.
WindowBase* FindDirectoryBrowser() { return FindWindowTitled(GetText(133).CStr()); }

// Finds the plain and the derived dialog alike, since RunChooser gives both the same title. A
// caller that wants the derived type has to know from its own run that it is one.
FileSelectionDialog* FindDialog() {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        if (Str(window->GetTitle()) == kTitle) return static_cast<FileSelectionDialog*>(window);
    }
    return nullptr;
}

class FileSelectionTest : public ScriptedLoopTest {
protected:
    // The window environment has to stand before the dialog list and the dialogs' entries are
    // installed, and the recorders go in before any test opens a dialog. The scratch tree is built
    // afresh for each test.
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        CreateFileSelectionDialogList();
        InstallFileDialogs();
        // These are globals and outlive a test, so leftovers of the previous one are dropped here.
        g_Asked.clear();
        g_BrowserAnswer.clear();
        // All four services are replaced at once, by position: context menu, item key, directory
        // browser, dropped command. Two tests later put the real browser back into its place.
        g_FileSelectionServices = {RecordMenu, RecordItemKey, AnswerBrowser, RecordDroppedCommand};
        // Only this one entry of the drive bar's services is replaced; the others stay as the
        // environment set them. The same holds for the drop service below.
        g_DriveBarServices.startDrag = RecordDrag;
        g_FileWindowDropServices.runCopyForDrop = RecordCopy;
        // The process id in the name keeps test processes that run side by side out of each
        // other's trees. A leftover tree of an earlier process with the same id is removed first,
        // or creating the directory would fail.
        scratch = "W:\\fstest-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // Parents come before their children, because CreateDirectoryA makes only the last level
        // of a path.
        for (const char* dir : {"\\A", "\\A\\B", "\\A\\B\\C", "\\D"})
            ASSERT_TRUE(CreateDirectoryA((scratch + dir).c_str(), nullptr));
        // The only .TXT and the only .BIN file in this directory, so either mask leaves exactly
        // one of them, in row 0.
        WriteHostFile(scratch + "\\A\\F.TXT", "x");
        WriteHostFile(scratch + "\\A\\G.BIN", "y");
        // Not an archive at all: its root cannot be read.
        WriteHostFile(scratch + "\\BAD.ZIP", "no archive here");
        // Lies next to the plain files, so that the same directory offers a plain file, a
        // subdirectory and a container. The tests rely on its containing SUB\INNER.TXT.
        CopyFixture(kFileWindowFixtures, "A.ZIP", scratch + "\\A\\A.ZIP");
        // A container that itself holds A.ZIP, needed for the case of nested containers.
        CopyFixture(kSelectionFixtures, "N.VEL", scratch + "\\N.VEL");
    }
    // Undoes SetUp from the dialogs outwards: open dialogs are closed first, then the services
    // reset, then the dialog list and the environment taken down, and the files deleted last, when
    // nothing shows them any more.
    void TearDown() override {
        Settle();
        // Cancels dialogs that are still open, one per round. The Settle lets the cancelled one
        // leave the window list; otherwise the next round could find it again.
        while (FileSelectionDialog* dialog = FindDialog()) {
            Send(dialog, ControlEvent{0, 0, kSelectionCancelId, 0});
            Settle();
        }
        // Takes the recorders out, so that they do not stay in the global service tables for later
        // tests.
        ResetFileSelectionServices();
        ResetDriveBarServices();
        ResetFileWindowDropServices();
        DestroyFileSelectionDialogList();
        // Runs for each test, including those that never called Make on it.
        defaultRoot.Remove();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        ScriptedLoopTest::TearDown();
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. That return ends
    // only this helper, not SetUp. The FALSE lets the copy replace a file that already exists.
    static void CopyFixture(const char* folder, const char* name, const std::string& to) {
        const std::string from = std::string(folder) + name;
        ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << "fixture missing: " << from;
    }

    // Lets the other tasks run until the condition holds, and gives false after about 20 seconds
    // instead of hanging. The condition is tested before the first Settle, so one that already
    // holds returns without running any task. Callers decide whether a false is fatal.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x10 it gives 32.
            if (GetTickCount() - start > 20000) return false;
            Settle();
        }
        return true;
    }

    // Starts the run and waits until the dialog waits for the user (or has
    // closed at once).
    FileSelectionDialog* Open(ChooserRun* run) {
        // The dialog runs in this new task, not in the test's, so the test goes on while the
        // constructor has not returned yet.
        CreateTask(RunChooser, run, kTaskOrdinary);
        FileSelectionDialog* dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            dialog = FindDialog();
            // The window is listed before it is ready. It counts as waiting for the user once
            // nobody holds its lock, a directory has been read and the directory list exists. A
            // run that is already done also ends the wait, or a dialog that closed at once would
            // time out here.
            return run->done || (dialog && dialog->Lock().count == 0 && !dialog->CurrentDirectory().IsEmpty() &&
                                 dialog->GetDirectoryList());
        }));
        // Null means that the chooser ended without waiting for the user. Most tests treat this as
        // a failure; the one on the unreadable default root expects it.
        if (run->done) return nullptr;
        UseWindow(dialog);
        return dialog;
    }

    // An event as the input loop hands it over: with the dialog locked.
    static void Send(FileSelectionDialog* dialog, const ControlEvent& event) {
        // The serial number is taken first, because the event may close and free the dialog, after
        // which the pointer must not be followed.
        const WindowSerialId id = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(id));
        dialog->OnEvent(event);
        // Looks the window up by number and only compares the pointer. The unlock is skipped when
        // the event has removed the dialog, since there is no lock left to give back.
        if (FindWindowBySerial(id) == dialog) UnlockWindowBySerial(id);
        // The input task that would have carried the event ends here.
        SetTaskError(0);
    }
    // The counterpart of Send for drops, with the same care for a dialog that goes away meanwhile.
    // The item remains the caller's to free.
    static void Drop(FileSelectionDialog* dialog, DragItem* item) {
        const WindowSerialId id = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(id));
        dialog->OnDrop(item);
        if (FindWindowBySerial(id) == dialog) UnlockWindowBySerial(id);
        SetTaskError(0);
    }
    // A click on a list row (the row's index counted from the list's top).
    static void Click(FileSelectionDialog* dialog, int32_t listId, int32_t row, int32_t code) {
        ListBox* list = listId == kSelectionDirectoryListId ? static_cast<ListBox*>(dialog->GetDirectoryList())
                                                            : static_cast<ListBox*>(dialog->GetFileList());
        // Fails for a click on the file list in directory mode, where that list does not exist.
        ASSERT_NE(nullptr, list);
        // The event carries the row as seen in the window, so the scroll position is taken off:
        // row 7 with top item 5 is sent as 2.
        Send(dialog, ControlEvent{4, row - list->GetTopItem(), listId, code});
    }

    // The full path of each row from top to bottom: the levels down to the shown directory, then
    // what lies below it. A missing list gives an empty result.
    static std::vector<std::string> DirectoryRows(FileSelectionDialog* dialog) {
        std::vector<std::string> rows;
        DirectoryRowList* list = dialog->GetDirectoryList();
        for (int32_t row = 0; list && row < list->GetCount(); ++row)
            rows.push_back(Str(AutoString(dialog->RowPath(row))));
        return rows;
    }
    // Compares whole paths exactly, including case and a container's final colon. Gives -1 when
    // there is no such row, which callers check or let fail in the comparison that follows.
    static int32_t RowOf(FileSelectionDialog* dialog, const std::string& path) {
        const std::vector<std::string> rows = DirectoryRows(dialog);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == path) return int32_t(i);
        return -1;
    }
    // Gives -1 both for an unlisted file and for a dialog without a file list, so the mask test
    // can use it to show that a file has gone.
    static int32_t FileRowOf(FileSelectionDialog* dialog, const std::string& path) {
        FileRowList* list = dialog->GetFileList();
        for (int32_t row = 0; list && row < list->GetCount(); ++row)
            if (Str(AutoString(dialog->FilePath(row))) == path) return row;
        return -1;
    }
    // The current index is checked against both ends before it is used, so a list with no current
    // row, or with one past its rows, gives an empty string.
    static std::string CurrentFile(FileSelectionDialog* dialog) {
        FileRowList* list = dialog->GetFileList();
        if (!list || list->GetCurrent() < 0 || list->GetCurrent() >= list->GetCount()) return "";
        return Str(AutoString(dialog->FilePath(list->GetCurrent())));
    }
    static std::string PathEdit(FileSelectionDialog* dialog) {
        return Str(AutoString(dialog->GetEditTextById(kSelectionPathEditId)));
    }
    static std::string Shown(FileSelectionDialog* dialog) { return Str(dialog->CurrentDirectory()); }

    // Waits for the run to end and not just for the event: the task still has to write its results
    // into the run, which is a local variable of the test.
    void Cancel(FileSelectionDialog* dialog, ChooserRun* run) {
        Send(dialog, ControlEvent{0, 0, kSelectionCancelId, 0});
        EXPECT_TRUE(WaitFor([&] { return run->done; }));
    }

    // Ctrl+G on the directory list: the directory browser once it shows,
    // or null.
    WindowBase* OpenDirectoryBrowser(FileSelectionDialog* dialog) {
        // The key goes to the control that has the focus, so the directory list gets it first. The
        // browser opens from that list's current row.
        dialog->SetFocusControl(dialog->GetDirectoryList());
        PressKeyIn(dialog, kKeyCtrlG);
        WindowBase* browser = nullptr;
        // The assignment inside the condition keeps the window that ended the wait. After a
        // timeout the browser is null, which the callers check.
        EXPECT_TRUE(WaitFor([&] { return (browser = FindDirectoryBrowser()) != nullptr; }));
        return browser;
    }
    // The browser's Cancel, as the input loop hands it over; waits until
    // it has gone.
    static void CancelDirectoryBrowser(WindowBase* browser) {
        // The same locking as in Send, written out because the browser is no FileSelectionDialog.
        // Here too the event may free the window, so the number is fetched beforehand.
        const WindowSerialId id = browser->GetId();
        ASSERT_EQ(browser, LockWindowBySerial(id));
        browser->OnEvent(ControlEvent{0, 0, kBrowserCancelId, 0});
        if (FindWindowBySerial(id) == browser) UnlockWindowBySerial(id);
        SetTaskError(0);
        EXPECT_TRUE(WaitFor([] { return FindDirectoryBrowser() == nullptr; }));
    }

    std::string scratch;
    // An in-memory drive that takes the default root's place only in tests that call Make. Its
    // files have paths on B:.
    MemoryDefaultRoot defaultRoot;
};

// Each case opens on a start path, compares the shown directory with the nearest readable one, and
// cancels. The search goes upwards through missing directories and out of unreadable containers,
// and falls back to the default root when nothing on the path is left.
TEST_F(FileSelectionTest, StartsAtTheNearestDirectoryThatCanBeRead) {
    // This local string hides the fixture member of the same name. The member is not used in this
    // test, so the value is the environment's own default root.
    const std::string defaultRoot = Str(AutoString(GetDefaultDriveRoot()));
    struct Case {
        const char* what;
        std::string start;
        std::string shown;
        std::string currentFile;
    } const cases[] = {
        {"an existing directory", scratch + "\\A\\B", scratch + "\\A\\B", ""},
        {"a missing directory: its parent", scratch + "\\A\\GONE\\DEEPER", scratch + "\\A", ""},
        {"a file: its directory with the file current", scratch + "\\A\\G.BIN", scratch + "\\A",
         scratch + "\\A\\G.BIN"},
        {"a file in an archive", scratch + "\\A\\A.ZIP:\\SUB\\INNER.TXT", scratch + "\\A\\A.ZIP:\\SUB",
         scratch + "\\A\\A.ZIP:\\SUB\\INNER.TXT"},
        {"an unreadable archive: the directory holding it", scratch + "\\BAD.ZIP:\\SUB", scratch, ""},
        {"containers nested in each other", scratch + "\\N.VEL:\\A.ZIP:\\SUB", scratch + "\\N.VEL:\\A.ZIP:\\SUB",
         ""},
        {"a missing drive: the default root", "Q:\\NOWHERE", defaultRoot, ""},
        {"no path at all: the default root", "", defaultRoot, ""},
    };
    for (const Case& c : cases) {
        ChooserRun run;
        run.start = c.start;
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog) << c.what;
        EXPECT_EQ(c.shown, Shown(dialog)) << c.what;
        // The directory list ends its levels at the shown directory.
        const std::vector<std::string> rows = DirectoryRows(dialog);
        // Checked first because LevelCount is used as an index below; there must be at least one
        // row more than there are levels.
        ASSERT_GT(int32_t(rows.size()), dialog->LevelCount()) << c.what;
        // The row with index LevelCount is the shown directory itself; the rows before it are the
        // levels above it.
        EXPECT_EQ(c.shown, rows[size_t(dialog->LevelCount())]) << c.what;
        EXPECT_EQ(dialog->LevelCount(), dialog->GetDirectoryList()->GetCurrent()) << c.what;
        // An empty currentFile means that the case does not look, not that no file may be current.
        if (!c.currentFile.empty()) EXPECT_EQ(c.currentFile, CurrentFile(dialog)) << c.what;
        Cancel(dialog, &run);
        EXPECT_EQ(0, run.flag) << c.what;
        // The path is the untouched start even where the dialog had moved elsewhere: a cancelled
        // run from Q:\NOWHERE gives back Q:\NOWHERE, not the default root.
        EXPECT_EQ(c.start, run.path) << c.what;
    }
}

// When not even the default drive root can be read, the dialog gives up
// before it waits for the user: it closes, and the caller's variables keep
// what they held.
TEST_F(FileSelectionTest, AnUnreadableDefaultRootClosesTheDialogWithoutAResult) {
    // The list names the directories that refuse to be read: the empty string is the drive's root,
    // the other a directory on it. The climb from B:\LOCKED\X.TXT therefore finds nothing readable
    // at either level.
    PartlyUnreadable* drive = defaultRoot.Make({"", "\\LOCKED"});
    ASSERT_NE(nullptr, drive);
    // Gives the locked directory an existing file, so that the case fails on reading and not
    // because the path is missing.
    ASSERT_TRUE(drive->AddFile("\\LOCKED\\X.TXT"));
    struct Case {
        const char* what;
        std::string start;
    } const cases[] = {
        {"a missing drive", "Q:\\NOWHERE"},
        {"no path at all", ""},
        {"an unreadable directory on the default root", "B:\\LOCKED\\X.TXT"},
        {"the default root itself", "B:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserRun run;
        run.start = c.start;
        // Null is the wanted result here. It has to come from a finished run, which the next check
        // makes sure of, since a timeout without a window would also give null.
        EXPECT_EQ(nullptr, Open(&run));
        ASSERT_TRUE(run.done);
        EXPECT_EQ(nullptr, FindDialog());
        // The dialog must have left the list of file-selection dialogs as well as the window list.
        EXPECT_EQ(0, CountFileSelectionDialogs());
        EXPECT_EQ(0, run.flag);
        EXPECT_EQ(c.start, run.path);
        EXPECT_EQ(kFileKind, run.resultKind);
    }
}

// Each case opens on F.TXT, performs one gesture and compares all three results. With the plain
// file kind the returned kind follows the choice, so picking a directory turns it into the
// directory kind; a fixed kind comes back as it went in. Cancel and the close request return flag
// 0 and the start values.
TEST_F(FileSelectionTest, AcceptingGivesThePathEditAndItsKind) {
    const std::string a = scratch + "\\A";
    struct Case {
        const char* what;
        int32_t kind;
        // The gesture that has to end the dialog. It may free it, so the loop does not touch the
        // dialog after calling this.
        std::function<void(FileSelectionTest*, FileSelectionDialog*)> act;
        int32_t flag;
        std::string path;
        int32_t resultKind;
    } const cases[] = {
        {"a directory row, then OK", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             // The click only puts the row's path into the path edit; OK then takes the path from
             // there.
             Click(d, kSelectionDirectoryListId, RowOf(d, a + "\\B"), kActionClick);
             Send(d, ControlEvent{0, 0, kSelectionOkId, 0});
         },
         1, a + "\\B", kDirectoryKind},
        {"a file row, then OK", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             Click(d, kSelectionFileListId, FileRowOf(d, a + "\\F.TXT"), kActionClick);
             Send(d, ControlEvent{0, 0, kSelectionOkId, 0});
         },
         1, a + "\\F.TXT", kFileKind},
        {"a double click on a file", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             // No OK follows: the double click alone has to accept the file.
             Click(d, kSelectionFileListId, FileRowOf(d, a + "\\G.BIN"), kActionDoubleClick);
         },
         1, a + "\\G.BIN", kFileKind},
        {"a fixed icon kind stays", kFixedFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             Click(d, kSelectionFileListId, FileRowOf(d, a + "\\F.TXT"), kActionClick);
             Send(d, ControlEvent{0, 0, kSelectionOkId, 0});
         },
         1, a + "\\F.TXT", kFixedFileKind},
        {"a double click on the shown directory's row", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             // The row at LevelCount is the directory already shown. There is nothing further to
             // open, so a double click on it accepts the directory instead.
             Click(d, kSelectionDirectoryListId, d->LevelCount(), kActionClick);
             Click(d, kSelectionDirectoryListId, d->LevelCount(), kActionDoubleClick);
         },
         1, a, kDirectoryKind},
        {"Cancel", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) {
             Click(d, kSelectionFileListId, FileRowOf(d, a + "\\F.TXT"), kActionClick);
             Send(d, ControlEvent{0, 0, kSelectionCancelId, 0});
         },
         0, a + "\\F.TXT", kFileKind},
        {"the close request", kFileKind,
         [&](FileSelectionTest*, FileSelectionDialog* d) { Send(d, ControlEvent{0, 0, kEventCloseRequest, 0}); }, 0,
         a + "\\F.TXT", kFileKind},
    };
    for (const Case& c : cases) {
        ChooserRun run;
        // A file rather than its directory, so the cases that are not accepted have a path and
        // kind of their own to keep.
        run.start = a + "\\F.TXT";
        run.kind = c.kind;
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog) << c.what;
        c.act(this, dialog);
        ASSERT_TRUE(WaitFor([&] { return run.done; })) << c.what;
        EXPECT_EQ(c.flag, run.flag) << c.what;
        EXPECT_EQ(c.path, run.path) << c.what;
        EXPECT_EQ(c.resultKind, run.resultKind) << c.what;
    }
}

TEST_F(FileSelectionTest, DirectoryModeHasNoFileListAndRemembersTheChosenDirectory) {
    ChooserRun run;
    run.start = scratch + "\\A";
    run.kind = kChooseDirectoryKind;
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->IsDirectoryMode());
    // Choosing a directory leaves out both the file list and the mask edit that would filter it,
    // so code that works for both modes has to expect null here.
    EXPECT_EQ(nullptr, dialog->GetFileList());
    EXPECT_EQ(nullptr, dialog->FindControlById(kSelectionMaskEditId));
    // The plain dialog carries icon 9067, checked in a later test.
    EXPECT_EQ(9068, dialog->GetIconId());
    // A directory typed into the path edit, never shown, is accepted and
    // remembered itself.
    dialog->SetEditTextById(kSelectionPathEditId, Text(scratch + "\\D"));
    Send(dialog, ControlEvent{0, 0, kSelectionOkId, 0});
    ASSERT_TRUE(WaitFor([&] { return run.done; }));
    EXPECT_EQ(1, run.flag);
    EXPECT_EQ(scratch + "\\D", run.path);
    // The directory kind passed in is a fixed one and comes back unchanged instead of turning into
    // kDirectoryKind.
    EXPECT_EQ(kChooseDirectoryKind, run.resultKind);
    // Entry 0 of the drive's list is where the accepted directory is expected.
    EXPECT_EQ(scratch + "\\D", Str(AutoString(RecentDirectories::Get(kDriveW, 0))));
}

// OK must put one directory at the head of the drive's recent list: the chosen directory, or the
// one holding the chosen file. NEW.TXT is never created, so with a fixed file kind its directory
// has to come from the path alone. For a container path the list gets the real directory, here \A
// for \A\A.ZIP: as the choice.
TEST_F(FileSelectionTest, AnAcceptedFileIsRememberedByItsDirectoryAndACancelNot) {
    const std::string a = scratch + "\\A";
    struct Case {
        const char* what;
        int32_t kind;
        std::string clicked;  // a file made current by a click, or empty
        std::string typed;    // the path edit's text then, or empty
        int32_t button;
        std::string remembered;
    } const cases[] = {
        {"a clicked file", kFileKind, a + "\\F.TXT", "", kSelectionOkId, a},
        {"a typed file with a fixed kind", kFixedFileKind, "", a + "\\B\\C\\NEW.TXT", kSelectionOkId,
         a + "\\B\\C"},
        {"a typed directory", kFileKind, "", a + "\\B", kSelectionOkId, a + "\\B"},
        // A path inside a container counts as the directory holding it.
        {"a container root with a fixed kind", kFixedFileKind, "", a + "\\A.ZIP:", kSelectionOkId, a},
        {"cancelled", kFileKind, a + "\\F.TXT", "", kSelectionCancelId, "W:\\KEPT"},
    };
    for (const Case& c : cases) {
        ChooserRun run;
        run.start = a;
        run.kind = c.kind;
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog) << c.what;
        if (!c.clicked.empty()) Click(dialog, kSelectionFileListId, FileRowOf(dialog, c.clicked), kActionClick);
        if (!c.typed.empty()) dialog->SetEditTextById(kSelectionPathEditId, Text(c.typed));
        // What the dialog's own reading pushed gives way to a mark.
        Text kept("W:\\KEPT");
        // The list is overwritten after the dialog has opened and just before the button. Whatever
        // stands at entry 0 afterwards was put there by the button, and a cancel has to leave the
        // mark.
        RecentDirectories::Set(kDriveW, &kept.s, 1);
        Send(dialog, ControlEvent{0, 0, c.button, 0});
        ASSERT_TRUE(WaitFor([&] { return run.done; })) << c.what;
        EXPECT_EQ(c.remembered, Str(AutoString(RecentDirectories::Get(kDriveW, 0)))) << c.what;
    }
}

// Each case opens a new dialog, sets focus and current row, presses one key, and checks the
// directory shown, what was asked of the services and the state of the input loop.
TEST_F(FileSelectionTest, KeysOnTheListsActAndReleaseTheInputLoopOnce) {
    const std::string a = scratch + "\\A";
    struct Case {
        const char* what;
        bool fileList;
        std::string start;
        // When this is empty the row the dialog chose on opening stays current, which for the
        // directory list is the shown directory. That is why Apps without a row asks for the menu
        // of \A itself.
        std::string current;  // the row or file made current first; empty: none
        int32_t key;
        std::string shown;
        Asked asked;  // what left the dialog; empty: nothing
    } const cases[] = {
        {"Backspace: one level up", false, a + "\\B", "", kKeyBackspace, a, {}},
        {"'-': one level up", false, a + "\\B", "", '-', a, {}},
        {"Ctrl+Left: one level up", false, a + "\\B", "", kKeyCtrlLeft, a, {}},
        {"'*' opens the current row", false, a, a + "\\B", '*', a + "\\B", {}},
        {"'+' opens the current row", false, a, a + "\\B", '+', a + "\\B", {}},
        {"Ctrl+Right opens the current row", false, a, a + "\\B", kKeyCtrlRight, a + "\\B", {}},
        {"'\\' goes to the drive", false, a + "\\B", "", '\\', "W:", {}},
        {"Alt+Backspace goes to the drive", false, a + "\\B", "", kKeyAltBackspace, "W:", {}},
        {"Space: the row's context menu", false, a, a + "\\B", kKeySpace, a, {"menu", a + "\\B", kDirectoryKind}},
        {"Apps: the row's context menu", false, a, "", kKeyApps, a, {"menu", a, kDirectoryKind}},
        {"Ctrl+G: the browser from the row",
         false,
         a,
         a + "\\B",
         kKeyCtrlG,
         scratch + "\\D",
         {"browser Directory", a + "\\B", kChooseDirectoryKind}},
        {"an item command on the row",
         false,
         a,
         a + "\\B",
         kKeyF4,
         a,
         {"key " + std::to_string(kKeyF4), a + "\\B", kDirectoryKind}},
        {"Backspace in the file list", true, a + "\\B", "", kKeyBackspace, a, {}},
        {"'\\' in the file list", true, a, "", '\\', "W:", {}},
        {"Shift+F10: the file's context menu",
         true,
         a,
         a + "\\F.TXT",
         kKeyShiftF10,
         a,
         {"menu", a + "\\F.TXT", kFileKind}},
        {"Alt+F10: the browser from the directory",
         true,
         a,
         a + "\\F.TXT",
         kKeyAltF10,
         scratch + "\\D",
         {"browser Directory", a, kChooseDirectoryKind}},
        {"an item command on the file",
         true,
         a,
         a + "\\F.TXT",
         kKeyF4,
         a,
         {"key " + std::to_string(kKeyF4), a + "\\F.TXT", kFileKind}},
    };
    // Set for all cases, but only the two browser keys ask for it. Their dialogs then move to \D,
    // which shows that the answer is used.
    g_BrowserAnswer = scratch + "\\D";
    for (const Case& c : cases) {
        ChooserRun run;
        run.start = c.start;
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog) << c.what;
        ListBox* list = c.fileList ? static_cast<ListBox*>(dialog->GetFileList())
                                   : static_cast<ListBox*>(dialog->GetDirectoryList());
        ASSERT_NE(nullptr, list) << c.what;
        dialog->SetFocusControl(list);
        if (!c.current.empty()) {
            const int32_t row = c.fileList ? FileRowOf(dialog, c.current) : RowOf(dialog, c.current);
            // A row that is not listed gives -1, which must not be handed to the list as its
            // current row.
            ASSERT_GE(row, 0) << c.what;
            list->SetCurrentNoScroll(row);
        }
        // Makes sure that the list accepted the focus; otherwise the key would go to another
        // control and the case would test something else.
        ASSERT_EQ(list, dialog->GetFocusControl()) << c.what;
        // Cleared after opening and preparing, so that only what the key causes is counted.
        g_Asked.clear();
        g_InputTaskFaults = 0;
        PressKeyIn(dialog, c.key);
        // Where the shown directory does not change, the condition holds at once and no task runs,
        // so the service call must already be recorded when PressKeyIn returns. Only moves to
        // another directory get time to finish.
        EXPECT_TRUE(WaitFor([&] { return Shown(dialog) == c.shown; })) << c.what << ": " << Shown(dialog);
        EXPECT_EQ(0, g_InputTaskFaults) << c.what;
        // The key's handling must have given back the input loop exactly: a missing release leaves
        // the count above 0, and the fault counter above has to stay 0 too.
        EXPECT_EQ(0, g_InputLoopLock.count) << c.what;
        if (c.asked.what.empty()) {
            EXPECT_TRUE(g_Asked.empty()) << c.what;
        } else {
            ASSERT_EQ(1u, g_Asked.size()) << c.what;
            EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
            EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
            EXPECT_EQ(c.asked.mode, g_Asked[0].mode) << c.what;
        }
        Cancel(dialog, &run);
    }
}

// One dialog serves all the cases, because none of these actions may change the shown directory;
// each round checks that. Clicks below the rows stand for the shown directory, and dragging a
// container's row drags the file that holds it, without the final colon.
TEST_F(FileSelectionTest, MouseActionsOnTheListsGoWhereTheyShould) {
    const std::string a = scratch + "\\A";
    ChooserRun run;
    run.start = a;
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    struct Case {
        const char* what;
        int32_t listId;
        std::string row;  // empty: below the rows
        int32_t code;
        Asked asked;
    } const cases[] = {
        {"right click on a directory row", kSelectionDirectoryListId, a + "\\B", kRightClickCode,
         {"menu", a + "\\B", kDirectoryKind}},
        {"right click below the directory rows", kSelectionDirectoryListId, "", kRightClickCode,
         {"menu", a, kDirectoryKind}},
        {"drag of a directory row", kSelectionDirectoryListId, a + "\\B", kActionDrag,
         {"drag " + std::to_string(kDragDirectory), a + "\\B", kDirectoryKind}},
        {"drag of a container row: its file", kSelectionDirectoryListId, a + "\\A.ZIP:", kActionDrag,
         {"drag " + std::to_string(kDragFile), a + "\\A.ZIP", kFileKind}},
        {"right click on a file", kSelectionFileListId, a + "\\G.BIN", kRightClickCode,
         {"menu", a + "\\G.BIN", kFileKind}},
        {"right click below the files", kSelectionFileListId, "", kRightClickCode, {"menu", a, kDirectoryKind}},
        {"drag of a file", kSelectionFileListId, a + "\\F.TXT", kActionDrag,
         {"drag " + std::to_string(kDragFile), a + "\\F.TXT", kFileKind}},
    };
    for (const Case& c : cases) {
        const bool files = c.listId == kSelectionFileListId;
        ListBox* list = files ? static_cast<ListBox*>(dialog->GetFileList())
                              : static_cast<ListBox*>(dialog->GetDirectoryList());
        // A row past what the list can show stands for the empty space below the rows. It is
        // replaced when the case names a row.
        int32_t row = list->GetVisibleRows() + 1;
        if (!c.row.empty()) row = files ? FileRowOf(dialog, c.row) : RowOf(dialog, c.row);
        ASSERT_GE(row, 0) << c.what;
        g_Asked.clear();
        Click(dialog, c.listId, row, c.code);
        // There is no waiting here: menus and drags have to be asked for before the click's event
        // returns.
        ASSERT_EQ(1u, g_Asked.size()) << c.what;
        EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
        EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
        EXPECT_EQ(c.asked.mode, g_Asked[0].mode) << c.what;
        EXPECT_EQ(a, Shown(dialog)) << c.what;
    }
    Cancel(dialog, &run);
}

TEST_F(FileSelectionTest, TheMaskEditNarrowsTheFiles) {
    ChooserRun run;
    run.start = scratch + "\\A";
    run.mask = "*.TXT";
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    // F.TXT is in row 0 because nothing else in the directory matches the mask given by the
    // caller.
    EXPECT_EQ(0, FileRowOf(dialog, scratch + "\\A\\F.TXT"));
    EXPECT_EQ(-1, FileRowOf(dialog, scratch + "\\A\\G.BIN"));
    dialog->SetEditTextById(kSelectionMaskEditId, Text("*.BIN"));
    // The Enter event is sent by hand, as the edit field would send it. The checks follow without
    // waiting, so the files have to be listed again by the time Send returns.
    Send(dialog, ControlEvent{kEditEnterPressed, 0, kSelectionMaskEditId, kEditEventCode});
    EXPECT_EQ(-1, FileRowOf(dialog, scratch + "\\A\\F.TXT"));
    EXPECT_EQ(0, FileRowOf(dialog, scratch + "\\A\\G.BIN"));
    // The mask list's chooser put masks in: the same.
    dialog->SetEditTextById(kSelectionMaskEditId, Text("*.TXT"));
    Send(dialog, ControlEvent{kEditTextChosen, 0, kSelectionMaskEditId, kEditEventCode});
    EXPECT_EQ(0, FileRowOf(dialog, scratch + "\\A\\F.TXT"));
    Cancel(dialog, &run);
}

// What a drop does depends on the item and on the target. Files dropped on a list, or several
// files dropped on the dialog, are copied: into the directory or container under the point,
// otherwise into the shown directory. A single file or directory dropped on the dialog itself is
// opened instead, and commands go to the item under the point or to the shown directory.
TEST_F(FileSelectionTest, DropsCopyIntoTheShownDirectoryOrShowWhatWasDropped) {
    const std::string a = scratch + "\\A";
    struct Case {
        const char* what;
        int32_t kind;
        std::string path;  // the dropped path, or the one path of a list
        int32_t target;
        std::string under;  // the row under the point; empty: none
        Asked asked;        // empty what: nothing asked
        std::string shown;
        std::string maskEdit;  // empty: not looked at
    } const cases[] = {
        {"several files on the dialog", kDragFileList, scratch + "\\D", kSelectionDropClient, "",
         {"copy " + std::to_string(kDragFileList), a, 0}, a, ""},
        {"a file on a directory row", kDragFile, scratch + "\\A\\F.TXT", kSelectionDirectoryListId, a + "\\B",
         {"copy " + std::to_string(kDragFile), a + "\\B", 0}, a, ""},
        {"a file on the directory list below its rows", kDragFile, scratch + "\\A\\F.TXT",
         kSelectionDirectoryListId, "", {"copy " + std::to_string(kDragFile), a, 0}, a, ""},
        {"a file on an archive in the file list", kDragFile, scratch + "\\D", kSelectionFileListId,
         a + "\\A.ZIP", {"copy " + std::to_string(kDragFile), a + "\\A.ZIP:", 0}, a, ""},
        {"a file on a plain file in the file list", kDragFile, scratch + "\\D", kSelectionFileListId,
         a + "\\F.TXT", {"copy " + std::to_string(kDragFile), a, 0}, a, ""},
        {"commands on the dialog", kDragOneCommand, "", kSelectionDropClient, "",
         {"command " + std::to_string(kItemIsDirectory), a, kDirectoryKind}, a, ""},
        {"commands on a file", kDragOneCommand, "", kSelectionFileListId, a + "\\F.TXT",
         {"command " + std::to_string(kItemIsFile), a + "\\F.TXT", kFileKind}, a, ""},
        {"commands on a container row", kDragOneCommand, "", kSelectionDirectoryListId, a + "\\A.ZIP:",
         {"command " + std::to_string(kItemIsFile), a + "\\A.ZIP", kFileKind}, a, ""},
        {"a path on the mask edit", kDragFile, scratch + "\\A\\A.ZIP:\\SUB\\INNER.TXT", kSelectionMaskEditId, "",
         {}, a, "INNER.TXT"},
        {"a directory on the dialog", kDragDirectory, scratch + "\\A\\B\\C", kSelectionDropClient, "", {},
         scratch + "\\A\\B\\C", ""},
        {"a file on the dialog opens as a container", kDragFile, scratch + "\\A\\A.ZIP", kSelectionDropWindow, "",
         {}, scratch + "\\A\\A.ZIP:", ""},
    };
    for (const Case& c : cases) {
        ChooserRun run;
        run.start = a;
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog) << c.what;
        // The data pointer starts as null and is filled below to suit the kind: a list of strings,
        // a single string or a list of commands. The last value tells a directory from a file.
        auto* item =
            new DragItem{nullptr, 0, 0, c.kind, c.target, c.kind == kDragDirectory ? kDirectoryKind : kFileKind};
        if (c.kind == kDragFileList) {
            CountedList* paths = NewCountedList();
            // A copy goes into the list, because the Text is a temporary that ends with this
            // statement.
            paths->InsertAt(NewStringCopy(Text(c.path)), 0);
            item->data = paths;
        } else if (c.kind == kDragFile || c.kind == kDragDirectory) {
            item->data = NewStringCopy(Text(c.path));
        } else {
            // The command list stays empty; the recorder only notes which item the commands were
            // meant for.
            item->data = NewCountedList();
        }
        // For targets other than the file list the directory list only supplies the measures for
        // the point.
        ListBox* list = c.target == kSelectionFileListId ? static_cast<ListBox*>(dialog->GetFileList())
                                                         : static_cast<ListBox*>(dialog->GetDirectoryList());
        // Lies beyond the visible rows, so without a named row the point falls on empty space.
        int32_t row = list->GetVisibleRows() + 2;
        if (!c.under.empty())
            row = c.target == kSelectionFileListId ? FileRowOf(dialog, c.under) : RowOf(dialog, c.under);
        ASSERT_GE(row, 0) << c.what;
        // Turns the row into a height inside the list, one pixel below the row's upper edge. With
        // row 3, top item 1 and a pitch of 16 this is 33, in the row that begins at 32.
        item->y = (row - list->GetTopItem()) * list->GetPitch() + 1;
        g_Asked.clear();
        Drop(dialog, item);
        // The item is freed before the wait, so whatever the dialog still does after OnDrop has to
        // work without it.
        FreeDragItem(item);
        // A dropped directory or container may be read after the drop has returned, hence the
        // wait. For copies and commands the directory stays and this holds at once.
        EXPECT_TRUE(WaitFor([&] { return Shown(dialog) == c.shown; })) << c.what << ": " << Shown(dialog);
        if (c.asked.what.empty()) {
            EXPECT_TRUE(g_Asked.empty()) << c.what;
        } else {
            ASSERT_EQ(1u, g_Asked.size()) << c.what;
            EXPECT_EQ(c.asked.what, g_Asked[0].what) << c.what;
            EXPECT_EQ(c.asked.path, g_Asked[0].path) << c.what;
            EXPECT_EQ(c.asked.mode, g_Asked[0].mode) << c.what;
        }
        if (!c.maskEdit.empty())
            EXPECT_EQ(c.maskEdit, Str(AutoString(dialog->GetEditTextById(kSelectionMaskEditId)))) << c.what;
        Cancel(dialog, &run);
    }
}

// Checks what a derived dialog may count on: its additional height is added to the minimum, its
// own control gets its events, unhandled ones reach the base, and it can refuse OK without ending
// the run.
TEST_F(FileSelectionTest, ADerivedDialogKeepsTheBaseContract) {
    // The plain dialog's least size, for the room the derived one adds.
    int32_t plainWidth = 0, plainHeight = 0;
    {
        ChooserRun plain;
        plain.start = scratch + "\\A";
        FileSelectionDialog* dialog = Open(&plain);
        ASSERT_NE(nullptr, dialog);
        dialog->GetMinimumSize(&plainWidth, &plainHeight);
        Cancel(dialog, &plain);
    }
    ChooserRun run;
    run.start = scratch + "\\A\\F.TXT";
    // One refusal: the first OK is turned down, the second goes through. Any value from 0 up makes
    // RunChooser build the derived dialog.
    run.refusals = 1;
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    // The cast is right because this run asked for refusals, and RunChooser then creates a
    // SelectionSaveDialog.
    auto* save = static_cast<SelectionSaveDialog*>(dialog);
    // Its own field was there when its Layout first ran.
    EXPECT_GE(save->layoutsWithField, 1);
    int32_t width = 0, height = 0;
    dialog->GetMinimumSize(&width, &height);
    // Only the height grows. The width has to match the plain dialog's, measured above on the same
    // directory.
    EXPECT_EQ(plainWidth, width);
    EXPECT_EQ(plainHeight + kSaveDialogExtraHeight, height);
    // Its box lies in the room below the lists and the edits, above OK.
    Control* box = dialog->FindControlById(kSaveDialogBoxId);
    ASSERT_NE(nullptr, box);
    EXPECT_GT(box->GetTop(), dialog->GetDirectoryList()->GetBottom());
    EXPECT_GT(box->GetTop(), dialog->FindControlById(kSelectionPathEditId)->GetBottom());
    EXPECT_GT(box->GetTop(), dialog->FindControlById(kSelectionMaskEditId)->GetBottom());
    EXPECT_LT(box->GetBottom(), dialog->FindControlById(kSelectionOkId)->GetTop());
    // Its own events stay with it, the rest reach the base.
    Send(dialog, ControlEvent{1, 0, kSaveDialogBoxId, kActionClick});
    EXPECT_EQ(1, save->ownEvents);
    Click(dialog, kSelectionFileListId, FileRowOf(dialog, scratch + "\\A\\G.BIN"), kActionClick);
    // The click was not one of the derived dialog's own events, so the changed path edit shows
    // that the base class received it.
    EXPECT_EQ(scratch + "\\A\\G.BIN", PathEdit(dialog));
    // OK is refused once: the dialog stays and the caller's flag stays 0.
    Send(dialog, ControlEvent{0, 0, kSelectionOkId, 0});
    // Gives the dialog's task the chance to end, so that the check on done below would notice a
    // refusal that closes the dialog after all.
    Settle();
    EXPECT_EQ(1, save->refused);
    EXPECT_FALSE(run.done);
    EXPECT_EQ(dialog, FindDialog());
    // The refusal is used up, so the same event now accepts the path that the earlier click left
    // in the path edit.
    Send(dialog, ControlEvent{0, 0, kSelectionOkId, 0});
    ASSERT_TRUE(WaitFor([&] { return run.done; }));
    EXPECT_EQ(1, run.flag);
    EXPECT_EQ(scratch + "\\A\\G.BIN", run.path);
    EXPECT_EQ(kFileKind, run.resultKind);
}

TEST_F(FileSelectionTest, TheBrowseEntriesOfTheProgramAreTheDialogs) {
    // The edit fields' entries are the file selection and the browser.
    EXPECT_NE(nullptr, g_UiUpcalls.browseForPath);
    EXPECT_NE(nullptr, g_UiUpcalls.browseForDirectory);
    ChooserRun run;
    run.start = scratch + "\\D";
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    // Counts the dialogs in the file-selection list: one while it waits, and none after the cancel
    // below.
    EXPECT_EQ(1, CountFileSelectionDialogs());
    EXPECT_EQ(9067, dialog->GetIconId());
    Cancel(dialog, &run);
    EXPECT_EQ(0, CountFileSelectionDialogs());
}

TEST_F(FileSelectionTest, CtrlGOpensTheDirectoryBrowserAsTheDialogsModalChild) {
    // Replaces the recorder from SetUp with the real browser, so a second window opens in place of
    // a prepared answer. TearDown resets the entry.
    g_FileSelectionServices.browseDirectory = RunDirectoryBrowser;
    ChooserRun run;
    run.start = scratch + "\\A";
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    g_Asked.clear();
    g_InputTaskFaults = 0;
    WindowBase* browser = OpenDirectoryBrowser(dialog);
    ASSERT_NE(nullptr, browser);
    // The browser has to be registered as the dialog's modal child, not just be open; the release
    // test below depends on that link.
    EXPECT_EQ(browser, dialog->GetModalChild());
    EXPECT_EQ(0, g_InputTaskFaults);
    // The browser's Cancel: the dialog shows what it showed.
    CancelDirectoryBrowser(browser);
    // The link must be cleared when the browser closes, or the dialog would go on taking itself
    // for blocked.
    EXPECT_EQ(nullptr, dialog->GetModalChild());
    EXPECT_EQ(scratch + "\\A", Shown(dialog));
    Cancel(dialog, &run);
    EXPECT_EQ(0, run.flag);
}

// Releases drive B: as a format does, in a task of its own.
void ReleaseDriveB(void* done) {
    // The flag is set only after this call returns, so a test that waits for it knows that the
    // whole release has been carried out.
    ReleaseDialogsOnPath(Text("B:"));
    *static_cast<bool*>(done) = true;
}

// Drive B: released sends the dialog to the default root, B: itself,
// which cannot be read. Alone, the dialog closes; with the directory
// browser open as its modal child it empties its lists and waits to read
// again, and gives up when the browser has closed. Either way the caller's
// flag stays 0 and its path as it was.
TEST_F(FileSelectionTest, GivingUpOnTheDefaultRootWaitsForTheModalChild) {
    // Only the root refuses to be read here. B:\SUB can be read, so the dialog opens normally and
    // has something to lose when the drive is released.
    PartlyUnreadable* drive = defaultRoot.Make({""});
    ASSERT_NE(nullptr, drive);
    ASSERT_TRUE(drive->AddFile("\\SUB\\R.TXT"));
    // The real browser is needed, since the prepared answer returns at once and never leaves a
    // modal child open.
    g_FileSelectionServices.browseDirectory = RunDirectoryBrowser;
    for (const bool withBrowser : {false, true}) {
        SCOPED_TRACE(withBrowser ? "the browser open" : "no modal child");
        ChooserRun run;
        run.start = "B:\\SUB\\R.TXT";
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog);
        // Proves that the dialog really stands on B: before the release; a fallback elsewhere
        // would make the rest meaningless.
        ASSERT_EQ("B:\\SUB", Shown(dialog));
        WindowBase* browser = nullptr;
        if (withBrowser) {
            browser = OpenDirectoryBrowser(dialog);
            ASSERT_NE(nullptr, browser);
        }
        bool released = false;
        // The release runs in a task of its own while the test keeps the others going through
        // WaitFor.
        CreateTask(ReleaseDriveB, &released, kTaskOrdinary);
        ASSERT_TRUE(WaitFor([&] { return released; }));
        if (browser) {
            EXPECT_EQ(dialog, FindDialog());
            EXPECT_FALSE(run.done);
            // With the browser open the dialog may not close under its child, so it only notes
            // that it has to read again.
            EXPECT_TRUE(dialog->IsReloadPending());
            // The old listing has to be gone even though the dialog stays, and both lists are
            // empty, so nothing on the released drive is shown or held meanwhile.
            EXPECT_EQ(nullptr, dialog->Holder().listing);
            EXPECT_EQ(0, dialog->GetDirectoryList()->GetCount());
            EXPECT_EQ(0, dialog->GetFileList()->GetCount());
            // Closing the browser lets the postponed reading take place. It fails on the root of
            // B:, and so the run ends without any further input from the test.
            CancelDirectoryBrowser(browser);
        }
        ASSERT_TRUE(WaitFor([&] { return run.done; }));
        EXPECT_EQ(nullptr, FindDialog());
        EXPECT_EQ(0, run.flag);
        // The caller still has the original file path, although the dialog had shown its directory
        // and then lost it.
        EXPECT_EQ(run.start, run.path);
    }
}

}  // namespace
