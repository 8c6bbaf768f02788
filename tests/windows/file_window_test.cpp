// Directory windows on real listings: what the factory answers for good and
// bad paths, the rows of a host folder, a ZIP archive and a FAT12 image, the
// listing events and mark batches the windows follow, the instance numbers
// in their titles and where a kept entry shows after a reload.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands/command_runner.h"
#include "app/startup/saved_windows.h"
#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/config/config_values.h"
#include "foundation/config/file_types.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/question_boxes.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/controls/key_control.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_box.h"
#include "ui/menus/menu_build.h"
#include "ui/menus/menu_text.h"
#include "ui/ui_upcalls.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/drawing/bitmap_strip.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/kept_entry.h"
#include "windows/status/status_labels.h"
#include "windows/titles/window_titles.h"

namespace {

constexpr int kTextPathNotOpened = 533;
constexpr int kTextOptionsUnreadable = 564;
constexpr int kTextFsError = 773;
// The containers the fixture step made with zip, mkfs.fat and mcopy.
const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";
// What the tests leave for the checks by real tools after them.
const char kOutputFolder[] = "W:\\tests\\windows\\file-window-output\\";

std::string Scratch() {
    return "W:\\fwtest-" + std::to_string(GetCurrentProcessId());
}

// The names of a window's rows, in order.
std::vector<std::string> Rows(const FileWindow& window) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < window.GetEntryCount(); ++i) names.push_back(Str(window.GetEntryAt(i)->name));
    return names;
}

FileWindow* NewestWindow() { return FindFileWindowBySerial(g_NewestFileWindow); }

uint64_t GetFileSizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Title(const FileWindow& window) { return Str(window.GetTitle()); }

// The program as far as file windows need it: texts, configuration, the
// file-system layer without its change watcher, the archive classes and the
// file windows' entries; a scratch folder on the build drive W:. Keys go
// through the input loop in the fixture over the scripted loop.
template <class Base>
class FileWindowFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        StartFileWindowEnvironment();
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        CreateDirectoryA(kOutputFolder, nullptr);
    }
    void TearDown() override {
        CloseAllWindows();
        // The layer's waits count on a clock that moves.
        SetTickSourceForTesting(nullptr);
        ResetCommandTargets();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        Base::TearDown();
    }

    void CloseAllWindows() {
        Base::Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Base::Settle();
    }

    // Copies a fixture container into the scratch folder.
    std::string CopyFixture(const char* name) {
        const std::string from = std::string(kFixtureFolder) + name;
        const std::string to = scratch + "\\" + name;
        EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << "fixture missing: " << from;
        return to;
    }

    // The containers the tests open, in the scratch folder before any
    // window reads it (the tests run without the change watcher).
    void CopyContainers() {
        for (const char* name : {"A.ZIP", "F.VEL"}) CopyFixture(name);
    }

    // A window event as the input loop hands it over: with the window
    // locked, which a handler that deleted the window no longer is.
    static void Send(FileWindow* window, const ControlEvent& event) {
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        window->OnEvent(event);
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
    }
    static void SendKey(FileWindow* window, int32_t key) {
        Send(window, ControlEvent{0, 0, kEntryListId, kKeyEventCode + key});
    }

    // Opens through the factory; the result it reported.
    int32_t Open(const std::string& path, int32_t report, int32_t create, int32_t source = kSettingsTypeDefault,
                 const char* currentName = "") {
        auto* description = new WindowDescription(kDirectoryWindow, Text(path), kNoWindowPosition,
                                                  kNoWindowPosition, report);
        description->settingsSource = source;
        description->currentName.Assign(Text(currentName));
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, create);
        Base::Settle();
        return result;
    }

    // The first window (by serial) showing the path, or null.
    static FileWindow* WindowOn(const std::string& path) {
        for (int32_t i = 0; i < FileWindowCount(); ++i) {
            FileWindow* window = FileWindowAt(i);
            if (Str(AutoString(window->GetFullPath())) == path) return window;
        }
        return nullptr;
    }

    // Waits for a condition the tasks bring about; a generous limit only
    // catches a hang.
    template <typename Condition>
    static bool WaitFor(Condition condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 20000) return false;
            Base::Settle();
        }
        return true;
    }

    void Play(const std::vector<Placed>& events, uint32_t steps) { this->PlayTo(window_, events, steps); }
    void UseWindow(FileWindow* window) {
        window_ = window;
        Base::UseWindow(window);
    }

    std::string scratch;
    FileWindow* window_ = nullptr;
};

using FileWindowTest = FileWindowFixture<WindowTest>;
using FileWindowKeysTest = FileWindowFixture<ScriptedLoopTest>;

// Every road to a failure leaves no window and result 2; the user hears of
// a path that cannot be opened once, and only when the opener asked.
TEST_F(FileWindowTest, FactoryAnswersFailuresWithResultTwoAndNoWindow) {
    // The file-system layer's own report comes first: a message for a
    // drive that is not there, the retry question (cancelled) for a
    // directory that cannot be read.
    enum FsReport { kNoReport, kMissingDrive, kUnreadable };
    struct Case {
        const char* label;
        std::string path;
        int32_t report;
        FsReport fsReport;
        int expected533;
    };
    const Case cases[] = {
        {"invalid path", "W:\\bad|name", 1, kNoReport, 0},
        {"missing drive, reported", "K:\\DIR", 1, kMissingDrive, 1},
        {"missing drive, quiet", "K:\\DIR", 0, kMissingDrive, 0},
        {"failed listing, reported", scratch + "\\MISSING", 1, kUnreadable, 1},
        {"missing archive, quiet", scratch + "\\OLD.ZIP:", 0, kNoReport, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Questions().Reset();
        if (c.fsReport == kMissingDrive) Questions().Expect(QuestionKind::Message, -1, 1);
        if (c.fsReport == kUnreadable) Questions().Expect(QuestionKind::Retry, kTextFsError, IDCANCEL);
        for (int i = 0; i < c.expected533; ++i) Questions().Expect(QuestionKind::Message, kTextPathNotOpened, 1);
        EXPECT_EQ(kWindowOpenFailed, Open(c.path, c.report, kCreateNever));
        EXPECT_EQ(0, FileWindowCount());
        int seen533 = 0;
        for (const RecordedQuestion& q : Questions().Recorded()) seen533 += q.textId == kTextPathNotOpened;
        EXPECT_EQ(c.expected533, seen533);
        EXPECT_TRUE(Questions().Unconsumed().empty());
    }
    EXPECT_FALSE(HostFileExists(scratch + "\\OLD.ZIP")) << "a restore made a container";
}

// A saved window whose archive has gone comes back as nothing, and makes
// no empty archive in its place.
TEST_F(FileWindowTest, RestoreOnAMissingArchiveFailsWithoutMakingIt) {
    const std::string section = "Saved1";
    CreateConfigSection(Text(section));
    WindowDescription(kDirectoryWindow, Text(scratch), kNoWindowPosition, kNoWindowPosition, 0)
        .Save(Text(section));
    int32_t outcome = 0;
    auto* saved = new SavedFileWindow;
    saved->type = kDirectoryWindow;
    saved->path.Assign(Text(scratch + "\\OLD.ZIP:"));
    saved->section.Assign(Text(section));
    saved->placement = {kNoSavedPosition, kNoSavedPosition, false, kCurrentDesktop};
    saved->outcome = &outcome;
    g_SavedWindowOpeners.openFileWindow(saved);
    EXPECT_EQ(kSavedWindowFailed, outcome);
    EXPECT_EQ(0, FileWindowCount());
    EXPECT_FALSE(HostFileExists(scratch + "\\OLD.ZIP"));
}

// Show Directory on a new archive name makes the archive the user asked
// for (checked with unzip after this program) and shows it empty.
TEST_F(FileWindowTest, ShowDirectoryOnANewArchiveNameMakesIt) {
    const std::string archive = std::string(kOutputFolder) + "NEW.ZIP";
    DeleteFileA(archive.c_str());
    int32_t done = 0;
    Text path(archive + ":");
    const FileWindowRequest request = {kDirectoryWindow, path, SharedEmptyText(), kSettingsOfWindowType,
                                       SharedEmptyText(), reinterpret_cast<intptr_t>(&done), nullptr};
    g_CommandTargets.openFileWindow(request);
    Settle();
    EXPECT_EQ(1, done);
    FileWindow* window = WindowOn(archive + ":");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(0, window->GetEntryCount());
    CloseAllWindows();
    EXPECT_TRUE(HostFileExists(archive));
}

// A section that cannot be read is reported and the defaults are used; a
// missing default section gives the built-in defaults and set name text 41.
TEST_F(FileWindowTest, OptionsFallBackToTheDefaults) {
    const std::string section = "Broken options";
    CreateConfigSection(Text(section));
    WriteConfigString(Text(section), Text("Width"), Text("not a number"));
    Questions().Expect(QuestionKind::Message, kTextOptionsUnreadable, 1);
    auto* description = new WindowDescription(kDirectoryWindow, Text(scratch), kNoWindowPosition,
                                              kNoWindowPosition, 1);
    description->settingsSource = kSettingsFromSection;
    description->settingsSection.Assign(Text(section));
    int32_t result = 0;
    description->doneFlag = &result;
    OpenFileWindow(description, kCreateNever);
    EXPECT_EQ(1, result);
    EXPECT_FALSE(ConfigSectionExists(Text(section))) << "a named section is used once";

    EXPECT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(Str(GetText(41)), Str(window->GetDescription().setName));
}

// The rows are the entries of the container, as the tools wrote them.
TEST_F(FileWindowTest, WindowsShowHostFoldersArchivesAndImages) {
    WriteHostFile(scratch + "\\README.TXT", "read me");
    WriteHostFile(scratch + "\\STORED.BIN", "stored");
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    const std::string zip = CopyFixture("A.ZIP");
    const std::string image = CopyFixture("F.VEL");
    // Directories first, then the files by extension.
    const std::vector<std::string> expected = {"SUB", "STORED.BIN", "README.TXT"};
    struct Case {
        std::string path;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {scratch, {"SUB", "STORED.BIN", "README.TXT", "F.VEL", "A.ZIP"}},
        {zip + ":", expected},
        {image + ":", expected},
        {zip + ":\\SUB", {"INNER.TXT"}},
        {image + ":\\SUB", {"INNER.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(1, Open(c.path, 1, kCreateNever));
        FileWindow* window = WindowOn(c.path);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.rows, Rows(*window));
        EXPECT_EQ(int32_t(c.rows.size()), window->GetEntryList()->GetCount());
        CloseAllWindows();
    }
}

struct ContainerCase {
    const char* label;
    const char* fixture;  // null: the scratch folder itself
};
const ContainerCase kContainers[] = {{"host folder", nullptr}, {"ZIP", "A.ZIP"}, {"FAT12 image", "F.VEL"}};

// A listing event as the file-system layer sends it.
void Apply(DirListingCache* listing, int32_t code, DirEntry* oldEntry, DirEntry* newEntry) {
    listing->BeginUpdate(nullptr);
    ListingEvent event = {code, oldEntry, newEntry, listing};
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
}

DirEntry* NewFileEntry(const DirListingCache* listing, const char* name, int64_t size) {
    FileNameString entryName;
    entryName.InitCStr(name, listing->path.caseMode);
    auto* entry = new DirEntry(entryName);
    entryName.Release();
    entry->size = size;
    entry->attributes = kEntryAttrArchive;
    return entry;
}

// A file the display filter keeps out only moves the hidden count; when a
// change gives it a name the filter lets through it joins the rows.
TEST_F(FileWindowTest, FilteredEntriesMoveOnlyTheHiddenCountUntilTheyMatch) {
    WriteHostFile(scratch + "\\README.TXT", "read me");
    CopyContainers();
    for (const ContainerCase& c : kContainers) {
        SCOPED_TRACE(c.label);
        const std::string path = c.fixture ? scratch + "\\" + c.fixture + ":" : scratch;
        auto* description = new WindowDescription(kDirectoryWindow, Text(path), kNoWindowPosition,
                                                  kNoWindowPosition, 1);
        description->settingsSource = kSettingsAlreadyLoaded;
        description->filter.nameLists.exclude.Insert(NewStringFromCStr("*.TMP"));
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        ASSERT_EQ(1, result);
        FileWindow* window = WindowOn(path);
        ASSERT_NE(nullptr, window);
        DirListingCache* listing = window->GetListing();
        const std::vector<std::string> before = Rows(*window);
        const int32_t files = window->GetCounters().files;
        const int32_t hidden = window->GetHiddenCount();

        DirEntry* hiddenEntry = NewFileEntry(listing, "NEW.TMP", 10);
        Apply(listing, kEventAdded, nullptr, hiddenEntry);
        EXPECT_EQ(hidden + 1, window->GetHiddenCount());
        EXPECT_EQ(before, Rows(*window));

        Apply(listing, kEventRemoved, hiddenEntry, nullptr);
        EXPECT_EQ(hidden, window->GetHiddenCount());
        EXPECT_EQ(before, Rows(*window));
        EXPECT_EQ(files, window->GetCounters().files);

        hiddenEntry = NewFileEntry(listing, "LATE.TMP", 10);
        Apply(listing, kEventAdded, nullptr, hiddenEntry);
        DirEntry* renamed = NewFileEntry(listing, "LATE.DAT", 10);
        Apply(listing, kEventChanged, hiddenEntry, renamed);
        EXPECT_EQ(hidden, window->GetHiddenCount());
        EXPECT_EQ(files + 1, window->GetCounters().files);
        const std::vector<std::string> after = Rows(*window);
        EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "LATE.DAT"));
        EXPECT_EQ(int32_t(after.size()), window->GetEntryList()->GetCount());
        Apply(listing, kEventRemoved, renamed, nullptr);
        CloseAllWindows();
    }
}

// Marks made in one window are one batch on the listing: a second window
// on it follows them, and the window that marked counts them once.
TEST_F(FileWindowTest, MarksReachTheOtherWindowAndAreCountedOnceBySender) {
    WriteHostFile(scratch + "\\README.TXT", "read me");
    WriteHostFile(scratch + "\\STORED.BIN", "stored");
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    CopyContainers();
    for (const ContainerCase& c : kContainers) {
        SCOPED_TRACE(c.label);
        const std::string path = c.fixture ? scratch + "\\" + c.fixture + ":" : scratch;
        ASSERT_EQ(1, Open(path, 1, kCreateNever));
        FileWindow* first = NewestWindow();
        ASSERT_EQ(1, Open(path, 1, kCreateNever));
        FileWindow* second = NewestWindow();
        ASSERT_NE(first, second);
        ASSERT_EQ(first->GetListing(), second->GetListing());
        const EntryCounters all = first->GetCounters();
        ASSERT_GT(all.files, 0);

        first->MarkAll(1);
        for (FileWindow* window : {first, second}) {
            EXPECT_EQ(all.files, window->GetCounters().markedFiles);
            EXPECT_EQ(all.directories, window->GetCounters().markedDirectories);
            EXPECT_EQ(all.size, window->GetCounters().markedSize);
            EXPECT_EQ(Str(AutoString(first->StatusText(false))), Str(AutoString(window->StatusText(true))));
        }
        first->MarkAll(kInvertMarks);
        for (FileWindow* window : {first, second}) {
            EXPECT_EQ(0, window->GetCounters().markedFiles);
            EXPECT_EQ(0, window->GetCounters().markedDirectories);
        }
        // A drag range: pending marks count and are seen at once.
        second->MarkRange(0, 1, 1);
        EXPECT_EQ(2, first->GetCounters().markedFiles + first->GetCounters().markedDirectories);
        EXPECT_EQ(2, second->GetCounters().markedFiles + second->GetCounters().markedDirectories);
        second->MarkRange(0, 1, 1);
        EXPECT_EQ(0, first->GetCounters().markedFiles + first->GetCounters().markedDirectories);
        CloseAllWindows();
    }
}

// The paths of the marked rows (or of all), in row order, as operations
// and drags take them.
TEST_F(FileWindowTest, EntryPathsFollowTheFlags) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\B.TXT", "b");
    WriteHostFile(scratch + "\\A.TXT", "a");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    ASSERT_EQ((std::vector<std::string>{"SUB", "A.TXT", "B.TXT"}), Rows(*window));
    window->MarkRange(0, 1, 1);
    window->MarkRange(0, 1, 1);
    ASSERT_EQ(0, window->GetCounters().markedFiles) << "a drag that went back leaves nothing marked";
    window->MarkAll(1);
    window->GetEntryAt(2)->stateFlags = 0;  // B.TXT unmarked
    const std::string dir = scratch + "\\";
    struct Case {
        uint32_t flags;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {0, {dir + "SUB", dir + "A.TXT"}},
        {kPathsDirsWithSlash, {dir + "SUB\\", dir + "A.TXT"}},
        {kPathsNamesOnly, {"A.TXT"}},
        {kPathsAllEntries, {dir + "SUB", dir + "A.TXT", dir + "B.TXT"}},
        {kPathsAllEntries | kPathsNamesOnly, {"A.TXT", "B.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CountedList* list = window->GetEntryPaths(c.flags);
        std::vector<std::string> paths;
        for (int32_t i = 0; i < list->Count(); ++i) paths.push_back(Str(*static_cast<RcString*>(list->GetAt(i))));
        DeleteListWith(list, [](void* element) { DeleteString(static_cast<RcString*>(element)); });
        EXPECT_EQ(c.paths, paths);
    }
}

// What a third listener of the listing hears of a mark batch.
std::vector<int32_t> g_HeardCodes;
int HearListingEvent(uintptr_t, ListingEvent* event) {
    g_HeardCodes.push_back(event->code);
    return 0;
}

// A batch goes out whole even when it changes nothing: inverting the marks
// of an empty window still ends with the batch-end event, and a batch over
// three entries (a directory and two files) sends one mark event for each.
TEST_F(FileWindowTest, MarkBatchesAlwaysEndForTheOtherListeners) {
    const std::string empty = scratch + "\\EMPTY";
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
    WriteHostFile(scratch + "\\ONE.TXT", "1");
    WriteHostFile(scratch + "\\TWO.TXT", "2");
    struct Case {
        std::string path;
        std::vector<int32_t> heard;
    };
    const Case cases[] = {
        {empty, {kEventMayUpdate, kEventUpdateBegun, kEventMarksRunEnded, kEventUpdateEnded}},
        {scratch,
         {kEventMayUpdate, kEventUpdateBegun, kEventMarksChanged, kEventMarksChanged, kEventMarksChanged,
          kEventMarksRunEnded, kEventUpdateEnded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(1, Open(c.path, 1, kCreateNever));
        FileWindow* window = WindowOn(c.path);
        DirListingCache* listing = window->GetListing();
        ListingListener listener = {HearListingEvent, 1};
        listing->lock.Lock();
        listing->AddListener(&listener);
        listing->lock.Unlock();
        g_HeardCodes.clear();
        window->MarkAll(kInvertMarks);
        listing->lock.Lock();
        listing->RemoveListener(&listener);
        listing->lock.Unlock();
        EXPECT_EQ(c.heard, g_HeardCodes);
        CloseAllWindows();
    }
}

// A directory that vanishes takes its window with it and opens its parent;
// while a dialog of the window is open the window stays, empty, until the
// dialog ends.
TEST_F(FileWindowTest, AVanishedDirectoryOpensItsParentAndClosesTheWindow) {
    for (bool withDialog : {false, true}) {
        SCOPED_TRACE(withDialog ? "with a modal child" : "without a modal child");
        const std::string gone = scratch + "\\GONE";
        ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        ASSERT_EQ(1, Open(gone, 1, kCreateNever));
        FileWindow* window = WindowOn(gone);
        ASSERT_NE(nullptr, window);
        const WindowSerialId id = window->GetId();
        InfoWindow* dialog = nullptr;
        if (withDialog) {
            ASSERT_EQ(window, LockWindowBySerial(id));
            dialog = new InfoWindow(Text("busy"), window, false);
        }
        FileSystem* fileSystem = window->GetFileSystem();
        FileNameString inner;
        inner.InitCStr(Str(window->GetDescription().innerPath).c_str(), fileSystem->GetCaseMode());
        fileSystem->Lock();
        EXPECT_EQ(1, fileSystem->RemoveDirectoryAndNotify(inner, nullptr));
        fileSystem->Unlock();
        inner.Release();
        // The parent opens as a second window on the scratch folder.
        ASSERT_TRUE(WaitFor([&] {
            int onParent = 0;
            for (int32_t i = 0; i < FileWindowCount(); ++i)
                onParent += Str(AutoString(FileWindowAt(i)->GetFullPath())) == scratch;
            return onParent == 2;
        }));
        if (withDialog) {
            ASSERT_EQ(window, FindFileWindowBySerial(id));
            EXPECT_TRUE(window->IsViewClosed());
            EXPECT_EQ(0, window->GetEntryCount());
            dialog->Delete(1);
            EXPECT_EQ(1, window->AfterNestedDialog(0));
        }
        EXPECT_EQ(nullptr, FindFileWindowBySerial(id));
        CloseAllWindows();
    }
}

// Two windows on one path are 1 and 2; closing 2 leaves the other
// unnumbered; of three, closing 1 gives 1 to the third.
TEST_F(FileWindowTest, InstanceNumbersTellWindowsOnOnePathApart) {
    std::vector<WindowSerialId> ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        ids.push_back(g_NewestFileWindow);
    }
    auto title = [](WindowSerialId id) { return Title(*FindFileWindowBySerial(id)); };
    auto numbered = [&](int n) {
        return Str(GetText(kTitleNumberOpenText)) + std::to_string(n) + Str(GetText(kTitleNumberCloseText)) + scratch;
    };
    Settle();
    EXPECT_EQ(numbered(1), title(ids[0]));
    EXPECT_EQ(numbered(2), title(ids[1]));
    EXPECT_EQ(numbered(3), title(ids[2]));
    Send(FindFileWindowBySerial(ids[0]), ControlEvent{0, 0, kEventCloseRequest, 0});
    Settle();
    EXPECT_EQ(numbered(2), title(ids[1]));
    EXPECT_EQ(numbered(1), title(ids[2]));
    Send(FindFileWindowBySerial(ids[1]), ControlEvent{0, 0, kEventCloseRequest, 0});
    Settle();
    EXPECT_EQ(scratch, title(ids[2]));
}

// Options loaded into a shown window take effect at once: its filter
// hides rows and its size becomes the window's.
TEST_F(FileWindowTest, LoadedOptionsFilterTheRowsAndSizeTheWindow) {
    WriteHostFile(scratch + "\\KEEP.DAT", "k");
    WriteHostFile(scratch + "\\DROP.TMP", "d");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    ASSERT_EQ(2, window->GetEntryCount());
    WindowDescription options(window->GetDescription());
    options.filter.nameLists.exclude.Insert(NewStringFromCStr("*.TMP"));
    options.width += 40;
    options.height += 30;
    Text section("Other options");
    CreateConfigSection(section);
    options.Save(section);
    ASSERT_EQ(window, LockWindowBySerial(window->GetId()));
    window->LoadOptionsFromSection(section);
    UnlockWindowBySerial(window->GetId());
    EXPECT_EQ(std::vector<std::string>{"KEEP.DAT"}, Rows(*window));
    EXPECT_EQ(1, window->GetHiddenCount());
    EXPECT_EQ(options.width, window->GetClientWidth());
    EXPECT_EQ(options.height, window->GetClientHeight());
    EXPECT_FALSE(IsConfigLocked());
}

// A window that replaces itself by a new one goes only once the new one
// stands; when the new one fails the window stays.
TEST_F(FileWindowTest, AReplacedWindowGoesOnlyWhenTheNewOneOpened) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    struct Case {
        const char* label;
        std::string path;
        bool replaced;
    };
    const Case cases[] = {
        {"new window opens", scratch + "\\SUB", true},
        {"new window fails", scratch + "\\GONE.ZIP:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        const WindowSerialId caller = g_NewestFileWindow;
        auto* description = new WindowDescription(kDirectoryWindow, Text(c.path), kNoWindowPosition,
                                                  kNoWindowPosition, 0);
        description->settingsSource = kSettingsAlreadyLoaded;
        ASSERT_NE(nullptr, LockWindowBySerial(caller));
        OpenFileWindowAndWait(description, caller);
        if (FindWindowBySerial(caller)) UnlockWindowBySerial(caller);
        Settle();
        EXPECT_EQ(c.replaced, WindowOn(c.path) != nullptr);
        EXPECT_EQ(c.replaced, FindFileWindowBySerial(caller) == nullptr);
        EXPECT_EQ(1, FileWindowCount());
        CloseAllWindows();
    }
    EXPECT_FALSE(HostFileExists(scratch + "\\GONE.ZIP"));
}

// The windows on one path are listed by their numbers, with the place of
// the one asked about; windows elsewhere are not.
TEST_F(FileWindowTest, WindowsOnAPathAreListedByTheirNumbers) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    ASSERT_EQ(1, Open(scratch + "\\SUB", 1, kCreateNever));
    std::vector<WindowSerialId> ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        ids.push_back(g_NewestFileWindow);
    }
    Send(FindFileWindowBySerial(ids[0]), ControlEvent{0, 0, kEventCloseRequest, 0});
    Settle();
    // Left: number 2 (ids[1]) and number 1 (ids[2], which took the closed one's).
    WindowsOnPath list = ListFileWindowsOnPath(Text(scratch), ids[1]);
    ASSERT_EQ(2, list.count);
    EXPECT_EQ(2, list.position);
    EXPECT_EQ(ids[2], list.ids[0]);
    EXPECT_EQ(ids[1], list.ids[1]);
    EXPECT_EQ(kDirectoryWindow, list.types[0]);
    FreeWindowsOnPath(&list);
    list = ListFileWindowsOnPath(Text(scratch + "\\SUB"), ids[1]);
    EXPECT_EQ(1, list.count);
    EXPECT_EQ(0, list.position);
    FreeWindowsOnPath(&list);
    list = ListFileWindowsOnPath(Text(scratch + "\\ELSEWHERE"), ids[1]);
    EXPECT_EQ(0, list.count);
    FreeWindowsOnPath(&list);

    SortedVector windows, panes;
    windows.Init(kVectorNotOwning);
    panes.Init(kVectorNotOwning);
    CollectFileWindowIds(&windows, &panes);
    EXPECT_EQ(3, windows.Count());
    EXPECT_EQ(0, panes.Count());
    windows.FreeArray();
    panes.FreeArray();
}

// The entry kept across a reload stays where it is when it shows; lower
// down it becomes the third row from the bottom.
TEST_F(FileWindowTest, TheKeptEntryShowsAboveTheLastTwoRows) {
    for (int i = 0; i < 40; ++i) {
        char name[16];
        wsprintfA(name, "\\F%02d.TXT", i);
        WriteHostFile(scratch + name, "x");
    }
    struct Case {
        const char* name;
        int32_t index;
    };
    for (const Case& c : {Case{"F01.TXT", 1}, Case{"F30.TXT", 30}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever, kSettingsTypeDefault, c.name));
        FileWindow* window = NewestWindow();
        ListBox* list = window->GetEntryList();
        const int32_t rows = list->GetVisibleRows();
        ASSERT_GT(rows, 4);
        ASSERT_LT(rows, 28);
        EXPECT_EQ(c.index, list->GetCurrent());
        if (c.index < rows - 2) {
            EXPECT_EQ(0, list->GetTopItem());
        } else {
            EXPECT_EQ(rows - 3, c.index - list->GetTopItem());
        }
        CloseAllWindows();
    }
    EXPECT_EQ(0, KeptEntryTop(1, 20, 0));
    EXPECT_EQ(13, KeptEntryTop(30, 20, 0));
    EXPECT_EQ(1, KeptEntryTop(18, 20, 0));
}

// A window the file-system layer saves and closes (before a disk
// operation) comes back from its section where it was, and the section goes.
TEST_F(FileWindowTest, ASavedAndClosedWindowComesBackFromItsSection) {
    CopyContainers();
    const std::string path = scratch + "\\A.ZIP:\\SUB";
    ASSERT_EQ(1, Open(path, 1, kCreateNever));
    const WindowSerialId id = g_NewestFileWindow;
    Text section("Saved7");
    EXPECT_EQ(-1, g_ListingHooks.saveAndCloseWindow(id + 100, section));
    EXPECT_EQ(1, g_ListingHooks.saveAndCloseWindow(id, section));
    Settle();
    EXPECT_EQ(nullptr, FindFileWindowBySerial(id));
    EXPECT_EQ(kDirectoryWindow, ReadConfigInt(section, GetText(76), 0, 10));
    RestoreSavedWindow(section, false);
    Settle();
    FileWindow* restored = WindowOn(path);
    ASSERT_NE(nullptr, restored);
    EXPECT_EQ(std::vector<std::string>{"INNER.TXT"}, Rows(*restored));
    EXPECT_FALSE(ConfigSectionExists(section));
}

// When a container is taken away, its windows let go: a window inside it
// opens the directory holding the container and closes; others stay.
TEST_F(FileWindowTest, ReleasingAContainerClosesItsWindowsAndOpensTheirParent) {
    CopyContainers();
    const std::string archive = scratch + "\\A.ZIP";
    ASSERT_EQ(1, Open(archive + ":\\SUB", 1, kCreateNever));
    const WindowSerialId inside = g_NewestFileWindow;
    ASSERT_EQ(1, Open(scratch + "\\F.VEL:", 1, kCreateNever));
    const WindowSerialId other = g_NewestFileWindow;
    g_ContainerReleaseHooks.releasePathInFileWindows(Text(archive + ":"));
    EXPECT_EQ(nullptr, FindFileWindowBySerial(inside));
    EXPECT_NE(nullptr, FindFileWindowBySerial(other));
    EXPECT_TRUE(WaitFor([&] { return WindowOn(scratch) != nullptr; }));
    EXPECT_EQ(2, FileWindowCount());

    // A drive that goes takes every window on it, inside its containers
    // too, and opens nothing in their place.
    g_ContainerReleaseHooks.releasePathInFileWindows(Text("W:"));
    Settle();
    EXPECT_EQ(0, FileWindowCount());
}

// The file sets find their window: the one asked for when it shows the
// path, else the topmost window on the path with marks; the window is
// described under its lock and hands out its marked entries.
TEST_F(FileWindowTest, FileSetsFindTheWindowAndItsMarkedEntries) {
    WriteHostFile(scratch + "\\README.TXT", "read me");
    WriteHostFile(scratch + "\\STORED.BIN", "stored");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* first = NewestWindow();
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* second = NewestWindow();
    Text path(scratch);
    int32_t serial = -1;
    EXPECT_EQ(0, g_FileSetWindowHooks.findSelectionWindow(nullptr, kNoWindow, path, &serial))
        << "no window on the path has marks";
    first->MarkAll(1);
    EXPECT_EQ(1, g_FileSetWindowHooks.findSelectionWindow(nullptr, first->GetId(), path, &serial));
    EXPECT_EQ(first->GetId(), serial);
    EXPECT_EQ(1, g_FileSetWindowHooks.findSelectionWindow(nullptr, kNoWindow, path, &serial));
    const int order = g_ListingHooks.compareWindowsByZOrder(first->GetId(), second->GetId());
    EXPECT_EQ(order < 0 ? first->GetId() : second->GetId(), serial) << "the topmost window";
    EXPECT_EQ(0, g_FileSetWindowHooks.findSelectionWindow(nullptr, kNoWindow, Text(scratch + "\\ELSEWHERE"),
                                                          &serial));
    // The window asked for shows another path: the user hears so, and no
    // window on that path has marks.
    Questions().Expect(QuestionKind::Message, 566, 1);
    EXPECT_EQ(0, g_FileSetWindowHooks.findSelectionWindow(nullptr, first->GetId(), Text(scratch + "\\ELSEWHERE"),
                                                          &serial));

    SelectionWindowView view;
    view.innerPath.InitCStr("");
    ASSERT_EQ(1, g_FileSetWindowHooks.lockWindow(second->GetId(), &view));
    EXPECT_EQ(second->GetFileSystem(), view.fileSystem);
    EXPECT_EQ(Str(second->GetDescription().innerPath), Str(view.innerPath));
    EXPECT_EQ(second->GetListingListener(), view.listener);
    g_FileSetWindowHooks.unlockWindow(second->GetId());
    view.innerPath.Release();
    EXPECT_EQ(0, second->Lock().count);

    SortedVector* marked = g_FileSetWindowHooks.markedEntries(second->GetId(), second->GetListing());
    ASSERT_NE(nullptr, marked);
    EXPECT_EQ(first->GetEntryCount(), marked->Count());
    marked->FreeArray();
    delete marked;
}

// A settings set that changed the settings reaches the windows whose menus
// were built under the old generation.
TEST_F(FileWindowTest, ChangedSettingsRebuildTheWindowsMenus) {
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    EXPECT_EQ(g_SettingsGeneration, window->GetHolder().settingsGeneration);
    ++g_SettingsGeneration;
    RefreshChangedFileWindows();
    EXPECT_EQ(g_SettingsGeneration, window->GetHolder().settingsGeneration);
}

// The column popup as the tests answer it: the lines it was shown with and
// the answer given.
struct PopupScript {
    int32_t answer = -1;
    int32_t shown = 0;
    std::string lines;
};
PopupScript g_Popup;

int32_t AnswerPopup(const RcString& lines, bool) {
    ++g_Popup.shown;
    g_Popup.lines = Str(lines);
    return g_Popup.answer;
}

// The menu the popup's lines make, parsed as the popup parses them (its
// root line and end around the lines).
struct ParsedPopup {
    MenuTextItem tree;
    int32_t status;
    explicit ParsedPopup(const std::string& lines) {
        const std::string text = Str(GetText(1452)) + lines + Str(GetText(98));
        status = tree.Parse(text.c_str(), int32_t(text.size()), MenuTextEnv{nullptr, nullptr, nullptr});
    }
    ~ParsedPopup() { tree.Free(); }
    const MenuTextItem& At(int32_t i) const { return *tree.children[i]; }
    bool Checked(int32_t i) const { return (At(i).flags & kMenuItemChecked) != 0; }
};

// The texts the list pane draws, in drawing order.
std::vector<std::string> ListTexts(FileWindow& window) {
    std::vector<std::string> texts;
    ListBox* list = window.GetEntryList();
    if (!list) return texts;
    DisplayList& records = window.GetDisplayList();
    for (DisplayRecord* r = records.First(); r != records.End(); r = r->next)
        if (r->pane == list->GetPane() && r->kind == kDisplayText) texts.push_back(Str(*r->Text()));
    return texts;
}

bool Shows(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

constexpr int32_t kHeaderRightClick = int32_t(kActionClick << kRightActionShift);

// A right click on a header shows the column popup: the positions in order,
// checked while visible, the display switches and the two placement
// submenus of a directory window; each answer changes what the Part of the
// filter it names shows, and detaches the window from its settings set.
TEST_F(FileWindowTest, TheColumnPopupsAnswersChangeTheColumnsAndTheOrder) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\A.BIN", std::string(1536, 'a'));
    WriteHostFile(scratch + "\\B.TXT", "b");
    SetHeaderMenuFunctionForTesting(AnswerPopup);
    const struct Case {
        const char* name;
        int32_t answer;
        bool changed;
        std::vector<std::string> rows;
        bool sizeShown, creationShown, grouped;
    } cases[] = {
        {"cancelled", -1, false, {"SUB", "A.BIN", "B.TXT"}, true, false, true},
        {"hides the size", 3, true, {"SUB", "A.BIN", "B.TXT"}, false, false, true},
        {"shows the creation date", 7, true, {"SUB", "A.BIN", "B.TXT"}, true, true, true},
        {"digit grouping off", 12, true, {"SUB", "A.BIN", "B.TXT"}, true, false, false},
        {"directories last", 414, true, {"A.BIN", "B.TXT", "SUB"}, true, false, true},
        {"directories left out", 114, true, {"A.BIN", "B.TXT"}, true, false, true},
        {"directories first already", 214, false, {"SUB", "A.BIN", "B.TXT"}, true, false, true},
        {"the placement submenu itself", 14, false, {"SUB", "A.BIN", "B.TXT"}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        FileWindow* window = NewestWindow();
        ASSERT_NE(nullptr, window->FindControlById(kFirstHeaderButtonId + kColumnSize));
        ASSERT_TRUE(Shows(ListTexts(*window), "1,536"));
        const std::string setName = Str(window->GetDescription().setName);
        ASSERT_FALSE(setName.empty());
        g_Popup = PopupScript{c.answer, 0, ""};
        Send(window, ControlEvent{0, 0, kFirstHeaderButtonId + kColumnName, kHeaderRightClick});
        Settle();
        ASSERT_EQ(1, g_Popup.shown);

        const ParsedPopup popup(g_Popup.lines);
        EXPECT_EQ(kMenuTextWellFormed, popup.status);
        // Eleven positions, three switches, two placement submenus.
        ASSERT_EQ(16, popup.tree.childCount);
        const int32_t codes[11] = {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10};
        for (int32_t p = 0; p < 11; ++p) {
            EXPECT_STREQ(ColumnName(codes[p]), popup.At(p).text) << p;
            EXPECT_EQ(p <= 5, popup.Checked(p)) << "only the first six positions are visible: " << p;
            EXPECT_FALSE(popup.At(p).HasChildren()) << p;
        }
        EXPECT_TRUE(popup.Checked(11)) << "sizes with ratio";
        EXPECT_TRUE(popup.Checked(12)) << "digit grouping";
        EXPECT_FALSE(popup.Checked(13)) << "names split";
        ASSERT_EQ(kDirectoryPlacementCount, popup.At(14).childCount);
        for (int32_t i = 0; i < kDirectoryPlacementCount; ++i)
            EXPECT_EQ(i == 1, (popup.At(14).children[i]->flags & kMenuItemChecked) != 0) << "directories first " << i;
        ASSERT_EQ(kContainerPlacementCount, popup.At(15).childCount);
        for (int32_t i = 0; i < kContainerPlacementCount; ++i)
            EXPECT_EQ(i == 0, (popup.At(15).children[i]->flags & kMenuItemChecked) != 0) << "like files " << i;

        EXPECT_EQ(c.rows, Rows(*window));
        const std::vector<std::string> texts = ListTexts(*window);
        EXPECT_EQ(c.sizeShown, window->FindControlById(kFirstHeaderButtonId + kColumnSize) != nullptr);
        EXPECT_EQ(c.sizeShown, window->GetColumns().x[kColumnSize] != kColumnHidden);
        EXPECT_EQ(c.creationShown, window->GetColumns().x[kColumnCreationDate] != kColumnHidden);
        EXPECT_EQ(c.sizeShown && c.grouped, Shows(texts, "1,536"));
        EXPECT_EQ(c.sizeShown && !c.grouped, Shows(texts, "1536"));
        const WindowDescription& description = window->GetDescription();
        EXPECT_EQ(c.changed ? "" : setName, Str(description.setName));
        if (c.changed) {
            EXPECT_EQ(setName, Str(description.baseSetName));
        }
        CloseAllWindows();
    }
    SetHeaderMenuFunctionForTesting(nullptr);
}

// A multi-directory layout (twelve positions, the path last) has no
// placement submenus; the path's line is checked while it shows.
TEST_F(FileWindowTest, TheColumnPopupOfTwelvePositionsHasNoPlacements) {
    ColumnLayout layout;
    DecodeColumnLayout(kDefaultColumnWords[2], kDefaultColumnWords[3], kMaxColumnPositions, &layout);
    const HeaderPopupState state = {kDefaultColumnWords[3], {0, 1, 1}, kDefaultSortWords[1]};
    AutoString lines(HeaderPopupText(layout, state));
    const ParsedPopup popup(Str(lines));
    EXPECT_EQ(kMenuTextWellFormed, popup.status);
    ASSERT_EQ(kMaxColumnPositions + kDisplaySwitchCount, popup.tree.childCount);
    EXPECT_STREQ(ColumnName(kColumnPath), popup.At(11).text);
    EXPECT_TRUE(popup.Checked(11));
    EXPECT_FALSE(popup.Checked(10));
    EXPECT_FALSE(popup.Checked(12));
    EXPECT_TRUE(popup.Checked(13));
    EXPECT_TRUE(popup.Checked(14));
    for (int32_t i = 0; i < popup.tree.childCount; ++i) EXPECT_FALSE(popup.At(i).HasChildren()) << i;
}

// The icon column's header chooses a file mask: the first chosen mask
// becomes the only selection and the rows follow; nothing chosen (the
// default chooser) changes nothing.
struct MaskScript {
    int calls = 0;
    std::vector<std::string> masks;
};
MaskScript g_Masks;

int ChooseScriptedMasks(WindowBase*, const RcString&, bool multiple, CountedList** masks) {
    ++g_Masks.calls;
    EXPECT_FALSE(multiple) << "a window's mask is a single choice";
    if (g_Masks.masks.empty()) return 0;
    *masks = NewCountedList();
    for (const std::string& mask : g_Masks.masks)
        (*masks)->InsertAt(NewStringFromCStr(mask.c_str()), (*masks)->Count());
    return 1;
}

TEST_F(FileWindowTest, TheIconHeaderChoosesAFileMask) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\A.BIN", "a");
    WriteHostFile(scratch + "\\B.TXT", "b");
    WriteHostFile(scratch + "\\C.TXT", "c");
    const auto savedChooser = g_UiUpcalls.chooseFileMasks;
    const struct Case {
        const char* name;
        bool scripted;  // else the default chooser, which chooses nothing
        std::vector<std::string> masks;
        std::vector<std::string> rows;
        int32_t hidden;
    } cases[] = {
        {"the default chooser", false, {}, {"SUB", "A.BIN", "B.TXT", "C.TXT"}, 0},
        {"cancelled", true, {}, {"SUB", "A.BIN", "B.TXT", "C.TXT"}, 0},
        {"one mask", true, {"*.TXT"}, {"SUB", "B.TXT", "C.TXT"}, 1},
        {"the first of two", true, {"A.*", "*.TXT"}, {"SUB", "A.BIN"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_UiUpcalls.chooseFileMasks = c.scripted ? ChooseScriptedMasks : savedChooser;
        g_Masks = MaskScript{0, c.masks};
        ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
        FileWindow* window = NewestWindow();
        const std::string setName = Str(window->GetDescription().setName);
        Send(window, ControlEvent{0, 0, kFirstHeaderButtonId + kColumnIcon, int32_t(kActionClick)});
        Settle();
        EXPECT_EQ(c.scripted ? 1 : 0, g_Masks.calls);
        EXPECT_EQ(c.rows, Rows(*window));
        EXPECT_EQ(c.hidden, window->GetHiddenCount());
        const FileFilter& filter = window->GetDescription().filter;
        if (c.masks.empty()) {
            EXPECT_EQ(0, filter.nameLists.include.Count());
            EXPECT_EQ(setName, Str(window->GetDescription().setName));
        } else {
            ASSERT_EQ(1, filter.nameLists.include.Count());
            EXPECT_EQ(c.masks[0], Str(*static_cast<const RcString*>(filter.nameLists.include.GetAt(0))));
            EXPECT_EQ("", Str(filter.selectionText));
            EXPECT_EQ("", Str(window->GetDescription().setName));
        }
        CloseAllWindows();
    }
    g_UiUpcalls.chooseFileMasks = savedChooser;
}

// A click on a column's header sorts by it, a second click turns the order
// round; the current row stays where it was, over the entry the new order
// puts there; the window's layout and settings set no longer go by their
// names.
TEST_F(FileWindowTest, AHeaderClickSortsAndDetachesTheSettingsSet) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\A.BIN", "aaa");
    WriteHostFile(scratch + "\\B.TXT", "b");
    WriteHostFile(scratch + "\\C.TXT", "cc");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    const std::string setName = Str(window->GetDescription().setName);
    ASSERT_FALSE(setName.empty());
    ASSERT_EQ((std::vector<std::string>{"SUB", "A.BIN", "B.TXT", "C.TXT"}), Rows(*window));
    window->GetEntryList()->SetCurrentNoScroll(3);
    const ControlEvent sizeClick = {0, 0, kFirstHeaderButtonId + kColumnSize, int32_t(kActionClick)};
    Send(window, sizeClick);
    EXPECT_EQ((std::vector<std::string>{"SUB", "B.TXT", "C.TXT", "A.BIN"}), Rows(*window));
    EXPECT_EQ(3, window->GetCurrentIndex());
    Send(window, sizeClick);
    EXPECT_EQ((std::vector<std::string>{"SUB", "A.BIN", "C.TXT", "B.TXT"}), Rows(*window));
    EXPECT_EQ(3, window->GetCurrentIndex());
    const WindowDescription& description = window->GetDescription();
    EXPECT_EQ("", Str(description.setName));
    EXPECT_EQ(setName, Str(description.baseSetName));
    EXPECT_EQ("", Str(description.filter.layoutText));
}

// No file window is narrower than its menu bar: the measures give each
// window type the width of its bar, and a directory window sized narrower
// keeps that width.
TEST_F(FileWindowTest, NoWindowIsNarrowerThanItsMenuBar) {
    const int32_t directoryBar = MeasureMenuBarWidth(GetText(1962));
    const int32_t treeBar = MeasureMenuBarWidth(GetText(1965));
    ASSERT_GT(directoryBar, 0);
    ASSERT_GT(treeBar, 0);
    const DescriptionMetrics metrics = CurrentDescriptionMetrics();
    const struct {
        int32_t type;
        int32_t bar;
    } types[] = {{kDirectoryWindow, directoryBar}, {kMultiDirectoryWindow, directoryBar},
                 {kTreeWindow, treeBar}, {kTreeDirectoryWindow, directoryBar}, {kSearchResultWindow, directoryBar}};
    for (const auto& t : types) EXPECT_LE(t.bar, MinimumWindowSize(metrics, t.type).width) << "type " << t.type;

    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    int32_t least = 0, leastHeight = 0;
    window->GetMinimumSize(&least, &leastHeight);
    EXPECT_LE(directoryBar, least);
    RECT frame;
    ASSERT_TRUE(GetWindowRect(window->GetHandle(), &frame));
    SetWindowPos(window->GetHandle(), nullptr, 0, 0, 40, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    Settle();
    RECT client;
    ASSERT_TRUE(GetClientRect(window->GetHandle(), &client));
    EXPECT_LE(directoryBar, client.right) << "a window sized to 40 pixels";
    EXPECT_EQ(least, client.right);
}

// The texts a status line shows, left to right, without its labels.
std::vector<std::string> StatusFields(FileWindow& window, bool markedLine) {
    const int32_t top = window.GetStatusLineTop(markedLine);
    std::vector<std::pair<int32_t, std::string>> found;
    DisplayList& list = window.GetDisplayList();
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) {
        if (r->pane != kPaneWindow || r->kind != kDisplayText || r->top != top) continue;
        const std::string text = Str(*r->Text());
        if (text.empty()) continue;
        bool label = false;
        for (int id : {kTextStatusDirectoriesWide, kTextStatusFilesWide, kTextStatusDirectoriesShort,
                       kTextStatusFilesShort})
            label = label || text == Str(GetText(id));
        if (label) continue;
        found.push_back({r->left, text});
        EXPECT_EQ(kColourWindowText, r->value1) << text << ": status texts are drawn in the window's text colour";
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (const auto& f : found) texts.push_back(f.second);
    return texts;
}

// The status lines count and add up the rows, and the marked ones below;
// packed entries show how much packing saved, plain files never.
TEST_F(FileWindowTest, StatusLinesCountTheRowsAndTheMarkedOnes) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\A.BIN", std::string(1536, 'a'));
    WriteHostFile(scratch + "\\B.BIN", std::string(3 << 20, 'b'));
    CopyContainers();
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    // A.ZIP and F.VEL are files of the folder too.
    const int64_t containers = int64_t(GetFileSizeOf(scratch + "\\A.ZIP")) + GetFileSizeOf(scratch + "\\F.VEL");
    const int64_t total = 1536 + (3 << 20) + containers;
    // Over 1000 KB and below 10 MB: whole kilobytes.
    ASSERT_GT(total, 1024000);
    ASSERT_LT(total, 0xA00000);
    EXPECT_EQ((std::vector<std::string>{"1", "4", "KB " + std::to_string(total >> 10)}),
              StatusFields(*window, false));
    EXPECT_EQ((std::vector<std::string>{"0", "0", "KB 0"}), StatusFields(*window, true));
    for (int32_t i = 0; i < window->GetEntryCount(); ++i)
        if (Str(window->GetEntryAt(i)->name) == "A.BIN") window->MarkRange(i, i, 1);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "KB 1.5"}), StatusFields(*window, true));
    CloseAllWindows();

    ASSERT_EQ(1, Open(scratch + "\\A.ZIP:", 1, kCreateNever));
    window = NewestWindow();
    const std::vector<std::string> packed = StatusFields(*window, false);
    ASSERT_EQ(4u, packed.size());
    EXPECT_EQ("1", packed[0]);
    EXPECT_EQ("2", packed[1]);
    EXPECT_EQ("KB 2.5", packed[2]);
    // 1600 deflated bytes shrink to a few dozen beside 1024 stored ones.
    ASSERT_EQ('%', packed[3].back());
    const int percent = std::stoi(packed[3]);
    EXPECT_GE(percent, 55);
    EXPECT_LE(percent, 61);
}

// The rows follow each event of a listing's update, the status lines the
// whole update once, at its end.
TEST_F(FileWindowTest, AnUpdateDrawsTheStatusLinesOnceAtItsEnd) {
    WriteHostFile(scratch + "\\A.BIN", std::string(1536, 'a'));
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    const std::vector<std::string> before = {"0", "1", "KB 1.5"};
    ASSERT_EQ(before, StatusFields(*window, false));
    DirListingCache* listing = window->GetListing();
    DirEntry* added[2] = {NewFileEntry(listing, "B.BIN", 1024), NewFileEntry(listing, "C.BIN", 1024)};
    listing->BeginUpdate(nullptr);
    for (DirEntry* entry : added) {
        ListingEvent event = {kEventAdded, nullptr, entry, listing};
        listing->ApplyEvent(&event, nullptr);
    }
    EXPECT_EQ(3, window->GetEntryList()->GetCount());
    EXPECT_EQ(before, StatusFields(*window, false)) << "drawn before the update ended";
    listing->EndUpdate(nullptr);
    EXPECT_EQ((std::vector<std::string>{"0", "3", "KB 3.5"}), StatusFields(*window, false));
    Apply(listing, kEventRemoved, added[0], nullptr);
    EXPECT_EQ((std::vector<std::string>{"0", "2", "KB 2.5"}), StatusFields(*window, false));
    Apply(listing, kEventRemoved, added[1], nullptr);
}

// Without the report flag a path whose last levels do not exist shows its
// nearest existing ancestor; window types that are not built yet open
// nothing.
TEST_F(FileWindowTest, QuietOpensFallBackToTheNearestExistingDirectory) {
    ASSERT_EQ(1, Open(scratch + "\\NO\\SUCH", 0, kCreateNever));
    EXPECT_NE(nullptr, WindowOn(scratch));
    for (int32_t type = kMultiDirectoryWindow; type <= kSearchResultWindow; ++type) {
        SCOPED_TRACE(type);
        auto* description = new WindowDescription(type, Text(scratch), kNoWindowPosition, kNoWindowPosition, 1);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        EXPECT_EQ(kWindowOpenFailed, result);
        EXPECT_EQ(1, FileWindowCount());
    }
}

// A shown directory renamed through the file-system layer keeps its window,
// which shows and is titled by the new name.
TEST_F(FileWindowTest, ARenamedDirectoryKeepsItsWindowUnderTheNewName) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\OLDNAME").c_str(), nullptr));
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* parent = NewestWindow();
    ASSERT_EQ(1, Open(scratch + "\\OLDNAME", 1, kCreateNever));
    FileWindow* window = NewestWindow();
    FileSystem* fileSystem = window->GetFileSystem();
    const int32_t mode = fileSystem->GetCaseMode();
    FileNameString directory, oldName, newName;
    directory.InitCStr(Str(parent->GetDescription().innerPath).c_str(), mode);
    oldName.InitCStr("OLDNAME", mode);
    newName.InitCStr("NEWNAME", mode);
    EXPECT_EQ(1, fileSystem->RenameEntryAndNotify(directory, oldName, newName, 0, nullptr));
    directory.Release();
    oldName.Release();
    newName.Release();
    Settle();
    EXPECT_EQ(scratch + "\\NEWNAME", Str(AutoString(window->GetFullPath())));
    EXPECT_EQ(scratch + "\\NEWNAME", Title(*window));
    EXPECT_EQ(scratch, Str(AutoString(parent->GetFullPath())));
    EXPECT_EQ(std::vector<std::string>{"NEWNAME"}, Rows(*parent));
}

// A double click opens the directory under the mouse: the left button in
// the window, the right one in a new window; below the last row nothing.
TEST_F(FileWindowTest, DoubleClicksOpenTheDirectoryUnderTheMouse) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\SUB\\IN.TXT", "in");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    constexpr int32_t kLeftDouble = 2, kRightDouble = 16;
    Send(window, ControlEvent{5, 3, kEntryListId, kLeftDouble});
    EXPECT_EQ(scratch, Str(AutoString(window->GetFullPath()))) << "below the last row";
    Send(window, ControlEvent{5, 0, kEntryListId, kRightDouble});
    EXPECT_TRUE(WaitFor([&] { return WindowOn(scratch + "\\SUB") != nullptr; }));
    EXPECT_EQ(scratch, Str(AutoString(window->GetFullPath())));
    EXPECT_EQ(2, FileWindowCount());
    Send(window, ControlEvent{5, 0, kEntryListId, kLeftDouble});
    EXPECT_EQ(scratch + "\\SUB", Str(AutoString(window->GetFullPath())));
    EXPECT_EQ(2, FileWindowCount());
}

// What a file is opened with is another part's business: Enter hands a
// plain file to the file-type menu with the window free meanwhile, a right
// double click on a file that is no container views it.
std::vector<std::string> g_ContextMenus;
std::vector<std::string> g_Viewed;
WindowSerialId g_MenuWindow = kNoWindow;
bool g_WindowFreeDuringMenu = false;

void RecordContextMenu(const RcString& path, int isDirectory, int mode, int show, int32_t) {
    g_ContextMenus.push_back(Str(path) + " " + std::to_string(isDirectory) + " " + std::to_string(mode) + " " +
                             std::to_string(show));
    FileWindow* window = FindFileWindowBySerial(g_MenuWindow);
    g_WindowFreeDuringMenu = window && window->Lock().count == 0;
}

void RecordViewed(const CommandOperands& operands) { g_Viewed.push_back(Str(operands.path)); }

TEST_F(FileWindowTest, PlainFilesGoToTheFileTypeMenuOrTheViewer) {
    WriteHostFile(scratch + "\\NOTE.TXT", "note");
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    g_MenuWindow = window->GetId();
    g_ContextMenus.clear();
    g_Viewed.clear();
    g_UiUpcalls.showFileContextMenu = RecordContextMenu;
    g_CommandTargets.viewFile = RecordViewed;
    SendKey(window, 13);
    EXPECT_EQ(std::vector<std::string>{scratch + "\\NOTE.TXT 0 -3 0"}, g_ContextMenus);
    EXPECT_TRUE(g_WindowFreeDuringMenu);
    Send(window, ControlEvent{5, 0, kEntryListId, 16});
    EXPECT_TRUE(WaitFor([&] { return !g_Viewed.empty(); }));
    EXPECT_EQ(std::vector<std::string>{scratch + "\\NOTE.TXT"}, g_Viewed);
    EXPECT_EQ(1, FileWindowCount());
}

// A shortcut to a directory opens the directory: a left double click in
// this window, a right one in a new window. The shortcut files here are
// plain files the stand-in resolves; a shortcut to a file goes on as a file.
std::string g_LinkFolder;

RcString ResolveTestLink(const RcString& path, uint32_t) {
    const std::string name = Str(path);
    RcString target;
    if (name == g_LinkFolder + "\\TO_SUB.LNK")
        target.InitCStr((g_LinkFolder + "\\SUB").c_str());
    else if (name == g_LinkFolder + "\\TO_NOTE.LNK")
        target.InitCStr((g_LinkFolder + "\\NOTE.TXT").c_str());
    else
        target.InitCopy(path);
    return target;
}

TEST_F(FileWindowTest, AShortcutToADirectoryOpensTheDirectory) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\NOTE.TXT", "note");
    WriteHostFile(scratch + "\\TO_NOTE.LNK", "link");
    WriteHostFile(scratch + "\\TO_SUB.LNK", "link");
    const FileTypeServices saved = g_FileTypeServices;
    g_LinkFolder = scratch;
    g_FileTypeServices.resolveShellLink = ResolveTestLink;
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    g_MenuWindow = window->GetId();
    g_ContextMenus.clear();
    g_UiUpcalls.showFileContextMenu = RecordContextMenu;
    constexpr int32_t kLeftDouble = 2, kRightDouble = 16;
    const std::vector<std::string> rows = Rows(*window);
    const auto rowOf = [&](const char* name) {
        return int32_t(std::find(rows.begin(), rows.end(), name) - rows.begin());
    };
    const int32_t noteLinkRow = rowOf("TO_NOTE.LNK"), subLinkRow = rowOf("TO_SUB.LNK");
    ASSERT_LT(subLinkRow, int32_t(rows.size()));
    ASSERT_LT(noteLinkRow, int32_t(rows.size()));
    Send(window, ControlEvent{5, noteLinkRow, kEntryListId, kLeftDouble});
    EXPECT_EQ(std::vector<std::string>{scratch + "\\TO_NOTE.LNK 0 -3 0"}, g_ContextMenus);
    Send(window, ControlEvent{5, subLinkRow, kEntryListId, kRightDouble});
    EXPECT_TRUE(WaitFor([&] { return WindowOn(scratch + "\\SUB") != nullptr; }));
    EXPECT_EQ(scratch, Str(AutoString(window->GetFullPath())));
    EXPECT_EQ(2, FileWindowCount());
    Send(window, ControlEvent{5, subLinkRow, kEntryListId, kLeftDouble});
    EXPECT_EQ(scratch + "\\SUB", Str(AutoString(window->GetFullPath())));
    EXPECT_EQ(2, FileWindowCount());
    g_FileTypeServices = saved;
}

// Every key of the list reaches the window through the input loop, which
// it releases exactly once. Going up keeps the directory one came from
// current; Enter and Alt+F11 open containers in place; '\\' and
// Alt+Backspace go to the drive root, where Backspace does nothing; Esc
// closes the window.
TEST_F(FileWindowKeysTest, NavigationKeysKeepWhereTheUserCameFrom) {
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    WriteHostFile(scratch + "\\SUB\\IN.TXT", "in");
    CopyContainers();
    ASSERT_EQ(1, Open(scratch + "\\SUB", 1, kCreateNever));
    FileWindow* window = NewestWindow();
    ASSERT_NE(nullptr, window);
    const WindowSerialId id = window->GetId();
    UseWindow(window);
    constexpr int32_t kBackspace = 8, kEnter = 13, kEsc = 27, kAltBackspace = 260, kAltF11 = 510;
    struct Step {
        const char* label;
        const char* makeCurrent;  // the row to make current first, or null
        int32_t key;
        std::string path;         // shown afterwards
        const char* current;      // the current row afterwards, or null
    };
    const Step steps[] = {
        {"up from SUB", nullptr, kBackspace, scratch, "SUB"},
        {"into SUB", "SUB", kEnter, scratch + "\\SUB", "IN.TXT"},
        {"up again", nullptr, kBackspace, scratch, "SUB"},
        {"Enter on an archive", "A.ZIP", kEnter, scratch + "\\A.ZIP:", nullptr},
        {"up from the archive", nullptr, kBackspace, scratch, "A.ZIP"},
        {"Alt+F11 on an image", "F.VEL", kAltF11, scratch + "\\F.VEL:", nullptr},
        {"up from the image", nullptr, kBackspace, scratch, "F.VEL"},
        {"backslash", nullptr, '\\', "W:", nullptr},
        {"Backspace on a bare drive", nullptr, kBackspace, "W:", nullptr},
        {"back into the folder", nullptr, 0, scratch, nullptr},
        {"Alt+Backspace", nullptr, kAltBackspace, "W:", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_EQ(window, FindFileWindowBySerial(id)) << "a directory window navigates in place";
        if (step.key == 0) {
            ASSERT_EQ(window, LockWindowBySerial(id));
            window->OpenPath(Text(step.path), kOpenHere, SharedEmptyText());
            UnlockWindowBySerial(id);
            continue;
        }
        if (step.makeCurrent) {
            int32_t row = -1;
            for (int32_t i = 0; i < window->GetEntryCount(); ++i)
                if (Str(window->GetEntryAt(i)->name) == step.makeCurrent) row = i;
            ASSERT_GE(row, 0);
            window->GetEntryList()->SetCurrentNoScroll(row);
        }
        g_InputTaskFaults = 0;
        PressKeyIn(window, step.key);
        ASSERT_TRUE(WaitFor([&] { return Str(AutoString(window->GetFullPath())) == step.path; }))
            << Str(AutoString(window->GetFullPath()));
        EXPECT_EQ(0, g_InputTaskFaults);
        EXPECT_EQ(0, g_InputLoopLock.count);
        if (step.current) {
            ASSERT_GE(window->GetCurrentIndex(), 0);
            EXPECT_EQ(step.current, Str(window->GetEntryAt(window->GetCurrentIndex())->name));
        }
        EXPECT_EQ(1, FileWindowCount());
    }
    g_InputTaskFaults = 0;
    PressKeyIn(window, kEsc);
    EXPECT_TRUE(WaitFor([&] { return FindFileWindowBySerial(id) == nullptr; }));
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_EQ(0, g_InputLoopLock.count);
}

// Double clicks played to the input loop: the left one enters the
// directory under the mouse here, the right one opens it in a new window;
// each releases the loop once.
TEST_F(FileWindowKeysTest, PlayedDoubleClicksOpenTheDirectoryUnderTheMouse) {
    for (const char* name : {"SUB", "TWO"}) ASSERT_TRUE(CreateDirectoryA((scratch + "\\" + name).c_str(), nullptr));
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    UseWindow(window);
    ListBox* list = window->GetEntryList();
    const int32_t x = list->GetLeft() + 30;
    auto rowY = [&](int32_t row) { return list->GetTop() + row * list->GetPitch() + list->GetPitch() / 2; };
    ASSERT_EQ((std::vector<std::string>{"SUB", "TWO"}), Rows(*window));
    g_InputTaskFaults = 0;
    Play({{0, kRP, x, rowY(1)}, {1, kRR, x, rowY(1)}, {2, kRP, x, rowY(1)}, {3, kRR, x, rowY(1)}}, 10);
    EXPECT_TRUE(WaitFor([&] { return WindowOn(scratch + "\\TWO") != nullptr; }));
    EXPECT_EQ(scratch, Str(AutoString(window->GetFullPath())));
    Play({{0, kLP, x, rowY(0)}, {1, kLR, x, rowY(0)}, {2, kLP, x, rowY(0)}, {3, kLR, x, rowY(0)}}, 10);
    EXPECT_TRUE(WaitFor([&] { return Str(AutoString(window->GetFullPath())) == scratch + "\\SUB"; }));
    EXPECT_EQ(0, g_InputTaskFaults);
    EXPECT_EQ(0, g_InputLoopLock.count);
}

// Ends the test program when a test does not get back to its end in time:
// a task that spins inside a no-switch region never gives the test's own
// task a turn again, so only another thread can tell. The limit only
// catches a hang.
constexpr DWORD kHangLimitMs = 60000;

class HangGuard {
public:
    explicit HangGuard(const char* what)
        : what_(what), done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~HangGuard() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static DWORD WINAPI Watch(void* argument) {
        auto* guard = static_cast<HangGuard*>(argument);
        if (WaitForSingleObject(guard->done_, kHangLimitMs) == WAIT_OBJECT_0) return 0;
        printf("[  HUNG    ] %s did not come back\n", guard->what_);
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
        return 0;
    }
    const char* what_;
    HANDLE done_;
    HANDLE thread_;
};

// Answers the error box (its own message loop, so another thread does) with
// a button and notes the text it showed.
struct ErrorBoxAnswer {
    int button;  // 1-based
    bool seen;
    std::string text;
};

DWORD WINAPI AnswerErrorBox(void* argument) {
    auto* answer = static_cast<ErrorBoxAnswer*>(argument);
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    while (!(box = FindWindowA(kErrorBoxClassName, nullptr)) || !IsWindowVisible(box)) {
        if (GetTickCount() - start > kHangLimitMs) return 0;
        Sleep(20);
    }
    char text[512] = "";
    // The text is the box's first static child; the icon comes after it.
    GetWindowTextA(FindWindowExA(box, nullptr, "STATIC", nullptr), text, sizeof(text));
    answer->text = text;
    answer->seen = true;
    PostMessageA(GetDlgItem(box, kFirstErrorBoxButtonId + answer->button - 1), BM_CLICK, 0, 0);
    return 0;
}

// The program's box whose drawing begins with the text (its buttons'
// labels follow), or null.
WindowBase* BoxShowing(const RcString& text) {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = link->window;
        if (window->GetTitle().Equals(GetText(kTextBoxTitle)) && DrawnText(*window).find(Str(text)) == 0)
            return window;
    }
    return nullptr;
}

// Show Directory as the command runner's task calls it.
struct ShowDirectory {
    std::string path;
    int32_t result;
    bool done;
};

void ShowDirectoryTask(void* argument) {
    auto* show = static_cast<ShowDirectory*>(argument);
    Text path(show->path);
    const FileWindowRequest request = {kDirectoryWindow, path, SharedEmptyText(), kSettingsOfWindowType,
                                       SharedEmptyText(), reinterpret_cast<intptr_t>(&show->result), nullptr};
    g_CommandTargets.openFileWindow(request);
    show->done = true;
}

// Show Directory of a missing directory on a present drive, with the boxes
// Velwin asks with once it shows: the file system's retry question comes
// while it holds no other task off (a no-switch region), so only the error
// box, which runs a loop of its own, can be seen and answered there; then
// text 533 in the program's box through the input loop. No window stays,
// the result is 2 and the input loop takes the next key.
TEST_F(FileWindowKeysTest, ShowDirectoryOfAMissingDirectoryAsksAndLeavesNoWindow) {
    constexpr int kTextFsErrorAt = 773;
    constexpr int kCancelButton = 2;
    constexpr int32_t kEnter = 13;
    ASSERT_TRUE(CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr));
    ASSERT_EQ(1, Open(scratch, 1, kCreateNever));
    FileWindow* window = NewestWindow();
    ASSERT_NE(nullptr, window);
    UseWindow(window);
    UseProgramBoxesForQuestions();
    const std::string missing = scratch + "\\NOPE\\MISSING";
    HangGuard guard("Show Directory of a missing directory");
    ErrorBoxAnswer retry = {kCancelButton, false, ""};
    HANDLE responder = CreateThread(nullptr, 0, AnswerErrorBox, &retry, 0, nullptr);
    ShowDirectory show = {missing, 0, false};
    CreateTask(ShowDirectoryTask, &show, kTaskOrdinary);
    WindowBase* box = nullptr;
    while (!show.done && !(box = BoxShowing(GetText(kTextPathNotOpened)))) {
        MainInputLoopStep();
        YieldTask();
    }
    WaitForSingleObject(responder, INFINITE);
    CloseHandle(responder);
    ASSERT_TRUE(retry.seen) << "the retry question did not show in the error box";
    // The retry question names the drive only.
    EXPECT_EQ(0u, retry.text.find(Str(GetText(kTextFsErrorAt)) + "W:\n")) << retry.text;
    ASSERT_NE(nullptr, box) << "text 533 did not show";
    g_InputTaskFaults = 0;
    PressKeyIn(box, kEnter);
    while (!show.done) {
        MainInputLoopStep();
        YieldTask();
    }
    EXPECT_EQ(kWindowOpenFailed, show.result);
    EXPECT_EQ(nullptr, WindowOn(missing));
    EXPECT_EQ(1, FileWindowCount());
    EXPECT_EQ(nullptr, BoxShowing(GetText(kTextPathNotOpened)));
    EXPECT_FALSE(InNoSwitch());
    EXPECT_EQ(0, g_InputLoopLock.count);

    window->GetEntryList()->SetCurrentNoScroll(0);
    PressKeyIn(window, kEnter);
    EXPECT_TRUE(WaitFor([&] { return Str(AutoString(window->GetFullPath())) == scratch + "\\SUB"; }))
        << "the input loop took no key after the failed open";
    EXPECT_EQ(0, g_InputTaskFaults);
}

}  // namespace
