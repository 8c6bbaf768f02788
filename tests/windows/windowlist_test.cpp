// The window information text of file windows, with the space figures its
// task asks the file system for, and the window-list dialog through which
// the user chooses the window whose marks an operation takes: its rows,
// its answers, and how it follows windows that come and go.
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/size_text.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/menus/dialog_test_support.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "ui/controls/key_control.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/info/window_info_text.h"
#include "windows/info/window_information.h"
#include "windows/windowlist/window_choice.h"
#include "windows/windowlist/window_list_dialog.h"

namespace {

// Expected texts are built from the text table by number, so the tests check which texts appear
// and in what order without repeating their wording.
std::string T(int id) { return Str(GetText(id)); }

bool Has(const std::string& text, int id) { return text.find(T(id)) != std::string::npos; }

std::string SizeText(int32_t width, uint64_t size) { return Str(AutoString(FormatSizeText(width, size))); }

// Held in 64 bits so that products such as 5 * (2 * kGigabyte - 1) do not wrap.
constexpr uint64_t kGigabyte = uint64_t{1} << 30;

// The file lines' sizes as the text shows them.
constexpr int32_t kInfoSizeWidth = 6;

// --- the information text

struct EntrySpec {
    bool directory;
    bool marked;
    bool held;
    uint64_t size;
};

// Starts from zeroed totals, since AddInfoEntry adds each entry to what is already there.
WindowInfoTotals TotalsOf(const std::vector<EntrySpec>& entries) {
    WindowInfoTotals totals = {};
    for (const EntrySpec& e : entries) AddInfoEntry(&totals, e.directory, e.marked, e.held, e.size);
    return totals;
}

// The path is fixed to T:\DATA, which the checks on the start of the text rely on.
std::string InfoText(int32_t type, bool incomplete, const WindowInfoTotals* totals) {
    return Str(AutoString(BuildWindowInfoText(type, incomplete, Text("T:\\DATA"), totals)));
}

// The same totals go into each case, so a group of lines that is absent is absent because of the
// window type. The two tree types show no counts, and the multi-directory and search-result
// windows show file lines without directory lines.
TEST(WindowInfoTextTest, KindCompletenessAndCountsFollowTheWindowType) {
    const WindowInfoTotals totals = TotalsOf({{false, true, false, 10}, {true, false, false, 0}});
    const struct Case {
        const char* label;
        int32_t type;
        bool incomplete;
        int kindText;
        int completenessText;
        bool fileLines;
        bool directoryLines;
    } cases[] = {
        {"directory window", kDirectoryWindow, false, 596, 600, true, true},
        {"filtered directory window", kDirectoryWindow, true, 596, 602, true, true},
        {"multi-directory window", kMultiDirectoryWindow, false, 597, 600, true, false},
        {"search results", kSearchResultWindow, true, 599, 602, true, false},
        {"tree window", kTreeWindow, false, 598, 600, false, false},
        {"tree with closed branches", kFolderTreeWindow, true, 598, 601, false, false},
        {"directory pane of a tree", kTreeDirectoryWindow, false, 599, 600, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = InfoText(c.type, c.incomplete, &totals);
        // Position 0 is demanded, not merely a match: the kind, the completeness and the path must
        // open the text in this order.
        EXPECT_EQ(0u, text.find(T(595) + T(c.kindText) + T(c.completenessText) + T(603) + "T:\\DATA")) << text;
        EXPECT_EQ(c.fileLines, Has(text, 604)) << text;
        // Text 607 introduces the marked figures of files and of directories alike. It can be tied
        // to fileLines because no case here has directory lines without file lines.
        EXPECT_EQ(c.fileLines, Has(text, 607)) << text;
        EXPECT_EQ(c.directoryLines, Has(text, 609)) << text;
    }
}

TEST(WindowInfoTextTest, FileAndDirectoryLinesCountAllMarkedAndHeldEntries) {
    // The sizes are chosen so that a sum shows which entries went into it: 100 + 2000 + 30000 =
    // 32100 for all files, 32000 for the two marked ones and 30000 for the held one. The file that
    // is both marked and held must count in both figures.
    const WindowInfoTotals totals = TotalsOf({
        {false, false, false, 100},
        {false, true, false, 2000},
        {false, true, true, 30000},
        {true, true, false, 0},
        {true, false, true, 0},
        {true, false, false, 0},
    });
    const std::string text = InfoText(kDirectoryWindow, false, &totals);
    const std::string files = T(604) + T(605) + SizeText(kInfoSizeWidth, 32100) + T(606) + "3" + T(213) + T(607) +
                              SizeText(kInfoSizeWidth, 32000) + T(606) + "2" + T(213) + T(608) +
                              SizeText(kInfoSizeWidth, 30000) + T(606) + "1" + T(213);
    const std::string directories = T(609) + T(605) + "3" + T(607) + "1" + T(608) + "1";
    // Searching for the joined string also proves that the directory lines follow the file lines
    // with nothing between them.
    EXPECT_NE(std::string::npos, text.find(files + directories)) << text;
}

// Totals past 4 GB (many large files in a multi-directory window) are
// summed in 64 bits.
TEST(WindowInfoTextTest, TotalsAboveFourGigabytesAreShownWhole) {
    std::vector<EntrySpec> entries;
    // Each file has 2147483647 bytes, which still fits in 32 signed bits, but the five add up to
    // 10737418235 and the three marked ones to 6442450941. Both sums would be cut short in 32
    // bits.
    for (int i = 0; i < 5; ++i) entries.push_back({false, i < 3, false, 2 * kGigabyte - 1});
    const WindowInfoTotals totals = TotalsOf(entries);
    EXPECT_EQ(5 * (2 * kGigabyte - 1), totals.fileSize);
    const std::string text = InfoText(kMultiDirectoryWindow, false, &totals);
    EXPECT_NE(std::string::npos, text.find(T(605) + SizeText(kInfoSizeWidth, 5 * (2 * kGigabyte - 1)) + T(606) +
                                           "5" + T(213)))
        << text;
    EXPECT_NE(std::string::npos, text.find(T(607) + SizeText(kInfoSizeWidth, 3 * (2 * kGigabyte - 1)) + T(606) +
                                           "3" + T(213)))
        << text;
}

TEST(WindowInfoTextTest, EntriesOfAListingAreSummedByTheirFlags) {
    SortedVector entries;
    entries.Init(kVectorNotOwning);
    // Keeps the entries for deletion at the end, because the vector is set up as not owning them.
    std::vector<DirEntry*> made;
    const struct {
        const char* name;
        bool directory;
        uint8_t marks;
        int32_t inUse;
        int64_t size;
    } specs[] = {
        {"A.TXT", false, 1, 0, 5 * int64_t(kGigabyte)},
        {"B.TXT", false, 0, -1, 7},
        {"C.TXT", false, 3, 1, 11},  // mark byte 3 counts as unmarked; a shared hold is no exclusive one
        {"NEW.TXT", false, 0, 0, -1},  // a placeholder still being made
        {"SUB", true, 4, -1, 0},
    };
    for (const auto& s : specs) {
        FileNameString name;
        name.InitCStr(s.name, 1);
        auto* entry = new DirEntry(name);
        name.Release();
        entry->isDirectory = s.directory;
        entry->stateFlags = s.marks;
        entry->inUseCount = s.inUse;
        entry->size = s.size;
        made.push_back(entry);
        entries.Append(entry);
    }
    const WindowInfoTotals totals = SumInfoEntries(entries);
    // The placeholder with size -1 counts as a file but adds nothing to the size: 5 GB + 7 + 11
    // gives the 18 bytes over. Of the mark bytes, 1 and 4 count as marked and 3 does not; of the
    // use counts, -1 is held while 0 and 1 are not.
    EXPECT_EQ(4, totals.files);
    EXPECT_EQ(5 * kGigabyte + 18, totals.fileSize);
    EXPECT_EQ(1, totals.markedFiles);
    EXPECT_EQ(5 * kGigabyte, totals.markedSize);
    EXPECT_EQ(1, totals.heldFiles);
    EXPECT_EQ(7u, totals.heldSize);
    EXPECT_EQ(1, totals.directories);
    EXPECT_EQ(1, totals.markedDirectories);
    EXPECT_EQ(1, totals.heldDirectories);
    // Gives up the vector's array; the entries themselves are deleted in the loop that follows.
    entries.FreeArray();
    for (DirEntry* entry : made) delete entry;
}

// --- the space figures, in their own task

// A file system whose space queries can fail and whose drive can be
// reserved by a disk operation.
class SpaceFileSystem : public MemoryFileSystem {
public:
    explicit SpaceFileSystem(const char* root) : MemoryFileSystem(root) {}
    // Null means that the drive is not reserved. Otherwise each call hands out a new string, so
    // the test's own text stays its own.
    RcString* GetBusyText() override { return busy.empty() ? nullptr : NewStringCopy(Text(busy)); }
    std::string busy;
};

struct Shown {
    std::vector<std::string> busy;
    std::vector<std::string> messages;
};
// Global because the two recorders are plain functions that get the text and nothing else, so they
// have no other way to reach the running test.
Shown g_Shown;
void RecordBusy(const RcString& text) { g_Shown.busy.push_back(Str(text)); }
void RecordMessage(const RcString& text) { g_Shown.messages.push_back(Str(text)); }

// Replaces the two outlets through which the information task shows its texts, so that a test can
// read them instead of having a message box open.
class WindowInformationTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Cleared so that texts recorded by an earlier test do not count in this one.
        g_Shown = Shown{};
        g_WindowInformationServices = {RecordBusy, RecordMessage};
    }
    void TearDown() override {
        ResetWindowInformationServices();
        DialogTest::TearDown();
    }
};

// The task either appends two figures or two texts in their place. An archive gets the texts
// because both space queries fail; a reserved drive gets the same texts although no query is set
// to fail, and its busy message is shown as well.
TEST_F(WindowInformationTest, TheTaskAppendsTheSpaceOrTheTextsThatStandForIt) {
    const uint64_t freeSpace = 6 * kGigabyte + 12345, totalSpace = 40 * kGigabyte;
    const struct Case {
        const char* label;
        const char* root;
        int failedQueries;  // the space queries that fail, from the first
        const char* busy;
        std::string tail;
    } cases[] = {
        {"a drive", "T:", 0, "", T(593) + SizeText(1, freeSpace) + T(594) + SizeText(1, totalSpace)},
        {"an archive", "T:\\A.ZIP:", 2, "", T(591) + T(592)},
        {"a reserved floppy", "A:", 0, "The drive is held by a disk copy.", T(591) + T(592)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g_Shown = Shown{};
        // The test owns the first reference and gives it up with Release at the end of the case.
        auto* fileSystem = new SpaceFileSystem(c.root);
        fileSystem->SetSpace(freeSpace, totalSpace);
        fileSystem->busy = c.busy;
        if (c.failedQueries) fileSystem->FailNext(MemOp::GetSpace, c.failedQueries, kErrCapacityUnknown);
        WindowInfoText(kDirectoryWindow, false, fileSystem, nullptr, Text("\\SUB"));
        // Counted before Settle lets the task finish. The task needs its own reference because the
        // caller may drop the file system while the task still waits to run.
        EXPECT_EQ(2, fileSystem->GetReferenceCount()) << "the task holds a reference of its own";
        Settle();
        // An ASSERT, as the next line reads the first message.
        ASSERT_EQ(1u, g_Shown.messages.size());
        const std::string& text = g_Shown.messages[0];
        EXPECT_EQ(0u, text.find(T(595))) << text;
        EXPECT_NE(std::string::npos, text.find(T(603) + c.root + "\\SUB")) << text;
        // Checks that the text ends with the tail: in a text of 100 characters a tail of 20 must
        // be found last at 80. Nothing may follow the space figures.
        EXPECT_EQ(text.size() - c.tail.size(), text.rfind(c.tail)) << text;
        // A reserved drive shows its message first and no figures.
        EXPECT_EQ(c.busy[0] != 0, g_Shown.busy.size() == 1u);
        if (c.busy[0]) EXPECT_EQ(c.busy, g_Shown.busy[0]);
        // The failed queries of the archive case are answered by texts, so they must not stay
        // behind as an error of the task.
        EXPECT_EQ(0, TakeTaskError(1));
        // Back to the test's own reference: the task has released the one it took.
        EXPECT_EQ(1, fileSystem->GetReferenceCount());
        fileSystem->Release(0);
    }
}

// --- the window-list dialog

// The windows on the path as the test sets them: types and ids by instance
// number.
struct FakeWindows {
    // The two vectors run in parallel: the same index is the same window, and its instance number
    // is the index plus one.
    std::vector<int32_t> types;
    std::vector<WindowSerialId> ids;
};
// Global because the list source is a plain function without a context argument. The dialog's task
// reads it while the test's task changes it through ChangeWindows.
FakeWindows g_Windows;

// Stands in for the real list of windows and ignores the path, so each path seems to have the same
// windows. The arrays are made with new[] and pass to the caller. An empty list returns early with
// null arrays and position 0.
WindowsOnPath ListFakeWindows(const RcString&, WindowSerialId wanted) {
    WindowsOnPath list = {int32_t(g_Windows.ids.size()), 0, nullptr, nullptr};
    if (list.count == 0) return list;
    list.types = new int32_t[size_t(list.count)];
    list.ids = new WindowSerialId[size_t(list.count)];
    for (int32_t i = 0; i < list.count; ++i) {
        list.types[i] = g_Windows.types[size_t(i)];
        list.ids[i] = g_Windows.ids[size_t(i)];
        // Positions count from 1, and 0 means that the wanted window is not listed. With ids 21
        // and 34, wanting 34 gives 2, which is also its row in the dialog, as row 0 is the path.
        if (list.ids[i] == wanted) list.position = i + 1;
    }
    return list;
}

// The windows change: the dialog sees the counter move.
void ChangeWindows(const FakeWindows& windows) {
    // The new list must be in place before the counter moves, or a dialog that notices the change
    // could refill itself from the old one.
    g_Windows = windows;
    ++g_FileWindowChanges;
}

// Carries the arguments to the task and its answers back. It lives on the test's stack while the
// task holds a pointer to it, so a test has to wait for done before it leaves the scope. The
// choice is both the preselected window and the chosen one.
struct ListRun {
    std::string path = "T:";
    int32_t choice = kNoWindow;
    int32_t result = kWindowListOpen;
    int answer = 0;  // of ChooseFileWindowForPath
    bool viaChooser = false;
    bool done = false;
};

void ListTask(void* argument) {
    ListRun& run = *static_cast<ListRun*>(argument);
    if (run.viaChooser) {
        run.answer = ChooseFileWindowForPath(nullptr, run.choice, Text(run.path), &run.choice);
    } else {
        run.result = WindowListDialog::Run(Text(run.path), &run.choice, nullptr);
    }
    // Set last, so that whoever sees it true finds the answers filled in.
    run.done = true;
}

class WindowListTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_WindowListSource = {ListFakeWindows};
        g_Windows = FakeWindows{};
    }
    void TearDown() override {
        // The base is torn down first, so the fake list stays in force for whatever still runs
        // during that step.
        DialogTest::TearDown();
        ResetWindowListSource();
    }

    // Runs the dialog in a task of its own, because the call blocks until the user answers, and
    // finds it by its title. The result is null when no such window is up, so callers check it
    // before use.
    static WindowListDialog* Open(ListRun* run) {
        CreateTask(ListTask, run, kTaskOrdinary);
        Settle();
        return static_cast<WindowListDialog*>(WindowTitled(T(kTextWindowListTitle)));
    }

    // Writes each row as its text and icon number, such as "... #9037", so that a whole list can
    // be compared at once.
    static std::vector<std::string> Rows(WindowListDialog* dialog) {
        std::vector<std::string> rows;
        WindowListBox* list = dialog->GetList();
        for (int32_t row = 0; row < list->GetCount(); ++row) {
            ListItem item;
            list->GetItem(row, &item);
            rows.push_back(Str(item.text) + " #" + std::to_string(item.icon));
            // GetItem fills in a text that this loop must release, once per row and after it has
            // been copied.
            item.text.Release();
        }
        return rows;
    }

    static void DoubleClick(WindowListDialog* dialog, int32_t row) {
        // The event takes the line within the visible part, not the row: row 2 is sent as 2 when
        // the list starts at row 0, and as 1 when it is scrolled down by one.
        Send(dialog, ControlEvent{10, row - dialog->GetList()->GetTopItem(), kWindowListId, kActionDoubleClick});
    }

    static void SetCurrent(WindowListDialog* dialog, int32_t row) {
        // The list belongs to a dialog running in another task, so it is changed under the
        // dialog's lock. A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->GetList()->SetCurrent(row, false);
        UnlockWindowBySerial(dialog->GetId());
    }

    // Lets the other tasks run until the condition holds, and gives up after 20 seconds so that a
    // hanging dialog fails the test. The condition is tested first, so one that already holds
    // costs no wait.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
            // 0x100 is 512.
            if (GetTickCount() - start > 20000) return false;
            Settle();
        }
        return true;
    }
};

// The path row comes first even when there is no window. The numbers are places in the list, not
// serial ids: windows 7 and 9 are shown as 1 and 2, and a single window has no number since there
// is nothing to tell it from.
TEST_F(WindowListTest, RowsShowThePathThenTheWindowsNumberedOnlyWhenThereAreSeveral) {
    const std::string pathRow = T(259) + "T:\\DATA #9037";
    const struct Case {
        const char* label;
        FakeWindows windows;
        std::vector<std::string> rows;
    } cases[] = {
        {"no window", {}, {pathRow}},
        {"one window", {{kDirectoryWindow}, {7}}, {pathRow, T(584) + " #9034"}},
        {"two windows",
         {{kDirectoryWindow, kMultiDirectoryWindow}, {7, 9}},
         {pathRow, T(584) + T(588) + "1" + T(507) + " #9034", T(585) + T(588) + "2" + T(507) + " #9036"}},
        {"a tree's pane and search results",
         {{kTreeDirectoryWindow, kSearchResultWindow}, {3, 4}},
         {pathRow, T(587) + T(588) + "1" + T(507) + " #9035", T(586) + T(588) + "2" + T(507) + " #9014"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g_Windows = c.windows;
        ListRun run;
        run.path = "T:\\DATA";
        WindowListDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.rows, Rows(dialog));
        Click(dialog, kWindowListCancelId);
        // The task still points to run, which ends with this pass of the loop, so its end is
        // awaited here.
        ASSERT_TRUE(WaitFor([&] { return run.done; }));
    }
}

// Each case opens the dialog afresh, answers it in one way and checks both the result and the
// choice. A preselected window must not survive a cancel: with 34 given, Cancel and the close box
// both write kNoWindowChosen over it.
TEST_F(WindowListTest, AnswersArePathRowCancelOrTheChosenWindowsSerialId) {
    const FakeWindows two = {{kDirectoryWindow, kDirectoryWindow}, {21, 34}};
    enum Action { kOkOnPathRow, kCancel, kCloseBox, kDoubleClickSecond, kOkOnPreselected, kOkByItsLetter };
    const struct Case {
        const char* label;
        Action action;
        int32_t preselect;
        int32_t result;
        int32_t choice;
    } cases[] = {
        {"OK on the path row", kOkOnPathRow, kNoWindow, kWindowListChosen, kPathRowChosen},
        {"Cancel", kCancel, 34, kWindowListCancelled, kNoWindowChosen},
        {"closed by the frame", kCloseBox, 34, kWindowListCancelled, kNoWindowChosen},
        {"double click on the second window", kDoubleClickSecond, kNoWindow, kWindowListChosen, 34},
        {"OK on the preselected window", kOkOnPreselected, 21, kWindowListChosen, 21},
        {"the OK button's letter typed in the list", kOkByItsLetter, 34, kWindowListChosen, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g_Windows = two;
        ListRun run;
        run.choice = c.preselect;
        WindowListDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog);
        // Rows start with the path, so serial id 21 is row 1, 34 is row 2, and no preselection
        // leaves the path row current.
        const int32_t preselectedRow = c.preselect == 21 ? 1 : c.preselect == 34 ? 2 : 0;
        EXPECT_EQ(preselectedRow, dialog->GetList()->GetCurrent());
        switch (c.action) {
        case kOkOnPathRow:
        case kOkOnPreselected:
            Click(dialog, kWindowListOkId);
            break;
        case kCancel:
            Click(dialog, kWindowListCancelId);
            break;
        case kCloseBox:
            Send(dialog, ControlEvent{0, 0, kEventCloseRequest, 0});
            break;
        case kDoubleClickSecond:
            // The path row was current until now, so the answer 34 shows that the double click
            // selects its row before it accepts.
            DoubleClick(dialog, 2);
            break;
        case kOkByItsLetter:
            // Sent under the list's id, because the list has the focus and not the button. The
            // letter must press OK with the current row kept, which gives 34.
            Send(dialog, ControlEvent{0, 2, kWindowListId, kKeyEventCode + 'O'});
            break;
        }
        ASSERT_TRUE(WaitFor([&] { return run.done; }));
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.choice, run.choice);
        EXPECT_EQ(nullptr, WindowTitled(T(kTextWindowListTitle))) << "the dialog is gone";
    }
}

// Windows that open, close or are renumbered while the dialog is open
// refill it; the current row stays on its window by serial id.
TEST_F(WindowListTest, AClosedWindowsRowGoesAndTheCurrentRowStaysOnItsWindow) {
    // Three windows and the path make four rows. The test follows serial id 6 from row 2 to row 1
    // when 5 closes, back to row 2 when 11 appears before it, and finally sees it close.
    g_Windows = {{kDirectoryWindow, kDirectoryWindow, kMultiDirectoryWindow}, {5, 6, 8}};
    ListRun run;
    WindowListDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    SetCurrent(dialog, 2);
    // The first window closes: the others move up a number.
    ChangeWindows({{kDirectoryWindow, kMultiDirectoryWindow}, {6, 8}});
    // The dialog refills itself in its own task, so the new row count is awaited: the path and two
    // windows make three.
    ASSERT_TRUE(WaitFor([&] { return dialog->GetList()->GetCount() == 3; }));
    EXPECT_EQ(1, dialog->GetList()->GetCurrent());
    EXPECT_EQ(6, dialog->IdOfRow(dialog->GetList()->GetCurrent()));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{T(259) + "T: #9037", T(584) + T(588) + "1" + T(507) + " #9034",
                                        T(585) + T(588) + "2" + T(507) + " #9036"}),
              Rows(dialog));
    // A new window comes first by number: the row follows the window.
    ChangeWindows({{kDirectoryWindow, kDirectoryWindow, kMultiDirectoryWindow}, {11, 6, 8}});
    ASSERT_TRUE(WaitFor([&] { return dialog->GetList()->GetCount() == 4; }));
    EXPECT_EQ(2, dialog->GetList()->GetCurrent());
    // The window of the current row closes: the path row becomes current,
    // and one window left shows no number.
    ChangeWindows({{kMultiDirectoryWindow}, {8}});
    ASSERT_TRUE(WaitFor([&] { return dialog->GetList()->GetCount() == 2; }));
    EXPECT_EQ(0, dialog->GetList()->GetCurrent());
    EXPECT_EQ(T(585) + " #9036", Rows(dialog)[1]);
    Click(dialog, kWindowListOkId);
    ASSERT_TRUE(WaitFor([&] { return run.done; }));
    // Window 6 was current and is gone, so OK must answer with the path and not with 8, which was
    // never chosen.
    EXPECT_EQ(kPathRowChosen, run.choice);
}

// A file window's selection dropped on the dialog makes that window's row
// current; a drop of another path changes nothing.
TEST_F(WindowListTest, ADroppedSelectionOfAListedWindowSelectsItsRow) {
    g_Windows = {{kDirectoryWindow, kDirectoryWindow}, {40, 41}};
    ListRun run;
    WindowListDialog* dialog = Open(&run);
    ASSERT_NE(nullptr, dialog);
    const struct {
        const char* path;
        int32_t mode;
        int32_t current;
    } drops[] = {{"T:\\OTHER", 41, 0}, {"t:", 41, 2}, {"T:", 40, 1}};
    for (const auto& d : drops) {
        SCOPED_TRACE(d.path);
        RcString path;
        path.InitCStr(d.path);
        DragItem item = {&path, 0, 0, kDragDirectory, 1, d.mode};
        // OnDrop is called directly from the test's task, so the dialog has to be locked around
        // it.
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->OnDrop(&item);
        UnlockWindowBySerial(dialog->GetId());
        // The item points to this string, so it is released only after OnDrop has returned.
        path.Release();
        EXPECT_EQ(d.current, dialog->GetList()->GetCurrent());
    }
    Click(dialog, kWindowListOkId);
    ASSERT_TRUE(WaitFor([&] { return run.done; }));
    EXPECT_EQ(40, run.choice);
}

// The choice of a file set's window: a wanted window that is not on the
// path is told of, then the list decides; without one and without marks
// on the path the path alone is taken at once.
TEST_F(WindowListTest, AWantedWindowThatMovedOnIsToldOfAndTheListDecides) {
    g_Windows = {{kDirectoryWindow}, {77}};
    // No window is wanted here, as choice keeps its default kNoWindow, so the chooser can finish
    // without any dialog and the test just waits for the task.
    ListRun quiet;
    quiet.viaChooser = true;
    CreateTask(ListTask, &quiet, kTaskOrdinary);
    ASSERT_TRUE(WaitFor([&] { return quiet.done; }));
    EXPECT_EQ(0, quiet.answer) << "no window on the path has marks: the path alone";
    EXPECT_EQ(nullptr, WindowTitled(T(kTextWindowListTitle)));

    // The chooser's answers are 1 for a chosen window and -1 for a cancelled list, beside the 0
    // for the path alone seen above. The serial of the cancelled case is a filler that is not
    // compared.
    const struct {
        const char* label;
        bool cancel;
        int answer;
        int32_t serial;
    } cases[] = {{"the window listed is chosen", false, 1, 77}, {"the list is cancelled", true, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Registered before the task starts, since the message about the missing window comes up
        // before the list does.
        Questions().Expect(QuestionKind::Message, 566, 1);
        ListRun run;
        run.viaChooser = true;
        run.choice = 12;  // a window no longer on the path
        WindowListDialog* dialog = Open(&run);
        ASSERT_NE(nullptr, dialog);
        // Window 12 is not among the listed ones, so no row can be preselected and the path row is
        // current.
        EXPECT_EQ(0, dialog->GetList()->GetCurrent());
        // Row 1 is made current in both cases, which shows that Cancel answers -1 even with a
        // window selected.
        SetCurrent(dialog, 1);
        Click(dialog, c.cancel ? kWindowListCancelId : kWindowListOkId);
        ASSERT_TRUE(WaitFor([&] { return run.done; }));
        EXPECT_EQ(c.answer, run.answer);
        if (!c.cancel) EXPECT_EQ(c.serial, run.choice);
    }
}

}  // namespace
