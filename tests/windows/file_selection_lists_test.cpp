// The file-selection dialog's two lists on real listings: the directory
// rows (the drive, the shown path's levels, the subdirectories and
// container files) with their indent and icons, the path edit each list
// writes, the listing's events on both lists, a file made current by name,
// the release for an operation with the reload or the notice's time-out,
// and the operations of the open dialogs' list.
#include <windows.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/saved_windows.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/ticks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/drives/floppy_reservation.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "tests/fs/support/host_files.h"
#include "tests/menus/dialog_test_support.h"
#include "tests/support/string_helpers.h"
#include "tests/windows/file_window_environment.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_list.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"

namespace {

// The archive the fixture step made with zip: DIR\X.TXT, DIR\Y.DAT,
// DIR\SUB\Z.TXT, DIR\INNER.ZIP and TOP.TXT.
const char kFixtureArchive[] = "W:\\tests\\windows\\selection-list-fixtures\\A.ZIP";

// The keys and the name prefix of a saved window's section.
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextDialogKey = 642;
constexpr int kTextSavedWindowKey = 765;

// A dialog run as a browse button runs it: in a task of its own, which
// waits inside the constructor until the dialog has closed.
struct DialogRun {
    DialogRun(std::string startPath, int32_t pathKind, std::string maskList)
        : path(std::move(startPath)), kind(pathKind), mask(std::move(maskList)) {}

    std::string path;
    int32_t kind;
    std::string mask;
    // This and the fields below keep their starting values until the dialog's constructor has
    // returned, so a test must call WaitForReturn before it reads them.
    std::string resultPath;
    int32_t resultKind = 0;
    // Stays -1 while the dialog is open; the tests expect 1 after OK and 0 after Cancel or a close
    // request.
    int32_t flag = -1;
    // BrowseTask sets this last, so once it is true the path, kind and flag are filled in.
    bool returned = false;
};

// The argument is a DialogRun that must outlive the task, because the results are written to it
// only after the dialog has closed. The path and the kind go in as start values and come back as
// results through the same variables.
void BrowseTask(void* argument) {
    DialogRun& run = *static_cast<DialogRun*>(argument);
    RcString path;
    path.InitBuffer(run.path.data(), int32_t(run.path.size()));
    int32_t kind = run.kind;
    int32_t flag = -1;
    const Text mask(run.mask);
    const Text title("Choose");
    new BrowseDialog(&path, &kind, mask, title, &flag, nullptr);
    // The path has to be copied out before Release gives up the string.
    run.resultPath = Str(path);
    path.Release();
    run.resultKind = kind;
    run.flag = flag;
    run.returned = true;
}

// The ticks the tests step by hand.
uint32_t g_SteppedTicks = 0;
// The tick source is handed over as a plain function, so its value lives in a global that the
// tests can move forward.
uint32_t SteppedTicks() { return g_SteppedTicks; }

// Gives each test a scratch tree on drive W: and the window environment a dialog needs. A test
// makes a DialogRun with Run, passes it to Open, acts on the dialog through Locked or Click, and
// checks its rows and path edit. Dialogs that a test leaves open are cancelled in TearDown.
class FileSelectionListsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        StartFileWindowEnvironment();
        CreateFileSelectionDialogList();
        // Set by hand because this fixture fills in the opener itself; TearDown calls
        // ResetSavedWindowOpeners for it.
        g_SavedWindowOpeners.reloadDialog = StartReloadDialogTask;
        // The process id keeps test processes that run at the same time out of each other's files.
        scratch = "W:\\WINSEL-" + std::to_string(GetCurrentProcessId());
        // Process ids come round again, so a tree left by an earlier run may bear the same name
        // and would make CreateDirectoryA fail.
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        // A parent must stand before its children in this list, because CreateDirectoryA makes
        // only the last level of a path.
        for (const char* folder : {"\\SYSTEM", "\\SYSTEM\\DRIVERS", "\\SYSTEM\\COLOR", "\\SYSTEM\\Spool", "\\OTHER"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        for (const char* file : {"\\SYSTEM\\B.TXT", "\\SYSTEM\\A.TXT", "\\SYSTEM\\C.DAT"})
            WriteHostFile(scratch + file, "text\r\n");
        ASSERT_TRUE(CopyFileA(kFixtureArchive, (scratch + "\\SYSTEM\\A.ZIP").c_str(), FALSE))
            << "the fixture step makes " << kFixtureArchive;
    }
    // Undoes the test's changes in an order that also works after a failed assertion has left a
    // test halfway. The dialogs must close while the environment and the run records still exist,
    // since their tasks write into those records.
    void TearDown() override {
        // The real ticks come back and the ending flag is cleared before the first Settle, so the
        // dialogs close under normal conditions even if a test stopped with either one changed.
        SetTickSourceForTesting(nullptr);
        g_UserInterfaceEnding = false;
        Settle();
        // Cancels the dialog at index 0 each time, as the next one moves up when it has gone. The
        // limit of 20 rounds keeps a dialog that will not close from hanging the test program.
        for (int round = 0; CountFileSelectionDialogs() > 0 && round < 20; ++round) Cancel(FileSelectionDialogAt(0));
        Settle();
        DestroyFileSelectionDialogList();
        ResetSavedWindowOpeners();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        DialogTest::TearDown();
    }

    // A run the fixture keeps: its task writes the results when the dialog
    // closes, which may be in TearDown.
    DialogRun& Run(const std::string& path, int32_t kind, const std::string& mask) {
        runs.emplace_back(path, kind, mask);
        return runs.back();
    }

    // Opens a dialog and waits until it shows its directory.
    FileSelectionDialog* Open(DialogRun* run) {
        // The count taken beforehand tells the new dialog from those already open; it is then
        // looked for at the end of the list.
        const int32_t before = CountFileSelectionDialogs();
        CreateTask(BrowseTask, run, kTaskOrdinary);
        for (int round = 0; round < 200; ++round) {
            Settle();
            if (CountFileSelectionDialogs() > before) {
                FileSelectionDialog* dialog = FileSelectionDialogAt(CountFileSelectionDialogs() - 1);
                // A dialog can be in the list before its directory has been read. Waiting for the
                // listing means that the callers find filled rows.
                if (dialog->Holder().listing) return dialog;
            }
        }
        ADD_FAILURE() << "no dialog showed " << run->path;
        // The failure is already recorded here, but the test goes on, so each caller checks for
        // nullptr before it uses the dialog.
        return nullptr;
    }

    void Cancel(FileSelectionDialog* dialog) { Click(dialog, kSelectionCancelId); }

    // Waits for the dialog's task to return from the constructor.
    static void WaitForReturn(const DialogRun& run) {
        // The wait is bounded, so a dialog that stays open fails the test and does not hang it. A
        // failed ASSERT leaves only this helper; the caller goes on and then compares the starting
        // values of the run.
        for (int round = 0; round < 200 && !run.returned; ++round) Settle();
        ASSERT_TRUE(run.returned) << "the dialog did not close";
    }

    // The dialog acts with its lock held, as from the input loop.
    template <class Action>
    static void Locked(FileSelectionDialog* dialog, Action action) {
        // The id is read before the action, because the action may close the dialog and make the
        // pointer useless.
        const WindowSerialId id = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(id));
        action();
        // Unlocks only if the id still leads to the same dialog. The pointer is compared here and
        // not followed, so this also holds when the action has closed the dialog.
        if (FindFileSelectionDialog(id) == dialog) UnlockWindowBySerial(id);
        // An error the action left on this task is dropped, so it cannot be taken for one of a
        // later step.
        SetTaskError(0);
        Settle();
    }

    // Returns the row texts from top to bottom, including rows scrolled out of view, since it asks
    // the list for its items and not for what was drawn.
    static std::vector<std::string> DirectoryRows(FileSelectionDialog* dialog) {
        std::vector<std::string> rows;
        DirectoryRowList* list = dialog->GetDirectoryList();
        for (int32_t row = 0; row < list->GetCount(); ++row) rows.push_back(RowText(list, row));
        return rows;
    }
    static std::vector<std::string> FileRows(FileSelectionDialog* dialog) {
        std::vector<std::string> rows;
        FileRowList* list = dialog->GetFileList();
        for (int32_t row = 0; row < list->GetCount(); ++row) rows.push_back(RowText(list, row));
        return rows;
    }
    static std::string RowText(ListBox* list, int32_t row) {
        ListItem item;
        list->GetItem(row, &item);
        AutoString text(item.text);
        return Str(text);
    }
    static int32_t RowIcon(ListBox* list, int32_t row) {
        ListItem item;
        list->GetItem(row, &item);
        // GetItem fills in the text too, so it is handed to an AutoString even though only the
        // icon is wanted.
        AutoString text(item.text);
        return item.icon;
    }
    static std::string PathEdit(FileSelectionDialog* dialog) {
        return Str(AutoString(dialog->GetEditTextById(kSelectionPathEditId)));
    }

    // Room for the deepest row's text beside the file list.
    static void Widen(FileSelectionDialog* dialog) {
        Locked(dialog, [&] { dialog->Resize(800, 500, kResizeKeepCentre); });
    }

    // The x of the text record the directory list drew in a row.
    static int32_t TextLeftInRow(FileSelectionDialog* dialog, int32_t row) {
        // Looks through the dialog's display records for a text in the list's own pane that meets
        // the row's band. With a pitch of 16 and the top item at 1, row 3 covers y 32 to 47. A row
        // that is scrolled out of view or was not drawn gives -1. The x includes the list's
        // horizontal scroll, so callers add GetOffset or compare two rows.
        DirectoryRowList* list = dialog->GetDirectoryList();
        const int32_t pitch = list->GetPitch();
        const int32_t y = (row - list->GetTopItem()) * pitch;
        DisplayList& records = dialog->GetDisplayList();
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
            // The band ends at pitch - 1 so that it does not touch the first line of the next row.
            // The pane has to match because the file list draws its records into the same display
            // list.
            if (r->pane == list->GetPane() && r->kind == kDisplayText && r->Meets(0, y, 4000, y + pitch - 1))
                return r->left;
        }
        return -1;
    }

    // A change of the shown directory's file system, as an operation makes it.
    FileSystem* OpenScratch() { return OpenFileSystem(Text(scratch.substr(0, 2)), kCreateNever); }
    static void CloseFileSystem(FileSystem* fileSystem) {
        // Release is called with the lock held, and callers must not use the pointer after this.
        fileSystem->Lock();
        fileSystem->Release(1);
    }
    // Drops the two characters of the drive: "W:\WINSEL-12" becomes "\WINSEL-12", the form the
    // file system's own calls take here.
    std::string Inner(const std::string& path) const { return path.substr(2); }

    std::string scratch;
    // A std::list, because Run hands out references and the tasks hold pointers to the elements.
    // Adding another run must not move the earlier ones, as growth of a vector would.
    std::list<DialogRun> runs;
};

// --- The rows -----------------------------------------------------------------

TEST_F(FileSelectionListsTest, DirectoryRowsAreTheDriveTheLevelsAndTheEntriesEachLevelNineteenPixelsIn) {
    // The expected rows come in three groups: the path down to the shown directory, its
    // subdirectories, and its container files. A.ZIP is in both lists, with a colon as a directory
    // row and without one as a file.
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsDirectory, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    Widen(dialog);
    // Drops the drive and the backslash after it, three characters, which leaves the folder name
    // as its row shows it.
    const std::string winsel = scratch.substr(3);
    // Directories first, then container files, each by name without case.
    EXPECT_EQ(DirectoryRows(dialog),
              (std::vector<std::string>{"W:", winsel, "SYSTEM", "COLOR", "DRIVERS", "Spool", "A.ZIP:"}));
    DirectoryRowList* list = dialog->GetDirectoryList();
    EXPECT_EQ(list->GetCurrent(), 2) << "the shown directory's level is current";
    // The text of each row stands 19 pixels per level further right.
    const int32_t base = TextLeftInRow(dialog, 0) + list->GetOffset();
    ASSERT_GE(base, 0) << "row 0 was not drawn";
    const struct {
        int32_t row;
        int32_t indent;
    } levels[] = {{1, 19}, {2, 38}, {3, 57}, {6, 57}};
    // Row 1 is one level in and stands at 19, and row 2 stands at 38. Rows 3 and 6 are both
    // children of SYSTEM, so a subdirectory and a container file share 3 * 19 = 57.
    for (const auto& level : levels) {
        EXPECT_EQ(TextLeftInRow(dialog, level.row) + list->GetOffset() - base, level.indent)
            << "row " << level.row << " of " << list->GetVisibleRows() << " from " << list->GetTopItem();
        // With the indent taken off, each row must be as wide as its margin, icon, one blank and
        // text. The indent is thus part of the item's width, which the list needs to know how far
        // it can scroll sideways.
        EXPECT_EQ(list->ItemWidth(level.row) - level.indent,
                  kListItemMargin + TextWidth(Text(DirectoryRows(dialog)[size_t(level.row)])) + g_SmallIconWidth +
                      g_FontMetrics.blankWidth)
            << "row " << level.row;
    }
    EXPECT_EQ(RowIcon(list, 0), GetDriveIconId(DriveIndexOfRoot(Text("W:"))));
    EXPECT_EQ(RowIcon(list, 6), kIconArchiveSmall) << "a container file shows its archive icon";
    const struct {
        int32_t row;
        std::string path;
    } paths[] = {{0, "W:"},
                 {1, scratch},
                 {2, scratch + "\\SYSTEM"},
                 {3, scratch + "\\SYSTEM\\COLOR"},
                 {6, scratch + "\\SYSTEM\\A.ZIP:"},
                 {7, ""}};
    // A level row gives the path down to that level, and rows below the shown directory add their
    // own name. Row 7 is one past the last row and must give an empty path.
    for (const auto& path : paths) EXPECT_EQ(Str(AutoString(dialog->RowPath(path.row))), path.path) << path.row;
    // The files the mask admits, container files among them.
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"A.TXT", "A.ZIP", "B.TXT", "C.DAT"}));
    EXPECT_EQ(Str(AutoString(dialog->FilePath(2))), scratch + "\\SYSTEM\\B.TXT");
}

TEST_F(FileSelectionListsTest, InsideAnArchiveItsRowIsTheNameWithAColonAndTheArchiveIcon) {
    // The start path names a file, so the dialog opens the directory that holds it, here one
    // inside the archive. The colon after A.ZIP marks the step from the host's directories into
    // the container.
    DialogRun& run = Run(scratch + "\\SYSTEM\\A.ZIP:\\DIR\\X.TXT", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Str(dialog->CurrentDirectory()), scratch + "\\SYSTEM\\A.ZIP:\\DIR");
    // The start path's file is current in the file list, which has the focus.
    FileRowList* files = dialog->GetFileList();
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"INNER.ZIP", "X.TXT", "Y.DAT"}));
    // X.TXT is at index 1, after INNER.ZIP: the file list sorts container files among the others
    // by name.
    EXPECT_EQ(files->GetCurrent(), 1);
    EXPECT_EQ(dialog->GetFocusControl(), files);
    EXPECT_EQ(PathEdit(dialog), scratch + "\\SYSTEM\\A.ZIP:\\DIR\\X.TXT");
    const std::string winsel = scratch.substr(3);
    // The path levels now go through the archive, so "A.ZIP:" is a level at row 3 and DIR, the
    // shown directory, is row 4. SUB and INNER.ZIP are its children.
    EXPECT_EQ(DirectoryRows(dialog),
              (std::vector<std::string>{"W:", winsel, "SYSTEM", "A.ZIP:", "DIR", "SUB", "INNER.ZIP:"}));
    Widen(dialog);
    DirectoryRowList* list = dialog->GetDirectoryList();
    EXPECT_EQ(RowIcon(list, 3), kIconArchiveSmall) << "the archive's level row";
    EXPECT_EQ(RowIcon(list, 4), kIconDirectorySmall) << "levels inside a container ask for the default icon";
    EXPECT_EQ(RowIcon(list, 6), kIconArchiveSmall) << "a container inside the archive";
    // SUB is a child of DIR, so they are one indent apart. Both x values carry the same scroll
    // offset, which cancels out.
    EXPECT_EQ(TextLeftInRow(dialog, 5) - TextLeftInRow(dialog, 4), kDirectoryRowIndent);
}

// --- The path edit from each list ----------------------------------------------

struct RowCase {
    const char* what;
    int32_t kind;
    const char* typed;  // written into the path edit first ("" leaves it)
    int32_t row;        // made current in the directory list
    const char* edit;   // the path edit afterwards, below the scratch folder
    // The kind expected back after OK. For the fixed kinds it equals the kind the dialog was
    // opened with.
    int32_t resultKind;
};

// The rows are those of SYSTEM: 0 the drive, 1 the scratch folder, 2 SYSTEM, 3 COLOR, 4 DRIVERS, 5
// Spool and 6 "A.ZIP:". In the fixed-kind case with SAVED.TXT typed, choosing row 3 replaces the
// directory in front of the name, which gives "\SYSTEM\COLOR\SAVED.TXT". A typed path that ends in
// a backslash has no name to keep, but its backslash stays: row 5 gives "\SYSTEM\Spool\".
const RowCase kRowCases[] = {
    {"a directory row writes its path", kPathIsFile, "", 3, "\\SYSTEM\\COLOR", kPathIsDirectory},
    {"the archive row ends in a colon", kPathIsFile, "", 6, "\\SYSTEM\\A.ZIP:", kPathIsDirectory},
    {"a level row", kPathIsFile, "", 1, "", kPathIsDirectory},
    {"directory mode: a typed name follows the selection", kChooseDirectoryKind, "\\SYSTEM\\NEW", 4,
     "\\SYSTEM\\DRIVERS\\NEW", kChooseDirectoryKind},
    {"directory mode without a typed name", kChooseDirectoryKind, "", 4, "\\SYSTEM\\DRIVERS", kChooseDirectoryKind},
    {"a fixed kind keeps the typed file name", kChooseFileKind, "\\SYSTEM\\SAVED.TXT", 3,
     "\\SYSTEM\\COLOR\\SAVED.TXT", kChooseFileKind},
    {"a fixed kind with no name", kChooseFileKind, "\\SYSTEM\\", 5, "\\SYSTEM\\Spool\\", kChooseFileKind},
};

TEST_F(FileSelectionListsTest, TheDirectoryListWritesThePathEditByMode) {
    // Each case opens a dialog of its own and closes it with OK, so no typed text or selection
    // carries over to the next one.
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.what);
        DialogRun& run = Run(scratch + "\\SYSTEM", c.kind, "*.*");
        FileSelectionDialog* dialog = Open(&run);
        ASSERT_NE(dialog, nullptr);
        // The typing must come before the selection, because choosing a row reads the name that
        // stands in the edit at that moment.
        if (*c.typed) Type(dialog, kSelectionPathEditId, scratch + c.typed);
        Locked(dialog, [&] { dialog->GetDirectoryList()->SetCurrent(c.row, false); });
        EXPECT_EQ(PathEdit(dialog), scratch + c.edit);
        // OK must hand back just what the edit shows, so the result path is checked against the
        // same text as the edit.
        Click(dialog, kSelectionOkId);
        WaitForReturn(run);
        EXPECT_EQ(run.flag, 1);
        EXPECT_EQ(run.resultPath, scratch + c.edit);
        EXPECT_EQ(run.resultKind, c.resultKind) << "directory rows give -1; a fixed kind never changes";
    }
}

TEST_F(FileSelectionListsTest, TheFileListWritesTheFilesPathAndKind) {
    // Opened with the directory kind on purpose: the file kind expected at the end can then only
    // come from choosing a file row.
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsDirectory, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    Locked(dialog, [&] { dialog->GetFileList()->SetCurrent(3, false); });
    EXPECT_EQ(PathEdit(dialog), scratch + "\\SYSTEM\\C.DAT");
    Click(dialog, kSelectionOkId);
    WaitForReturn(run);
    EXPECT_EQ(run.flag, 1);
    EXPECT_EQ(run.resultPath, scratch + "\\SYSTEM\\C.DAT");
    EXPECT_EQ(run.resultKind, kPathIsFile);
}

TEST_F(FileSelectionListsTest, AFileNamedByTheStartPathIsCurrentAndScrolledIntoView) {
    for (int i = 0; i < 60; ++i) {
        char name[32];
        // The two-digit numbers make name order equal number order, so F45.TXT is row 45.
        wsprintfA(name, "\\OTHER\\F%02d.TXT", i);
        WriteHostFile(scratch + name, "f\r\n");
    }
    DialogRun& run = Run(scratch + "\\OTHER\\F45.TXT", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    FileRowList* files = dialog->GetFileList();
    ASSERT_EQ(files->GetCount(), 60);
    const int32_t visible = files->GetVisibleRows();
    ASSERT_LT(visible, 43) << "the list must be shorter than the files for the scroll to show";
    EXPECT_EQ(files->GetCurrent(), 45);
    // The top row is chosen so that two more rows show below the current one. With 20 visible rows
    // the top is 28, the last visible row is 47, and row 45 is third from the bottom.
    EXPECT_EQ(files->GetTopItem(), 45 - visible + 3);
    EXPECT_EQ(dialog->GetFocusControl(), files);
    EXPECT_EQ(PathEdit(dialog), scratch + "\\OTHER\\F45.TXT");
}

// --- Listing events ---------------------------------------------------------------

TEST_F(FileSelectionListsTest, ListingEventsKeepBothListsInStep) {
    // The mask lets only .TXT files into the file list. The directory rows do not follow it:
    // "A.ZIP:" stays there throughout the test.
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsFile, "*.TXT");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    const std::string winsel = scratch.substr(3);
    ASSERT_EQ(FileRows(dialog), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    // The changes go through a file system opened here beside the dialog's own use of the drive,
    // so the dialog can learn of them only from the events they send.
    FileSystem* fileSystem = OpenScratch();
    ASSERT_NE(fileSystem, nullptr);
    const std::string system = Inner(scratch) + "\\SYSTEM";
    // Builds the name in the file system's case mode. Whoever calls it has to release the string.
    auto name = [&](const std::string& text) {
        FileNameString n;
        n.Init(Text(text), fileSystem->GetCaseMode());
        return n;
    };
    auto rename = [&](const char* from, const char* to) {
        FileNameString directory = name(system), oldName = name(from), newName = name(to);
        EXPECT_EQ(1, fileSystem->RenameEntryAndNotify(directory, oldName, newName, 0, nullptr)) << from;
        directory.Release(), oldName.Release(), newName.Release();
        SetTaskError(0);
        // The events reach the dialog while the tasks run, so the lists may be compared only after
        // this.
        Settle();
    };
    // A file renamed to a name the mask rejects leaves the file list; one
    // renamed to a name it admits comes in at its place.
    rename("A.TXT", "A.BAK");
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"B.TXT"}));
    // C.DAT had no row before, as the mask rejected it; under its new name it must be added, and
    // ahead of B.TXT.
    rename("C.DAT", "0.TXT");
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"0.TXT", "B.TXT"}));
    // A renamed directory moves to its new sorted place; the selection
    // follows it.
    Locked(dialog, [&] { dialog->GetDirectoryList()->SetCurrent(4, false); });
    ASSERT_EQ(PathEdit(dialog), scratch + "\\SYSTEM\\DRIVERS");
    rename("DRIVERS", "ZDRIVERS");
    EXPECT_EQ(DirectoryRows(dialog),
              (std::vector<std::string>{"W:", winsel, "SYSTEM", "COLOR", "Spool", "ZDRIVERS", "A.ZIP:"}));
    // ZDRIVERS now sorts after Spool, so the selection has moved with it from row 4 to row 5.
    EXPECT_EQ(dialog->GetDirectoryList()->GetCurrent(), 5);
    // A new directory and a removed one.
    {
        FileNameString path = name(system + "\\BIN");
        EXPECT_EQ(1, fileSystem->CreateDirectoryAndNotify(path, 0));
        path.Release();
        path = name(system + "\\COLOR");
        // The removal is called with the file system's lock held, whereas the creation above takes
        // place without it.
        fileSystem->Lock();
        EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(path, nullptr));
        fileSystem->Unlock();
        path.Release();
        SetTaskError(0);
        Settle();
    }
    EXPECT_EQ(DirectoryRows(dialog),
              (std::vector<std::string>{"W:", winsel, "SYSTEM", "BIN", "Spool", "ZDRIVERS", "A.ZIP:"}));
    // Files written and read again come in by the mask; an archive joins
    // the directory rows.
    WriteHostFile(scratch + "\\SYSTEM\\N.TXT", "n\r\n");
    // These files are written straight to the host, past the file system object, so no event tells
    // of them until the listing is read again below. N.DAT is there to be rejected by the mask.
    WriteHostFile(scratch + "\\SYSTEM\\N.DAT", "n\r\n");
    ASSERT_TRUE(CopyFileA(kFixtureArchive, (scratch + "\\SYSTEM\\B.ZIP").c_str(), FALSE));
    {
        FileNameString directory = name(system);
        // Compares the cached listing with the disk as it is now; this one call has to bring N.TXT
        // into the file list and B.ZIP into the directory rows.
        fileSystem->RereadCachedListing(directory);
        directory.Release();
        SetTaskError(0);
        Settle();
    }
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"0.TXT", "B.TXT", "N.TXT"}));
    EXPECT_EQ(DirectoryRows(dialog), (std::vector<std::string>{"W:", winsel, "SYSTEM", "BIN", "Spool", "ZDRIVERS",
                                                               "A.ZIP:", "B.ZIP:"}));
    CloseFileSystem(fileSystem);
}

TEST_F(FileSelectionListsTest, AShownDirectoryThatGoesSendsTheDialogToItsParent) {
    // The dialog shows the very directory that is about to be removed, so it cannot just drop a
    // row but has to go elsewhere.
    DialogRun& run = Run(scratch + "\\SYSTEM\\COLOR", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    FileSystem* fileSystem = OpenScratch();
    ASSERT_NE(fileSystem, nullptr);
    FileNameString path;
    path.Init(Text(Inner(scratch) + "\\SYSTEM\\COLOR"), fileSystem->GetCaseMode());
    fileSystem->Lock();
    EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(path, nullptr));
    fileSystem->Unlock();
    path.Release();
    SetTaskError(0);
    CloseFileSystem(fileSystem);
    // The dialog reads the parent directory while the tasks run, so this polls for a limited
    // number of rounds. The check after it reports the path if the dialog never gets there.
    for (int round = 0; round < 100 && Str(dialog->CurrentDirectory()) != scratch + "\\SYSTEM"; ++round) Settle();
    EXPECT_EQ(Str(dialog->CurrentDirectory()), scratch + "\\SYSTEM");
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"A.TXT", "A.ZIP", "B.TXT", "C.DAT"}));
}

// --- The release for an operation ---------------------------------------------------

class FileSelectionReleaseTest : public FileSelectionListsTest {
protected:
    // Time stands still unless a test steps it: the notice waits for the
    // reload however slowly the test runs.
    void SetUp() override {
        FileSelectionListsTest::SetUp();
        g_SteppedTicks = 1000;
        // Installed after the base SetUp, so the environment starts on the real ticks; the base
        // TearDown puts those back.
        SetTickSourceForTesting(SteppedTicks);
    }
    // Releases the shown directory as a delete or a format does; the
    // number of the section the dialog wrote, or -1.
    int32_t ReleaseShown(FileSelectionDialog* dialog) {
        // Does what an operation does before it needs a directory for itself: it asks the file
        // system to make every user of the subtree let go. The dialog answers by saving a section,
        // whose number comes back through the vector. A result of -1 means that not exactly one
        // section was reported.
        FileSystem* fileSystem = OpenScratch();
        EXPECT_NE(fileSystem, nullptr);
        if (!fileSystem) return -1;
        FileNameString inner;
        inner.Init(AutoString(GetInnerPart(dialog->CurrentDirectory())), fileSystem->GetCaseMode());
        SortedVector closed;
        // The entries are section numbers cast to pointers, not objects. The vector must therefore
        // not own them, and FreeArray below gives back only the array.
        closed.Init(kVectorNotOwning);
        RcString* message = fileSystem->ReleaseSubtree(inner, &closed, kFloppyNotReserved);
        // A null message means the release succeeded; otherwise it is a string this method has to
        // delete.
        EXPECT_EQ(message, nullptr);
        if (message) DeleteString(message);
        inner.Release();
        const int32_t number = closed.Count() == 1 ? int32_t(intptr_t(closed.GetAt(0))) : -1;
        closed.FreeArray();
        CloseFileSystem(fileSystem);
        // Lets the dialog's notice open before the tests look for it.
        Settle();
        return number;
    }
    // A saved window's section name is the prefix from the text table followed directly by its
    // number.
    static std::string SectionOf(int32_t number) { return Str(GetText(kTextSavedWindowKey)) + std::to_string(number); }
    // Reads under the configuration lock. A failed read shows as a task error and not in the
    // value, so the error is taken and turned into -1; that also keeps it from reaching later
    // steps.
    static int32_t SectionValue(const std::string& section, int key) {
        LockConfig();
        const int32_t value = ReadConfigInt(Text(section), GetText(key), INT32_MIN, INT32_MAX);
        UnlockConfig();
        return TakeTaskError(1) == 0 ? value : -1;
    }
    // Checks both ends of the link: the dialog's stored id must lead to a living window, and the
    // dialog must have a modal child. An id left behind by a closed notice does not count as open.
    static bool NoticeOpen(FileSelectionDialog* dialog) {
        return dialog->NoticeWindowId() != -1 && FindWindowBySerial(dialog->NoticeWindowId()) != nullptr &&
               dialog->GetModalChild() != nullptr;
    }
};

TEST_F(FileSelectionReleaseTest, AReleasedDialogShowsTheNoticeWritesItsSectionAndReadsItsDirectoryAgain) {
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    const int32_t number = ReleaseShown(dialog);
    ASSERT_GE(number, 0) << "the dialog saved no section";
    const std::string section = SectionOf(number);
    EXPECT_EQ(SectionValue(section, kTextWindowTypeKey), kSavedFileDialog);
    // The section holds the dialog's id, since the dialog stays open and the restore has to find
    // that one and not open another.
    EXPECT_EQ(SectionValue(section, kTextDialogKey), dialog->GetId());
    ASSERT_EQ(FindFileSelectionDialog(dialog->GetId()), dialog) << "the dialog stays open";
    EXPECT_TRUE(NoticeOpen(dialog));
    EXPECT_TRUE(dialog->IsReloadPending());
    // Without a listing the dialog no longer holds the directory, so the operation can delete or
    // format it. Both lists have to be empty too, as their rows came from that listing.
    EXPECT_EQ(dialog->Holder().listing, nullptr) << "it let go of its directory";
    EXPECT_EQ(dialog->GetDirectoryList()->GetCount(), 0);
    EXPECT_EQ(dialog->GetFileList()->GetCount(), 0);
    EXPECT_FALSE(run.returned);
    // The operation is over: the restore reads the directory again and
    // closes the notice.
    RestoreSavedWindow(Text(section), false);
    // The ticks stand still here, so the notice can close only because of the reload, never
    // because its time ran out.
    for (int round = 0; round < 100 && dialog->Holder().listing == nullptr; ++round) Settle();
    EXPECT_EQ(Str(dialog->CurrentDirectory()), scratch + "\\SYSTEM");
    EXPECT_FALSE(dialog->IsReloadPending());
    EXPECT_EQ(dialog->NoticeWindowId(), -1);
    EXPECT_EQ(dialog->GetModalChild(), nullptr);
    EXPECT_EQ(FileRows(dialog), (std::vector<std::string>{"A.TXT", "A.ZIP", "B.TXT", "C.DAT"}));
    // A lock left behind by the release or the reload would block later input to the dialog, so
    // the count must be back at 0.
    EXPECT_EQ(dialog->Lock().count, 0) << "nobody keeps the dialog's lock";
    Cancel(dialog);
    WaitForReturn(run);
    EXPECT_EQ(run.flag, 0);
}

TEST_F(FileSelectionReleaseTest, WithoutAReloadTheNoticeClosesAfterSixtyOneLooksAndTheDialogShowsTheDefaultRoot) {
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    ASSERT_GE(ReleaseShown(dialog), 0);
    ASSERT_TRUE(NoticeOpen(dialog));
    // Each round first checks that the notice is still open, then moves the ticks on by one look's
    // interval and lets the tasks run. The check in the last round shows that the notice does not
    // close one look too early.
    for (int32_t look = 1; look <= kReleaseNoticeLooks; ++look) {
        EXPECT_TRUE(NoticeOpen(dialog)) << "closed before wait " << look;
        g_SteppedTicks += kReleaseNoticeLookMs;
        Settle();
    }
    // Closing the notice and reading the root may take a few more rounds. The ticks do not move in
    // this loop, so no further look comes due.
    for (int round = 0; round < 50 && dialog->NoticeWindowId() != -1; ++round) Settle();
    EXPECT_EQ(dialog->NoticeWindowId(), -1);
    EXPECT_EQ(dialog->GetModalChild(), nullptr);
    AutoString root(GetDefaultDriveRoot());
    // The directory may be gone after the operation, so the dialog falls back to the default
    // drive's root and does not try the old path.
    EXPECT_EQ(Str(dialog->CurrentDirectory()), Str(root));
    EXPECT_FALSE(dialog->IsReloadPending());
    EXPECT_EQ(dialog->Lock().count, 0);
}

TEST_F(FileSelectionReleaseTest, WhileTheProgramEndsTheDialogWritesNoSection) {
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    const std::string section = "EndSection";
    g_UserInterfaceEnding = true;
    int saved = -1;
    // SaveState is called directly, without a release by a file system, so that its return value
    // can be checked. A result of 0 means that nothing was saved.
    Locked(dialog, [&] { saved = dialog->SaveState(Text(section)); });
    // Cleared at once, so that only SaveState runs under the ending flag and the checks below work
    // normally.
    g_UserInterfaceEnding = false;
    EXPECT_EQ(saved, 0);
    LockConfig();
    EXPECT_FALSE(ConfigSectionExists(Text(section)));
    UnlockConfig();
    EXPECT_EQ(dialog->NoticeWindowId(), -1);
    EXPECT_EQ(dialog->GetModalChild(), nullptr) << "no notice keeps the closing end waiting";
    EXPECT_FALSE(dialog->IsReloadPending());
    // The end's close request closes it.
    Send(dialog, ControlEvent{0, 0, kEventCloseRequest, 0});
    // The close request has to end the dialog as Cancel does: the constructor returns and the flag
    // is 0. An open notice would stand in the way as a modal child.
    WaitForReturn(run);
    EXPECT_EQ(run.flag, 0);
}

// --- The open dialogs' list ---------------------------------------------------------

TEST_F(FileSelectionListsTest, AReleasedContainerSendsTheDialogsInsideItToTheDirectoryHoldingIt) {
    // One dialog is inside the archive and the other in an unrelated directory, so the test shows
    // who is moved and who is left alone.
    DialogRun& inside = Run(scratch + "\\SYSTEM\\A.ZIP:\\DIR", kPathIsFile, "*.*");
    DialogRun& outside = Run(scratch + "\\OTHER", kPathIsFile, "*.*");
    FileSelectionDialog* first = Open(&inside);
    ASSERT_NE(first, nullptr);
    FileSelectionDialog* second = Open(&outside);
    ASSERT_NE(second, nullptr);
    // The path is in lower case while the dialog opened "A.ZIP:", so the match must ignore case.
    ReleaseDialogsOnPath(Text(scratch + "\\SYSTEM\\a.zip:"));
    Settle();
    EXPECT_EQ(Str(first->CurrentDirectory()), scratch + "\\SYSTEM");
    // The edit must change with the directory; otherwise OK would hand back a path inside the
    // released container.
    EXPECT_EQ(PathEdit(first), scratch + "\\SYSTEM");
    EXPECT_EQ(Str(second->CurrentDirectory()), scratch + "\\OTHER");
    // Both dialogs are checked, because the walk over the list must leave no lock behind, whether
    // or not it moved the dialog.
    EXPECT_EQ(first->Lock().count, 0);
    EXPECT_EQ(second->Lock().count, 0);
}

TEST_F(FileSelectionListsTest, ADriveScanLaysOutTheDialogsWithAnOlderDriveBarUnlessTheyWaitToReload) {
    DialogRun& run = Run(scratch + "\\SYSTEM", kPathIsFile, "*.*");
    FileSelectionDialog* dialog = Open(&run);
    ASSERT_NE(dialog, nullptr);
    // A dialog remembers the drive generation its bar was built for. A difference from the current
    // generation is what marks the bar as outdated.
    EXPECT_EQ(dialog->BarDriveGeneration(), DriveGeneration());
    RaiseDriveGeneration();
    RefreshDialogsAfterDriveScan();
    Settle();
    EXPECT_EQ(dialog->BarDriveGeneration(), DriveGeneration());
    // The seven rows are the drive, the scratch folder, SYSTEM, its three subdirectories and
    // "A.ZIP:".
    EXPECT_EQ(DirectoryRows(dialog).size(), 7u) << "the lists came back with the layout";
    // A dialog that let go of its directory keeps its bar until it reads one.
    Locked(dialog, [&] { dialog->SaveState(Text("Held")); });
    // Saving its state has put the dialog into the waiting state without a real operation. Its
    // generation is noted now so that the refresh below can be seen to pass it over.
    const uint32_t before = dialog->BarDriveGeneration();
    RaiseDriveGeneration();
    RefreshDialogsAfterDriveScan();
    EXPECT_EQ(dialog->BarDriveGeneration(), before);
    // Ends the wait as the end of an operation would, so the notice is gone before TearDown
    // cancels the dialog.
    Locked(dialog, [&] { dialog->ReloadAfterRelease(); });
    EXPECT_EQ(dialog->GetModalChild(), nullptr);
    LockConfig();
    // SaveState wrote this section into the configuration, so the test removes it to keep it from
    // later tests.
    DeleteConfigSection(Text("Held"));
    UnlockConfig();
}

}  // namespace
