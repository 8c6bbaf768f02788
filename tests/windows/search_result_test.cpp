// The search-result window: its list of found directories (completion up
// to the start directory, renamed directories, copies and the run-local
// table that keeps a saved window's copy) and real windows over a host
// tree, which show only the files found, follow renames and save
// themselves with their list.
#include <windows.h>

#include <string>
#include <vector>

#include <algorithm>

#include "app/startup/saved_window_lists.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "ui/window/window_list.h"
#include "windows/description/description_sizes.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/recursive/recursive_install.h"
#include "windows/search/found_directory.h"
#include "windows/search/search_install.h"
#include "windows/search/search_result_window.h"

namespace {

// --- The found list -------------------------------------------------------------

struct FoundRecord {
    std::string path;
    std::vector<std::string> names;
    bool operator==(const FoundRecord& other) const { return path == other.path && names == other.names; }
};

std::ostream& operator<<(std::ostream& out, const FoundRecord& record) {
    out << "[" << record.path << ":";
    for (const std::string& name : record.names) out << " " << name;
    return out << "]";
}

FileNameString Name(const std::string& text, int32_t caseMode = kCaseUndecided) {
    FileNameString name;
    name.InitCStr(text.c_str(), caseMode);
    return name;
}

// A list as the find builds it: the start directory first, then the
// directory of every found file with its name.
SortedVector* FoundListOf(const std::string& start, const std::vector<std::string>& files) {
    SortedVector* list = NewFoundDirectoryList();
    FileNameString startPath = Name(start);
    AddFoundDirectory(list, startPath);
    startPath.Release();
    for (const std::string& file : files) {
        const size_t slash = file.rfind('\\');
        FileNameString directory = Name(file.substr(0, slash));
        FileNameString name = Name(file.substr(slash + 1));
        AddFoundDirectory(list, directory)->AddName(name);
        name.Release();
        directory.Release();
    }
    return list;
}

std::vector<FoundRecord> RecordsOf(const SortedVector& list) {
    std::vector<FoundRecord> records;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* found = static_cast<const FoundDirectory*>(list.GetAt(i));
        FoundRecord record{Str(found->path), {}};
        for (int32_t n = 0; n < found->names.Count(); ++n)
            record.names.push_back(Str(*static_cast<const FileNameString*>(found->names.GetAt(n))));
        records.push_back(record);
    }
    return records;
}

class FoundListTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
    }
};

TEST_F(FoundListTest, CompletionAddsEveryAncestorUpToTheStartDirectoryAsAnEmptyRecord) {
    struct Case {
        const char* what;
        std::string start;
        std::vector<std::string> files;
        std::vector<FoundRecord> records;
    } const cases[] = {
        {"files only three levels down",
         "",
         {"\\A\\B\\C\\F1.TXT", "\\A\\B\\C\\F2.TXT"},
         {{"", {}}, {"\\A", {}}, {"\\A\\B", {}}, {"\\A\\B\\C", {"F1.TXT", "F2.TXT"}}}},
        {"below a start directory, two branches sharing a parent",
         "\\T",
         {"\\T\\X\\Y\\G.TXT", "\\T\\X\\Z\\H.TXT", "\\T\\W\\I.TXT"},
         {{"\\T", {}}, {"\\T\\W", {"I.TXT"}}, {"\\T\\X", {}}, {"\\T\\X\\Y", {"G.TXT"}}, {"\\T\\X\\Z", {"H.TXT"}}}},
        {"a parent that sorts apart from its child",
         "",
         {"\\A B\\C\\J.TXT", "\\A\\D\\K.TXT"},
         {{"", {}}, {"\\A", {}}, {"\\A B", {}}, {"\\A B\\C", {"J.TXT"}}, {"\\A\\D", {"K.TXT"}}}},
        {"files in the start directory and in recorded parents",
         "\\T",
         {"\\T\\L.TXT", "\\T\\A\\M.TXT", "\\T\\A\\B\\N.TXT"},
         {{"\\T", {"L.TXT"}}, {"\\T\\A", {"M.TXT"}}, {"\\T\\A\\B", {"N.TXT"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortedVector* list = FoundListOf(c.start, c.files);
        CompleteFoundList(list);
        EXPECT_EQ(c.records, RecordsOf(*list));
        FreeFoundDirectoryList(list);
    }
}

TEST_F(FoundListTest, ARenamedDirectoryCarriesItsRecordsAndNamesAlong) {
    struct Case {
        const char* what;
        std::string oldPath;
        std::string newPath;
        bool changed;
        std::vector<std::string> paths;
    } const cases[] = {
        {"a directory and everything below it", "\\T\\A", "\\T\\Z", true,
         {"\\T", "\\T\\AB", "\\T\\Z", "\\T\\Z\\B", "\\T\\Z\\B\\C"}},
        {"in another case", "\\t\\a\\b", "\\T\\A\\Q", true, {"\\T", "\\T\\A", "\\T\\AB", "\\T\\A\\Q", "\\T\\A\\Q\\C"}},
        {"a path below the deepest record", "\\T\\A\\B\\C\\D", "\\T\\E", false,
         {"\\T", "\\T\\A", "\\T\\AB", "\\T\\A\\B", "\\T\\A\\B\\C"}},
        {"a directory the list does not hold", "\\T\\Q", "\\T\\R", false,
         {"\\T", "\\T\\A", "\\T\\AB", "\\T\\A\\B", "\\T\\A\\B\\C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SortedVector* list = FoundListOf("\\T", {"\\T\\A\\B\\C\\F.TXT", "\\T\\AB\\G.TXT"});
        CompleteFoundList(list);
        FileNameString oldPath = Name(c.oldPath);
        FileNameString newPath = Name(c.newPath);
        EXPECT_EQ(c.changed, RenameFoundPaths(list, oldPath, newPath));
        newPath.Release();
        oldPath.Release();
        std::vector<std::string> paths;
        for (const FoundRecord& record : RecordsOf(*list)) {
            paths.push_back(record.path);
            // The names stay with their directory under its new path.
            const std::string last = record.path.substr(record.path.rfind('\\') + 1);
            const std::vector<std::string> names = last == "C"    ? std::vector<std::string>{"F.TXT"}
                                                   : last == "AB" ? std::vector<std::string>{"G.TXT"}
                                                                  : std::vector<std::string>{};
            EXPECT_EQ(names, record.names) << record;
        }
        EXPECT_EQ(c.paths, paths);
        FreeFoundDirectoryList(list);
    }
}

TEST_F(FoundListTest, NamesAreFoundInAnyCaseAndHeldOnce) {
    SortedVector* list = FoundListOf("", {"\\A\\Readme.txt"});
    FileNameString path = Name("\\a");
    FoundDirectory* record = FindFoundDirectory(*list, path);
    path.Release();
    ASSERT_NE(nullptr, record);
    FileNameString upper = Name("README.TXT");
    FileNameString other = Name("OTHER.TXT");
    EXPECT_TRUE(record->HoldsName(upper));
    EXPECT_FALSE(record->AddName(upper));
    EXPECT_FALSE(record->HoldsName(other));
    EXPECT_TRUE(record->AddName(other));
    EXPECT_TRUE(record->HoldsName(other));
    other.Release();
    upper.Release();
    FreeFoundDirectoryList(list);
}

// A copy keeps paths and names when the list it came from is freed, and
// the run-local table frees a copy no window took back; the name's text
// block counts every record that holds it.
TEST_F(FoundListTest, ACopyOutlivesItsListAndTheTableFreesWhatNoWindowTook) {
    FileNameString name = Name("KEPT.TXT");
    const int32_t alone = name.RefCount();
    SortedVector* list = FoundListOf("\\T", {});
    FileNameString directory = Name("\\T\\A\\B");
    AddFoundDirectory(list, directory)->AddName(name);
    directory.Release();
    CompleteFoundList(list);
    SortedVector* copy = CopyFoundDirectoryList(*list);
    EXPECT_EQ(RecordsOf(*list), RecordsOf(*copy));
    EXPECT_EQ(alone + 2, name.RefCount());
    const std::vector<FoundRecord> before = RecordsOf(*copy);
    FreeFoundDirectoryList(list);
    EXPECT_EQ(before, RecordsOf(*copy));

    const uint32_t id = KeepSavedWindowList(kSearchResultWindow, copy, FreeFoundDirectoryList);
    SavedWindowList other = TakeSavedWindowList(id, kFolderTreeWindow);
    EXPECT_EQ(nullptr, other.items) << "a folder tree never gets a search result's list";
    SavedWindowList unknown = TakeSavedWindowList(id + 1000, kSearchResultWindow);
    EXPECT_EQ(nullptr, unknown.items);
    EXPECT_EQ(alone + 1, name.RefCount());
    FreeSavedWindowLists();
    EXPECT_EQ(alone, name.RefCount()) << "the kept copy was not freed at exit";
    EXPECT_EQ(nullptr, TakeSavedWindowList(id, kSearchResultWindow).items);
    name.Release();
}

// --- Real windows -------------------------------------------------------------

std::string Scratch() { return "W:\\srtest-" + std::to_string(GetCurrentProcessId()); }
// The containers the file-window fixture step made with zip, mkfs.fat and
// mcopy.
const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";

class SearchResultWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        ResetFileWindowWork();
        InstallRecursiveWindows();
        InstallSearchResultWindows();
        scratch = Scratch();
        inner = scratch.substr(2);
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        for (const char* folder : {"\\A", "\\A\\B", "\\C"})
            ASSERT_TRUE(CreateDirectoryA((scratch + folder).c_str(), nullptr)) << folder;
        for (const char* file : {"\\A\\B\\F1.TXT", "\\A\\B\\F2.TXT", "\\A\\B\\OTHER.TXT", "\\A\\X.TXT",
                                 "\\C\\G.TXT", "\\TOP.TXT"})
            WriteHostFile(scratch + file, file);
    }
    void TearDown() override {
        g_UserInterfaceEnding = false;
        Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        FreeSavedWindowLists();
        ResetFileWindowWork();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // Opens a type-6 window as the find does: the list (null for none) goes
    // with the description. The window, or null; result: the factory's.
    RecursiveFileWindow* Open(SortedVector* list, int32_t* result = nullptr, const std::string& path = "") {
        auto* description = new WindowDescription(kSearchResultWindow, Text(path.empty() ? scratch : path).s,
                                                  kNoWindowPosition, kNoWindowPosition, 0);
        description->settingsSource = kSettingsAlreadyLoaded;
        description->entries = list;
        description->entriesRelease = list ? FreeFoundDirectoryList : nullptr;
        description->resultText.AssignCStr("F*.TXT");
        int32_t done = 0;
        description->doneFlag = &done;
        OpenFileWindow(description, kCreateNever);
        Settle();
        if (result) *result = done;
        if (done != 1) return nullptr;
        FileWindow* window = FindFileWindowBySerial(g_NewestFileWindow);
        return static_cast<RecursiveFileWindow*>(window);
    }
    // The files found in A\B, as the find reports them.
    SortedVector* FoundInB() { return FoundListOf(inner, {inner + "\\A\\B\\F1.TXT", inner + "\\A\\B\\F2.TXT"}); }

    // Runs an operation as the input loop would: with the window locked.
    template <typename Operation>
    static void Locked(FileWindow* window, Operation operation) {
        const WindowSerialId id = window->GetId();
        ASSERT_EQ(window, LockWindowBySerial(id));
        operation();
        if (FindWindowBySerial(id) == window) UnlockWindowBySerial(id);
        Settle();
    }
    // The rows as paths relative to the start directory, sorted.
    std::vector<std::string> Rows(const FileWindow* window) const {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < window->GetEntryCount(); ++i) {
            const DirEntry* entry = window->GetEntryAt(i);
            rows.push_back(Relative(Str(entry->owner->GetPath())) + "\\" + Str(entry->name));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<std::string> Held(const RecursiveFileWindow* window) const {
        std::vector<std::string> held;
        for (int32_t i = 0; i < window->HeldListings().Count(); ++i)
            held.push_back(Relative(Str(static_cast<DirListingCache*>(window->HeldListings().GetAt(i))->GetPath())));
        return held;
    }
    // A listing path without the start directory (upper-cased by a
    // case-insensitive file system).
    std::string Relative(std::string path) const {
        std::string start = inner;
        std::transform(start.begin(), start.end(), start.begin(), ::toupper);
        std::string upper = path;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        return upper.compare(0, start.size(), start) == 0 ? path.substr(start.size()) : path;
    }
    // Renames an entry of a directory below the start through the file
    // system, as another window would.
    void Rename(FileWindow* window, const std::string& directory, const std::string& oldName,
                const std::string& newName) {
        FileSystem* fileSystem = window->GetFileSystem();
        const int32_t caseMode = fileSystem->GetCaseMode();
        FileNameString path = Name(inner + directory, caseMode);
        FileNameString from = Name(oldName, caseMode);
        FileNameString to = Name(newName, caseMode);
        EXPECT_EQ(1, fileSystem->RenameEntryAndNotify(path, from, to, 0, nullptr)) << oldName << " -> " << newName;
        to.Release();
        from.Release();
        path.Release();
        Settle();
    }

    std::string scratch;
    std::string inner;
};

// Files found only two levels down: A is walked as an empty record, C and
// the files beside the found ones are not shown.
TEST_F(SearchResultWindowTest, ShowsOnlyTheFoundFilesAndWalksTheDirectoriesOnTheWayToThem) {
    RecursiveFileWindow* window = Open(FoundInB());
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kSearchResultWindow, window->GetType());
    EXPECT_EQ((std::vector<std::string>{"\\A\\B\\F1.TXT", "\\A\\B\\F2.TXT"}), Rows(window));
    EXPECT_EQ((std::vector<std::string>{"", "\\A", "\\A\\B"}), Held(window));
    EXPECT_EQ(2, window->GetCounters().directories);
    EXPECT_EQ(2, window->GetCounters().files);

    // The filters over the entries of the held listings.
    struct Case {
        std::string listing;
        const char* name;
        bool file;
        bool subdirectory;
    } const cases[] = {
        {"", "TOP.TXT", false, false}, {"", "A", false, true},          {"", "C", false, false},
        {"\\A", "X.TXT", false, false}, {"\\A", "B", false, true},      {"\\A\\B", "F1.TXT", true, false},
        {"\\A\\B", "F2.TXT", true, false}, {"\\A\\B", "OTHER.TXT", false, false},
    };
    const SortedVector& held = window->HeldListings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing + "\\" + c.name);
        DirListingCache* listing = nullptr;
        for (int32_t i = 0; i < held.Count(); ++i)
            if (Relative(Str(static_cast<DirListingCache*>(held.GetAt(i))->GetPath())) == c.listing)
                listing = static_cast<DirListingCache*>(held.GetAt(i));
        ASSERT_NE(nullptr, listing);
        EXPECT_TRUE(window->AcceptListing(*listing));
        FileNameString name = Name(c.name, listing->GetPath().caseMode);
        const DirEntry* entry = listing->FindEntry(name);
        name.Release();
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.file, window->AcceptFile(*entry));
        EXPECT_EQ(c.subdirectory, window->AcceptSubdirectory(*entry));
    }
    // A listing of a directory on no way to a result does not concern it.
    FileSystem* fileSystem = window->GetFileSystem();
    FileNameString other = Name(inner + "\\C", fileSystem->GetCaseMode());
    fileSystem->Lock();
    DirListingCache* listing = fileSystem->GetListing(other, 0);
    ASSERT_NE(nullptr, listing);
    EXPECT_FALSE(window->AcceptListing(*listing));
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
    other.Release();
}

// Results inside an archive and a disk image: the list names the
// directories by the container's own paths.
TEST_F(SearchResultWindowTest, ResultsInsideContainersShowOnlyTheFoundFiles) {
    // Both copied before any window reads the folder (no watcher tells of
    // a later copy).
    const char* containers[] = {"A.ZIP", "F.VEL"};
    for (const char* container : containers) {
        const std::string from = std::string(kFixtureFolder) + container;
        const std::string copy = scratch + "\\" + container;
        ASSERT_TRUE(CopyFileA(from.c_str(), copy.c_str(), FALSE)) << "fixture missing: " << from;
    }
    for (const char* container : containers) {
        SCOPED_TRACE(container);
        RecursiveFileWindow* window =
            Open(FoundListOf("", {"\\SUB\\INNER.TXT"}), nullptr, scratch + "\\" + container + ":");
        ASSERT_NE(nullptr, window);
        std::vector<std::string> rows = Rows(window);
        for (std::string& row : rows) std::transform(row.begin(), row.end(), row.begin(), ::toupper);
        EXPECT_EQ(std::vector<std::string>{"\\SUB\\INNER.TXT"}, rows);
        EXPECT_EQ((std::vector<std::string>{"", "\\SUB"}), Held(window));
        window->Delete(1);
        Settle();
    }
}

// A found file renamed leaves the list; a file taking a found name joins;
// a renamed found directory keeps its files under its new path.
TEST_F(SearchResultWindowTest, RenamesOfFilesAndDirectoriesKeepTheListToTheFoundNames) {
    RecursiveFileWindow* window = Open(FoundInB());
    ASSERT_NE(nullptr, window);
    struct Case {
        const char* what;
        std::string directory;
        const char* oldName;
        const char* newName;
        std::vector<std::string> rows;
    } const cases[] = {
        {"a found file renamed", "\\A\\B", "F1.TXT", "F9.TXT", {"\\A\\B\\F2.TXT"}},
        {"a file taking a found name", "\\A\\B", "OTHER.TXT", "F1.TXT", {"\\A\\B\\F1.TXT", "\\A\\B\\F2.TXT"}},
        {"the found directory renamed", "\\A", "B", "B2", {"\\A\\B2\\F1.TXT", "\\A\\B2\\F2.TXT"}},
        {"its parent renamed", "", "A", "A2", {"\\A2\\B2\\F1.TXT", "\\A2\\B2\\F2.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rename(window, c.directory, c.oldName, c.newName);
        ASSERT_EQ(window, FindFileWindowBySerial(window->GetId()));
        std::vector<std::string> rows = Rows(window);
        for (std::string& row : rows) std::transform(row.begin(), row.end(), row.begin(), ::toupper);
        EXPECT_EQ(c.rows, rows);
    }
    // The list itself names the directories by their new paths.
    auto* search = static_cast<SearchResultWindow*>(static_cast<FileWindow*>(window));
    FileNameString renamed = Name(inner + "\\A2\\B2");
    EXPECT_NE(nullptr, FindFoundDirectory(*search->FoundList(), renamed));
    renamed.Release();
}

// Saved while a directory below it is taken away: the section names a copy
// of the list in the run-local table, which one window takes back; while
// the program ends nothing is saved.
TEST_F(SearchResultWindowTest, SavedStateKeepsACopyOfTheListForOneRestoreOnlyWhileTheProgramRuns) {
    RecursiveFileWindow* window = Open(FoundInB());
    ASSERT_NE(nullptr, window);
    const Text section("Window 4712");
    const int32_t keptBefore = KeptSavedWindowListCount();
    g_UserInterfaceEnding = true;
    Locked(window, [&] { EXPECT_EQ(0, window->SaveState(section.s)); });
    g_UserInterfaceEnding = false;
    EXPECT_FALSE(ConfigSectionExists(section.s)) << "saved while the program ends";
    EXPECT_EQ(keptBefore, KeptSavedWindowListCount());

    Locked(window, [&] { EXPECT_EQ(1, window->SaveState(section.s)); });
    EXPECT_EQ("6", Str(AutoString(ReadConfigString(section.s, GetText(76)))));
    EXPECT_EQ("F*.TXT", Str(AutoString(ReadConfigString(section.s, GetText(574)))));
    AutoString key(ReadConfigString(section.s, GetText(573)));
    uint32_t id = 0;
    ASSERT_TRUE(ParseSavedWindowListId(key, &id)) << Str(key);
    EXPECT_EQ(keptBefore + 1, KeptSavedWindowListCount());
    EXPECT_EQ(nullptr, TakeSavedWindowList(id, kFolderTreeWindow).items);

    SavedWindowList kept = TakeSavedWindowList(id, kSearchResultWindow);
    ASSERT_NE(nullptr, kept.items);
    EXPECT_EQ(nullptr, TakeSavedWindowList(id, kSearchResultWindow).items) << "taken twice";
    auto* search = static_cast<SearchResultWindow*>(static_cast<FileWindow*>(window));
    EXPECT_EQ(RecordsOf(*search->FoundList()), RecordsOf(*static_cast<SortedVector*>(kept.items)));
    EXPECT_NE(search->FoundList(), kept.items);

    // The restored window shows the same result.
    const std::vector<std::string> rows = Rows(window);
    window->Delete(1);
    Settle();
    RecursiveFileWindow* restored = Open(static_cast<SortedVector*>(kept.items));
    ASSERT_NE(nullptr, restored);
    EXPECT_EQ(kSearchResultWindow, restored->GetType());
    EXPECT_EQ(rows, Rows(restored));
}

// A type-6 section whose list this run no longer has opens a
// multi-directory window on the path.
TEST_F(SearchResultWindowTest, WithoutItsListTheWindowShowsEveryFileBelowThePath) {
    int32_t result = 0;
    RecursiveFileWindow* window = Open(nullptr, &result);
    EXPECT_EQ(1, result);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kMultiDirectoryWindow, window->GetType());
    EXPECT_EQ((std::vector<std::string>{"\\A\\B\\F1.TXT", "\\A\\B\\F2.TXT", "\\A\\B\\OTHER.TXT", "\\A\\X.TXT",
                                        "\\C\\G.TXT", "\\TOP.TXT"}),
              Rows(window));
}

}  // namespace
