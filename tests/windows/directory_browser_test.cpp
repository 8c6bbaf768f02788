// The directory browser on real listings of a host folder, driven through
// the main input loop (keys to the focus control, list events) and by its
// controls' events: the modes by path kind, typed prefixes and wildcards,
// Enter on a path and on a wildcard, the mask, the directories-only box and
// its registry value, the accepted results, the status line's 64-bit total,
// drops on its edits and the filter edit's keys. Every key releases the
// input loop exactly once.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/registry.h"
#include "foundation/text/size_text.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/display_record.h"
#include "fs/file_system_factory.h"
#include "fs/drives/drive_table.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/file_window_environment.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_list.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/browser_modes.h"
#include "windows/browser/browser_status.h"
#include "windows/browser/directory_browser_dialog.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_command_services.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/tree/directory/tree_directory_install.h"
#include "windows/tree/directory/tree_directory_window.h"

namespace {

constexpr int kTextOptionKey = 644;
constexpr int kTextUnreadableStart = 648;
constexpr int kTextOptionValue = 645;
constexpr int32_t kFixedFileKind = -9040;
constexpr uint64_t kThreeGigabytes = 3ull << 30;
constexpr DWORD kHangLimitMs = 60000;
// The list's key to its last row (the lists' key table, which shares names
// with the edit keys' and so is not included beside it).
constexpr int32_t kListLastRowKey = 341;

std::string Scratch() { return "W:\\brtest-" + std::to_string(GetCurrentProcessId()); }

// One browse as a caller runs it: in a task of its own, the dialog running
// inside its constructor; afterwards the caller's variables.
struct BrowseRun {
    std::string start;
    int32_t kind = kPathIsDirectory;
    std::string mask;
    bool done = false;
    std::string result;
    std::string startAfter;
    int32_t kindAfter = 0;
};

void BrowseTask(void* argument) {
    BrowseRun& run = *static_cast<BrowseRun*>(argument);
    RcString start, result, mask, title;
    start.InitBuffer(run.start.data(), int32_t(run.start.size()));
    result.InitCStr("unchanged");
    mask.InitBuffer(run.mask.data(), int32_t(run.mask.size()));
    title.InitCStr("Browse");
    int32_t kind = run.kind;
    const DirectoryBrowserRequest request = {&start, &result, &kind, mask, title, nullptr};
    new DirectoryBrowserDialog(request);
    run.result = Str(result);
    run.startAfter = Str(start);
    run.kindAfter = kind;
    for (RcString* text : {&start, &result, &mask, &title}) text->Release();
    run.done = true;
}

class DirectoryBrowserTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        for (const char* folder : {"\\SUB", "\\SUB\\DEEPER", "\\SUB\\WINDOWS", "\\WINNT", "\\EMPTY"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        for (const char* file : {"\\A.TXT", "\\WIN.TXT", "\\SUB\\B.TXT", "\\SUB\\WINFILE.DOC", "\\SUB\\DEEPER\\C.TXT"})
            WriteHostFile(scratch + file, "text");
        // A container by its name: a row of its own beside its file row.
        WriteHostFile(scratch + "\\A.ZIP", "PK");
        RegDeleteValuePath(HKEY_CURRENT_USER, GetText(kTextOptionKey), GetText(kTextOptionValue).CStr());
    }
    void TearDown() override {
        for (BrowserWindow* open = Browser(); open; open = Browser()) {
            Send(open, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
        }
        RunUntilQuiet();
        RegDeleteValuePath(HKEY_CURRENT_USER, GetText(kTextOptionKey), GetText(kTextOptionValue).CStr());
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        ScriptedLoopTest::TearDown();
    }

    using BrowserWindow = DirectoryBrowserDialog;

    static BrowserWindow* Browser() {
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
            if (BrowserWindow* browser = FindDirectoryBrowser(link->window)) return browser;
        return nullptr;
    }

    // Runs the loop and the tasks until the condition holds; false after
    // the hang limit.
    static bool WaitUntil(const std::function<bool()>& condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > kHangLimitMs) return false;
            MainInputLoopStep();
            for (int turn = 0; turn < 5; ++turn) YieldTask();
        }
        return true;
    }

    // A caller's run, kept until the test ends (its task writes to it when
    // the dialog closes, even after a failed check).
    BrowseRun& NewRun(const std::string& start, int32_t kind = kPathIsDirectory, const std::string& mask = "") {
        runs.emplace_back(new BrowseRun);
        BrowseRun& run = *runs.back();
        run.start = start;
        run.kind = kind;
        run.mask = mask;
        return run;
    }
    // Opens a browser from a task of its own and waits until its tree is read.
    BrowserWindow* Open(BrowseRun* run) {
        CreateTask(BrowseTask, run, kTaskOrdinary);
        EXPECT_TRUE(WaitUntil([] { return Browser() && Browser()->IsLoaded(); })) << "the tree was not read";
        BrowserWindow* browser = Browser();
        if (browser) UseWindow(browser);
        return browser;
    }
    static bool Loaded() { return Browser() && Browser()->IsLoaded(); }

    // An event as the control delivers it, the dialog locked.
    static void Send(BrowserWindow* browser, const ControlEvent& event) {
        const WindowSerialId id = browser->GetId();
        ASSERT_EQ(browser, LockWindowBySerial(id));
        browser->OnEvent(event);
        if (FindWindowBySerial(id) == browser) UnlockWindowBySerial(id);
        SetTaskError(0);
        RunUntilQuiet();
    }

    // Keys through the input loop to the focus control (the filter edit
    // unless a test moved the focus).
    void Keys(BrowserWindow* browser, const std::string& typed) {
        for (char c : typed) PressKeyIn(browser, static_cast<unsigned char>(c));
    }
    void ClearFilter(BrowserWindow* browser) {
        const int32_t length = AutoString(browser->GetEditTextById(kBrowserFilterEditId))->GetLength();
        for (int32_t i = 0; i < length; ++i) PressKeyIn(browser, kKeyBackspace);
    }
    static void SetEdit(BrowserWindow* browser, int32_t id, const std::string& text) {
        ASSERT_EQ(browser, LockWindowBySerial(browser->GetId()));
        browser->SetEditTextById(id, Text(text));
        UnlockWindowBySerial(browser->GetId());
    }
    static std::string Edit(BrowserWindow* browser, int32_t id) {
        return Str(AutoString(browser->GetEditTextById(id)));
    }

    // The shown rows as paths below the scratch folder ("." for the start),
    // containers with their ':'.
    std::vector<std::string> Rows(BrowserWindow* browser) const {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < browser->ShownCount(); ++row) {
            const std::string path = Str(AutoString(BrowserItemPath(*browser->ShownItem(row), browser->StartPath())));
            rows.push_back(path.size() > scratch.size() ? path.substr(scratch.size() + 1) : ".");
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The option box clicked by its accelerator, as the user's Alt+D.
    void ClickOptionBox(BrowserWindow* browser) {
        PressKeyIn(browser, kKeyAltLetterFirst + ('D' - 'A'));
        ASSERT_TRUE(WaitUntil(Loaded));
    }

    std::string scratch;
    std::vector<std::unique_ptr<BrowseRun>> runs;
};

const std::vector<std::string> kAllRows = {".",     "A.TXT",     "A.ZIP",         "A.ZIP:",          "EMPTY",
                                           "SUB",   "SUB\\B.TXT", "SUB\\DEEPER", "SUB\\DEEPER\\C.TXT", "SUB\\WINDOWS",
                                           "SUB\\WINFILE.DOC", "WIN.TXT", "WINNT"};

TEST_F(DirectoryBrowserTest, ThePathKindChoosesWhatIsListedAndWhichControlsShow) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::string> rows;
        bool maskEdit;
        bool optionBox;
    } const cases[] = {
        {"choose a directory", kBrowseForDirectoryKind,
         {".", "A.ZIP:", "EMPTY", "SUB", "SUB\\DEEPER", "SUB\\WINDOWS", "WINNT"}, false, false},
        {"a fixed icon kind: files only",
         kFixedFileKind,
         {"A.TXT", "A.ZIP", "SUB\\B.TXT", "SUB\\DEEPER\\C.TXT", "SUB\\WINFILE.DOC", "WIN.TXT"},
         true,
         false},
        {"a path kind: everything", kPathIsFile, kAllRows, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowseRun& run = NewRun(scratch, c.kind);
        BrowserWindow* browser = Open(&run);
        ASSERT_NE(nullptr, browser);
        EXPECT_EQ(c.rows, Rows(browser));
        EXPECT_EQ(c.maskEdit, browser->FindControlById(kBrowserMaskEditId) != nullptr);
        EXPECT_EQ(c.optionBox, browser->FindControlById(kBrowserDirectoriesOnlyId) != nullptr);
        EXPECT_EQ(scratch, Edit(browser, kBrowserStartEditId));
        EXPECT_EQ(browser->FindControlById(kBrowserFilterEditId), browser->GetFocusControl());
        Send(browser, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
        ASSERT_TRUE(WaitUntil([&] { return run.done; }));
        EXPECT_EQ("", run.result) << "cancelled: nothing chosen";
        EXPECT_EQ(c.kind, run.kindAfter);
    }
}

TEST_F(DirectoryBrowserTest, TypedTextNarrowsToNamesBeginningWithItOrMatchingItsWildcards) {
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    } const cases[] = {
        {"WIN", {"SUB\\WINDOWS", "SUB\\WINFILE.DOC", "WIN.TXT", "WINNT"}},
        {"win", {"SUB\\WINDOWS", "SUB\\WINFILE.DOC", "WIN.TXT", "WINNT"}},
        {"WINN", {"WINNT"}},
        {"A.", {"A.TXT", "A.ZIP", "A.ZIP:"}},
        {"*.TXT", {"A.TXT", "SUB\\B.TXT", "SUB\\DEEPER\\C.TXT", "WIN.TXT"}},
        {"?.TXT", {"A.TXT", "SUB\\B.TXT", "SUB\\DEEPER\\C.TXT"}},
        {"*", kAllRows},
        {"ZZZ", {}},
        {"", kAllRows},
    };
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    g_InputTaskFaults = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearFilter(browser);
        Keys(browser, c.typed);
        EXPECT_EQ(c.typed, Edit(browser, kBrowserFilterEditId));
        EXPECT_EQ(c.rows, Rows(browser));
        EXPECT_EQ(0, g_InputTaskFaults) << "every key releases the input loop once";
        EXPECT_EQ(0, g_InputLoopLock.count);
        if (c.rows.empty()) {
            EXPECT_EQ("", Str(AutoString(browser->StatusText())));
        }
    }
}

TEST_F(DirectoryBrowserTest, EnterOnAPathReadsTheTreeThereAndTellsTheCallerTheNewStart) {
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    g_InputTaskFaults = 0;
    Keys(browser, scratch + "\\sub");
    PressKeyIn(browser, kKeyEnter);
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_EQ(scratch + "\\SUB", Str(browser->StartPath()));
    EXPECT_EQ(scratch + "\\SUB", Edit(browser, kBrowserStartEditId));
    EXPECT_EQ("", Edit(browser, kBrowserFilterEditId));
    EXPECT_EQ((std::vector<std::string>{"SUB", "SUB\\B.TXT", "SUB\\DEEPER", "SUB\\DEEPER\\C.TXT", "SUB\\WINDOWS",
                                        "SUB\\WINFILE.DOC"}),
              Rows(browser));
    Send(browser, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
    ASSERT_TRUE(WaitUntil([&] { return run.done; }));
    EXPECT_EQ(scratch + "\\SUB", run.startAfter);
}

TEST_F(DirectoryBrowserTest, AWildcardWithNoRowBecomesTheMaskAndTheMaskEditNarrowsByEnter) {
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    g_InputTaskFaults = 0;
    // Rows match: Enter accepts the current one.
    Keys(browser, "*.XYZ");
    EXPECT_TRUE(Rows(browser).empty());
    PressKeyIn(browser, kKeyEnter);
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_FALSE(run.done);
    EXPECT_EQ("*.XYZ", Edit(browser, kBrowserMaskEditId));
    EXPECT_EQ("", Edit(browser, kBrowserFilterEditId));
    EXPECT_TRUE(Rows(browser).empty()) << "a mask lists matching files only";
    // The mask edit by Enter: directories and containers leave with a mask.
    SetEdit(browser, kBrowserMaskEditId, "*.TXT");
    Send(browser, ControlEvent{kEditEnterPressed, 0, kBrowserMaskEditId, kEditEventCode});
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ((std::vector<std::string>{"A.TXT", "SUB\\B.TXT", "SUB\\DEEPER\\C.TXT", "WIN.TXT"}), Rows(browser));
    // A mask with a part no name can have changes nothing.
    SetEdit(browser, kBrowserMaskEditId, "*.T<X");
    Send(browser, ControlEvent{kEditEnterPressed, 0, kBrowserMaskEditId, kEditEventCode});
    EXPECT_TRUE(Loaded()) << "no new read";
    EXPECT_EQ((std::vector<std::string>{"A.TXT", "SUB\\B.TXT", "SUB\\DEEPER\\C.TXT", "WIN.TXT"}), Rows(browser));
    SetEdit(browser, kBrowserMaskEditId, "");
    Send(browser, ControlEvent{kEditEnterPressed, 0, kBrowserMaskEditId, kEditEventCode});
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ(kAllRows, Rows(browser));
}

TEST_F(DirectoryBrowserTest, TheDirectoriesOnlyBoxHidesFilesAndIsRememberedAsOneDigit) {
    const std::vector<std::string> directories = {".",   "A.ZIP:",      "EMPTY", "SUB", "SUB\\DEEPER",
                                                  "SUB\\WINDOWS", "WINNT"};
    struct Step {
        const char* what;
        const char* storedBefore;  // null: left as the step before left it
        bool clickBox;
        bool checkedAfter;
        const char* stored;
    } const steps[] = {
        {"no value yet: off", nullptr, false, false, "0"},
        {"switched on", nullptr, true, true, "1"},
        {"read back on", nullptr, false, true, "1"},
        {"switched off again", nullptr, true, false, "0"},
        {"a damaged value reads as off", "7", false, false, "0"},
        {"a word reads as off", "yes", false, false, "0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.storedBefore) {
            ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, GetText(kTextOptionKey), Text(step.storedBefore),
                                     GetText(kTextOptionValue).CStr(), kRegKindString));
        }
        BrowseRun& run = NewRun(scratch);
        BrowserWindow* browser = Open(&run);
        ASSERT_NE(nullptr, browser);
        if (step.clickBox) ClickOptionBox(browser);
        EXPECT_EQ(step.checkedAfter ? 1 : 0, browser->GetCheckById(kBrowserDirectoriesOnlyId));
        EXPECT_EQ(step.checkedAfter ? directories : kAllRows, Rows(browser));
        Send(browser, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
        ASSERT_TRUE(WaitUntil([&] { return run.done; }));
        AutoString stored;
        EXPECT_TRUE(RegQueryString(HKEY_CURRENT_USER, GetText(kTextOptionKey), &stored.Get(),
                                   GetText(kTextOptionValue).CStr(), nullptr));
        EXPECT_EQ(step.stored, Str(stored));
    }
    // A mask given by the caller leaves the box off, and so does a typed one.
    BrowseRun& masked = NewRun(scratch, kPathIsDirectory, "*.TXT");
    BrowserWindow* browser = Open(&masked);
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(0, browser->GetCheckById(kBrowserDirectoriesOnlyId));
    ClickOptionBox(browser);
    EXPECT_EQ(1, browser->GetCheckById(kBrowserDirectoriesOnlyId));
    EXPECT_EQ("", Edit(browser, kBrowserMaskEditId)) << "switching the box on clears the mask";
    EXPECT_EQ(directories, Rows(browser));
    SetEdit(browser, kBrowserMaskEditId, "*.TXT");
    Send(browser, ControlEvent{kEditEnterPressed, 0, kBrowserMaskEditId, kEditEventCode});
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ(0, browser->GetCheckById(kBrowserDirectoriesOnlyId)) << "a mask switches the box off";
}

TEST_F(DirectoryBrowserTest, AnAcceptedRowGivesItsPathAndForPathKindsItsKind) {
    struct Case {
        const char* what;
        int32_t kind;
        const char* typed;  // narrows to the row
        bool byOk;          // OK, else a double click on the row
        std::string result;
        int32_t kindAfter;
    } const cases[] = {
        {"a file by double click", kPathIsDirectory, "B.TXT", false, scratch + "\\SUB\\B.TXT", kPathIsFile},
        {"a directory by OK", kPathIsFile, "DEEPER", true, scratch + "\\SUB\\DEEPER", kPathIsDirectory},
        {"a container row", kPathIsFile, "A.ZIP", true, scratch + "\\A.ZIP", kPathIsFile},
        {"a fixed kind stays", kFixedFileKind, "WIN.", false, scratch + "\\WIN.TXT", kFixedFileKind},
        {"choosing a directory keeps its kind", kBrowseForDirectoryKind, "WINDOWS", true,
         scratch + "\\SUB\\WINDOWS", kBrowseForDirectoryKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrowseRun& run = NewRun(scratch, c.kind);
        BrowserWindow* browser = Open(&run);
        ASSERT_NE(nullptr, browser);
        Keys(browser, c.typed);
        ASSERT_GE(browser->ShownCount(), 1);
        if (c.byOk) {
            Send(browser, ControlEvent{0, 0, kBrowserOkId, kActionClick});
        } else {
            BrowserList* list = browser->GetList();
            Send(browser, ControlEvent{10, 0 - list->GetTopItem(), kBrowserListId, kActionDoubleClick});
        }
        ASSERT_TRUE(WaitUntil([&] { return run.done; }));
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.kindAfter, run.kindAfter);
    }
    // A container's own row is chosen as a directory, with its ':'.
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    Keys(browser, "A.ZIP");
    ASSERT_EQ((std::vector<std::string>{"A.ZIP", "A.ZIP:"}), Rows(browser));
    PressKeyIn(browser, kKeyDown);
    EXPECT_EQ(1, browser->GetList()->GetCurrent()) << "Down in the filter moves in the list";
    PressKeyIn(browser, kKeyEnter);
    ASSERT_TRUE(WaitUntil([&] { return run.done; }));
    EXPECT_EQ(scratch + "\\A.ZIP:", run.result);
    EXPECT_EQ(kPathIsDirectory, run.kindAfter);
}

TEST_F(DirectoryBrowserTest, CtrlEnterInTheFilterStepsThroughTheRowsAndWrapsToTheFirst) {
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    Keys(browser, "WIN");
    ASSERT_EQ(4, browser->ShownCount());
    g_InputTaskFaults = 0;
    const int32_t expected[] = {1, 2, 3, 0, 1};
    for (int32_t current : expected) {
        PressKeyIn(browser, kKeyCtrlEnter);
        EXPECT_EQ(current, browser->GetList()->GetCurrent());
    }
    PressKeyIn(browser, kListLastRowKey);
    EXPECT_EQ(3, browser->GetList()->GetCurrent());
    PressKeyIn(browser, kKeyUp);
    EXPECT_EQ(2, browser->GetList()->GetCurrent());
    EXPECT_EQ("WIN", Edit(browser, kBrowserFilterEditId)) << "moving keys leave the text alone";
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_EQ(0, g_InputLoopLock.count);
}

TEST_F(DirectoryBrowserTest, TwoThreeGigabyteFilesAddUpInTheStatusLine) {
    const std::string big = scratch + "\\BIG";
    ASSERT_TRUE(CreateDirectoryA(big.c_str(), nullptr));
    MakeSparseHostFile(big + "\\ONE.DAT", int64_t(kThreeGigabytes));
    MakeSparseHostFile(big + "\\TWO.DAT", int64_t(kThreeGigabytes));
    BrowseRun& run = NewRun(big, kFixedFileKind);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(2, browser->fileCount_);
    EXPECT_EQ(2 * kThreeGigabytes, browser->fileBytes_);
    AutoString total(FormatSizeText(0, 2 * kThreeGigabytes));
    EXPECT_EQ("2 files (" + Str(total) + ")", Str(AutoString(browser->StatusText())));
}

// A start that cannot be read is reported once, naming it and the default
// root, and the browse moves to that root; the caller learns the new start.
TEST_F(DirectoryBrowserTest, AnUnreadableStartIsReportedAndTheBrowseMovesToTheDefaultRoot) {
    const std::string missing = scratch + "\\GONE";
    const std::string root = Str(AutoString(GetDefaultDriveRoot()));
    // The system's clock: the loader gives the other tasks their turns as
    // its slices end, so the test sees the move while the root is read.
    SetTickSourceForTesting(nullptr);
    Questions().Expect(QuestionKind::Message, kTextUnreadableStart, IDOK);
    BrowseRun& run = NewRun(missing);
    CreateTask(BrowseTask, &run, kTaskOrdinary);
    ASSERT_TRUE(WaitUntil([&] { return Browser() && Str(Browser()->StartPath()) == root; }));
    ASSERT_EQ(1u, Questions().Recorded().size()) << "reported once";
    EXPECT_EQ(Str(GetText(kTextUnreadableStart)) + missing + Str(GetText(649)) + root + ".",
              Questions().Recorded()[0].text);
    BrowserWindow* browser = Browser();
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(root, Edit(browser, kBrowserStartEditId));
    // Closed while the root is still being read: the read stops with it.
    Send(browser, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
    ASSERT_TRUE(WaitUntil([&] { return run.done; }));
    EXPECT_EQ("", run.result);
    EXPECT_EQ(root, run.startAfter);
}

// The texts a pane of the browser draws.
std::vector<std::string> DrawnTexts(WindowBase& window, int32_t pane) {
    std::vector<std::string> texts;
    DisplayList& records = window.GetDisplayList();
    for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
        if (r->kind == kDisplayText && r->pane == pane) texts.push_back(Str(*r->Text()));
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// While the tree is read the list says so and the status line is empty;
// once read, the rows and the status line's counts are drawn.
TEST_F(DirectoryBrowserTest, TheListSaysItReadsUntilLoadedAndTheStatusLineCountsWhatIsShown) {
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    BrowserList* list = browser->GetList();
    const std::string reading = Str(GetText(575));
    Keys(browser, "WIN");
    const std::string status = Str(AutoString(browser->StatusText()));
    EXPECT_EQ("2 directories and 2 files (" + Str(AutoString(FormatSizeText(0, 8))) + ")", status);
    EXPECT_TRUE(Contains(DrawnTexts(*browser, kPaneWindow), status));
    EXPECT_FALSE(Contains(DrawnTexts(*browser, list->GetPane()), reading));
    EXPECT_TRUE(Contains(DrawnTexts(*browser, list->GetPane()), "WINNT"));
    // The state of a restarted read, drawn as the dialog draws it then.
    ASSERT_EQ(browser, LockWindowBySerial(browser->GetId()));
    browser->loaded_ = false;
    list->DrawRows(0, list->GetVisibleRows());
    browser->ShowStatusLine();
    const std::vector<std::string> whileReading = DrawnTexts(*browser, list->GetPane());
    EXPECT_EQ(std::vector<std::string>{reading}, whileReading);
    EXPECT_FALSE(Contains(DrawnTexts(*browser, kPaneWindow), status));
    browser->loaded_ = true;
    list->DrawRows(0, list->GetVisibleRows());
    browser->ShowStatusLine();
    UnlockWindowBySerial(browser->GetId());
    EXPECT_TRUE(Contains(DrawnTexts(*browser, kPaneWindow), status));
}

TEST(DirectoryBrowserStatus, CountsDirectoriesThenFilesAndTheirSizeIn64Bits) {
    BuildTextTable();
    const std::string size5 = Str(AutoString(FormatSizeText(0, 5)));
    const std::string size5g = Str(AutoString(FormatSizeText(0, 5ull << 30)));
    struct Case {
        int32_t directories, files;
        uint64_t bytes;
        std::string text;
    } const cases[] = {
        {0, 0, 0, ""},
        {1, 0, 0, "1 directory"},
        {12, 0, 0, "12 directories"},
        {0, 1, 5, "1 file (" + size5 + ")"},
        {1, 1, 5, "1 directory and 1 file (" + size5 + ")"},
        {3, 2, 5ull << 30, "3 directories and 2 files (" + size5g + ")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Str(AutoString(BrowserStatusText(c.directories, c.files, c.bytes))))
            << c.directories << " directories, " << c.files << " files";
}

TEST_F(DirectoryBrowserTest, ADroppedDirectoryOnTheStartEditReadsThereAndOnTheMaskGivesItsName) {
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    Text sub(scratch + "\\SUB\\DEEPER");
    DragItem onStart = {const_cast<RcString*>(&sub.s), 0, 0, kDragDirectory, kBrowserStartEditId, kPathIsDirectory};
    ASSERT_EQ(browser, LockWindowBySerial(browser->GetId()));
    browser->OnDrop(&onStart);
    UnlockWindowBySerial(browser->GetId());
    ASSERT_TRUE(WaitUntil(Loaded));
    EXPECT_EQ(scratch + "\\SUB\\DEEPER", Edit(browser, kBrowserStartEditId));
    EXPECT_EQ((std::vector<std::string>{"SUB\\DEEPER", "SUB\\DEEPER\\C.TXT"}), Rows(browser));
    Text file(scratch + "\\SUB\\WINFILE.DOC");
    DragItem onMask = {const_cast<RcString*>(&file.s), 0, 0, kDragFile, kBrowserMaskEditId, kPathIsFile};
    ASSERT_EQ(browser, LockWindowBySerial(browser->GetId()));
    browser->OnDrop(&onMask);
    UnlockWindowBySerial(browser->GetId());
    EXPECT_EQ("WINFILE.DOC", Edit(browser, kBrowserMaskEditId));
}

// The windows the key that opens a directory window asked for.
std::vector<std::string> g_OpenedWindows;
void RecordOpenedWindow(const FileWindowRequest& request) { g_OpenedWindows.push_back(Str(request.path)); }

// The key that opens a directory window, typed in the filter, opens one on
// the current row: a directory, or a file as a container.
TEST_F(DirectoryBrowserTest, TheWindowKeyInTheFilterOpensTheCurrentRowAsADirectory) {
    constexpr int32_t kOpenWindowKey = 281;
    g_CommandTargets.openFileWindow = RecordOpenedWindow;
    struct Case {
        const char* typed;
        std::string opened;
    } const cases[] = {
        {"DEEPER", scratch + "\\SUB\\DEEPER"},
        {"A.ZIP", scratch + "\\A.ZIP:"},
    };
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    g_InputTaskFaults = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearFilter(browser);
        Keys(browser, c.typed);
        g_OpenedWindows.clear();
        PressKeyIn(browser, kOpenWindowKey);
        ASSERT_TRUE(WaitUntil([] { return !g_OpenedWindows.empty(); }));
        EXPECT_EQ(std::vector<std::string>{c.opened}, g_OpenedWindows);
        EXPECT_EQ(c.typed, Edit(browser, kBrowserFilterEditId)) << "the key is not typed";
        EXPECT_EQ(0, g_InputTaskFaults);
    }
    ResetCommandTargets();
}

// The item commands and item menus the list's keys start.
std::vector<std::string> g_ItemActions;
void RecordItemCommand(void (*)(void*), Command* command) {
    g_ItemActions.push_back("command " + std::to_string(command->kind) + " " + Str(command->path) + " " +
                            std::to_string(command->mode));
    delete command;
}
int RecordItemMenu(const RcString& path, int32_t, int32_t mode, int, int32_t) {
    g_ItemActions.push_back("menu " + Str(path) + " " + std::to_string(mode));
    return 0;
}
// The menu's caller takes its window back once the menu's helper has let
// go of it; only then does the key's handling end.
bool (*g_LockWindowAfterMenu)(WindowSerialId window) = nullptr;
bool g_MenuCallerBack = false;
bool RecordMenuCallerBack(WindowSerialId window) {
    const bool locked = g_LockWindowAfterMenu(window);
    g_MenuCallerBack = true;
    return locked;
}

// Keys on the list act on its current row: the menu keys open the item
// menu, other keys are item commands; each releases the input loop once.
TEST_F(DirectoryBrowserTest, KeysOnTheListOpenTheRowsMenuOrRunItsItemCommand) {
    constexpr int32_t kViewKey = kKeyF1 + 2;
    g_ItemCommandServices.startCommandTask = RecordItemCommand;
    g_ItemContextServices.showMenu = RecordItemMenu;
    g_LockWindowAfterMenu = g_ItemContextServices.lockWindow;
    g_ItemContextServices.lockWindow = RecordMenuCallerBack;
    struct Case {
        const char* typed;
        int32_t row;
        int32_t key;
        std::string action;  // a prefix of what was started
    } const cases[] = {
        {"DEEPER", 0, kKeyShiftF10, "menu " + scratch + "\\SUB\\DEEPER -1"},
        {"B.TXT", 0, kKeyApps, "menu " + scratch + "\\SUB\\B.TXT -3"},
        {"A.ZIP", 1, kKeySpace, "menu " + scratch + "\\A.ZIP -3"},
        {"B.TXT", 0, kViewKey, "command "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        BrowseRun& run = NewRun(scratch);
        BrowserWindow* browser = Open(&run);
        ASSERT_NE(nullptr, browser);
        g_InputTaskFaults = 0;
        Keys(browser, c.typed);
        ASSERT_EQ(browser, LockWindowBySerial(browser->GetId()));
        browser->GetList()->SetCurrent(c.row, false);
        browser->FocusControlById(kBrowserListId);
        UnlockWindowBySerial(browser->GetId());
        g_ItemActions.clear();
        g_MenuCallerBack = false;
        const bool menu = c.key != kViewKey;
        // On the system's clock: the menu's helper holds the window's lock
        // for a while of it; the key is done once the menu's caller has
        // taken the window back and the lock is free again.
        SetTickSourceForTesting(nullptr);
        PressKeyIn(browser, c.key);
        ASSERT_TRUE(WaitUntil([&] {
            return !g_ItemActions.empty() && (!menu || g_MenuCallerBack) && browser->Lock().count == 0;
        }));
        SetTickSourceForTesting(TestTicks);
        EXPECT_EQ(0u, g_ItemActions[0].find(c.action)) << g_ItemActions[0];
        if (c.key == kViewKey) {
            EXPECT_NE(std::string::npos, g_ItemActions[0].find("B.TXT")) << g_ItemActions[0];
        }
        EXPECT_EQ(0, g_InputTaskFaults);
        EXPECT_EQ(0, g_InputLoopLock.count);
        Send(browser, ControlEvent{0, 0, kBrowserCancelId, kActionClick});
        ASSERT_TRUE(WaitUntil([&] { return run.done; }));
    }
    ResetItemCommandServices();
    ResetItemContextServices();
}

// What a drag started with.
struct StartedDrag {
    std::string path;
    int32_t kind;
    int32_t mode;
};
std::vector<StartedDrag> g_Drags;
void RecordDrag(const RcString& path, int32_t kind, int32_t mode) { g_Drags.push_back({Str(path), kind, mode}); }

// A row dragged from the list: a directory as a directory, a file as a
// file, a container's own row as its file.
TEST_F(DirectoryBrowserTest, ARowIsDraggedAsItsDirectoryOrFile) {
    g_DriveBarServices.startDrag = RecordDrag;
    struct Case {
        const char* typed;
        int32_t row;
        std::string path;
        int32_t kind;
        int32_t mode;
    } const cases[] = {
        {"DEEPER", 0, scratch + "\\SUB\\DEEPER", kDragDirectory, kPathIsDirectory},
        {"B.TXT", 0, scratch + "\\SUB\\B.TXT", kDragFile, kPathIsFile},
        {"A.ZIP", 1, scratch + "\\A.ZIP", kDragFile, kPathIsFile},
    };
    BrowseRun& run = NewRun(scratch);
    BrowserWindow* browser = Open(&run);
    ASSERT_NE(nullptr, browser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearFilter(browser);
        Keys(browser, c.typed);
        g_Drags.clear();
        Send(browser, ControlEvent{10, c.row - browser->GetList()->GetTopItem(), kBrowserListId, kActionDrag << kRightActionShift});
        ASSERT_EQ(1u, g_Drags.size());
        EXPECT_EQ(c.path, g_Drags[0].path);
        EXPECT_EQ(c.kind, g_Drags[0].kind);
        EXPECT_EQ(c.mode, g_Drags[0].mode);
    }
    ResetDriveBarServices();
}

// What the windows' browse asked for, and the choice it is answered with.
struct BrowseAnswer {
    std::string start;
    int32_t kind = 0;
    std::string title;
    int chosen = 0;
    std::string path;
    int32_t chosenKind = 0;
};
BrowseAnswer g_Answer;

int AnswerBrowse(WindowBase*, RcString* path, int32_t* kind, const RcString&, const RcString& title) {
    g_Answer.start = Str(*path);
    g_Answer.kind = *kind;
    g_Answer.title = Str(title);
    if (g_Answer.chosen) {
        path->Assign(Text(g_Answer.path));
        *kind = g_Answer.chosenKind;
    }
    return g_Answer.chosen;
}

// A directory window and a tree with directory browse from their path, and
// show what was chosen: a directory, or a file's directory with the file
// current; a choice outside the tree's root replaces the tree window.
TEST_F(DirectoryBrowserTest, WindowsBrowseFromTheirPathAndShowTheChoice) {
    ResetFileWindowWork();
    InstallTreeDirectoryWindows();
    g_UiUpcalls.browseForDirectory = AnswerBrowse;
    struct Case {
        const char* what;
        int32_t type;
        int chosen;
        std::string path;
        int32_t kind;
        std::string shown;  // the window's path afterwards
        const char* current;
        bool replaced;
    } const cases[] = {
        {"a directory", kDirectoryWindow, 1, scratch + "\\SUB\\DEEPER", kPathIsDirectory, scratch + "\\SUB\\DEEPER",
         nullptr, false},
        {"a file", kDirectoryWindow, 1, scratch + "\\SUB\\WINFILE.DOC", kPathIsFile, scratch + "\\SUB", "WINFILE.DOC",
         false},
        {"nothing", kDirectoryWindow, 0, "", kPathIsDirectory, scratch, nullptr, false},
        {"a directory in the tree", kTreeDirectoryWindow, 1, scratch + "\\SUB", kPathIsDirectory, scratch + "\\SUB",
         nullptr, false},
        {"a file in the tree", kTreeDirectoryWindow, 1, scratch + "\\SUB\\B.TXT", kPathIsFile, scratch + "\\SUB",
         "B.TXT", false},
        {"a file outside the tree", kTreeDirectoryWindow, 1, "W:\\" + scratch.substr(3) + "-OUT\\X.TXT", kPathIsFile,
         "", nullptr, true},
    };
    const std::string outside = scratch + "-OUT";
    RemoveHostTree(outside);
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    WriteHostFile(outside + "\\X.TXT", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* description = new WindowDescription(c.type, Text(scratch), kNoWindowPosition, kNoWindowPosition, 1);
        description->secondPath.Assign(Text(scratch));
        description->settingsSource = kSettingsAlreadyLoaded;
        OpenFileWindow(description, kCreateNever);
        RunUntilQuiet();
        ASSERT_EQ(1, FileWindowCount());
        FileWindow* window = FileWindowAt(0);
        const WindowSerialId id = window->GetId();
        g_Answer = BrowseAnswer{};
        g_Answer.chosen = c.chosen;
        g_Answer.path = c.path;
        g_Answer.chosenKind = c.kind;
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->BrowseDirectory();
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
        ASSERT_TRUE(WaitUntil([&] { return FileWindowCount() == 1 && FileWindowAt(0)->GetListing(); }));
        EXPECT_EQ(scratch, g_Answer.start);
        EXPECT_EQ(kPathIsDirectory, g_Answer.kind) << "directories, containers and files";
        EXPECT_EQ(Str(GetText(534)), g_Answer.title);
        FileWindow* shown = FileWindowAt(0);
        EXPECT_EQ(c.replaced, shown->GetId() != id);
        if (c.replaced) {
            EXPECT_EQ(outside, Str(AutoString(shown->GetFullPath())));
            EXPECT_EQ("X.TXT", Str(shown->GetEntryAt(shown->GetCurrentIndex())->name));
        } else {
            EXPECT_EQ(c.shown, Str(AutoString(shown->GetFullPath())));
            if (c.current) {
                ASSERT_GE(shown->GetCurrentIndex(), 0);
                EXPECT_EQ(c.current, Str(shown->GetEntryAt(shown->GetCurrentIndex())->name));
            }
        }
        shown->Delete(1);
        RunUntilQuiet();
    }
    RemoveHostTree(outside);
    ResetFileWindowWork();
}

}  // namespace
