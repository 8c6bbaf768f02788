// The search-result window: its list of found directories (completion up
// to the start directory, renamed directories, copies and the run-local
// table that keeps a saved window's copy) and real windows over a host
// tree, which show only the files found, follow renames and save
// themselves with their list.
#include <windows.h>

#include <string>
#include <vector>

#include "app/startup/saved_window_lists.h"
#include "foundation/text/file_name_string.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "windows/description/description_sizes.h"
#include "windows/search/found_directory.h"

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

}  // namespace
