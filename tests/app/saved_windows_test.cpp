/*
 * Checks how a saved-window section of the configuration turns into an opened window, using
 * recording openers in place of real ones. A test writes keys with Put, and Restore runs
 * RestoreSavedWindow, which reaches the recorders through g_SavedWindowOpeners and
 * g_AppStartEntries. Each recorder adds a line of text to g_Opened, and the tests compare or
 * search that text. The recorders are plain functions, so their results live in globals that SetUp
 * clears; a test that restores several times clears g_Opened itself in between.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "fs/drives/drive_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"
#include "ui/window/window_list.h"

namespace {

std::vector<std::string> g_Opened;
// Whether the section still existed when the opener ran.
std::vector<bool> g_SectionSeen;
// The list most recently handed to OpenLater. It belongs to the test from then on, and TearDown
// releases it.
SavedWindowList g_TakenList;
int g_ReleasedLists;

// Left alone decides whether there is a position; top is not looked at. Left 10, top -20,
// minimised 1 and desktop 2 give " at=10,-20 min=1 desktop=2", with a leading space so that it can
// be appended as it is.
std::string Position(const SavedPlacement& p) {
    std::string at = p.left == kNoSavedPosition ? "none" : std::to_string(p.left) + "," + std::to_string(p.top);
    return " at=" + at + " min=" + std::to_string(p.minimised) + " desktop=" + std::to_string(p.desktop);
}

// Reports after a few turns, as a real opener that reads a directory does.
void OpenLater(SavedFileWindow* window) {
    // The turns make the outcome come late. A restore that did not wait could remove the section
    // before the next line looks for it, and g_SectionSeen would then hold false.
    for (int turn = 0; turn < 3; ++turn) YieldTask();
    g_SectionSeen.push_back(ConfigSectionExists(window->section));
    g_Opened.push_back("file " + std::to_string(window->type) + " " + Str(window->path) + " second=" +
                       Str(window->secondPath) + Position(window->placement) + " options=" + Str(window->section) +
                       " result=" + Str(window->resultText) + (window->list.items ? " list" : ""));
    // The list changes hands: its pointers are copied and then cleared in the window, so the
    // window no longer refers to items that the test will release.
    g_TakenList = window->list;
    window->list = SavedWindowList{nullptr, nullptr};
    *window->outcome = kSavedWindowOpened;
    // The opener owns the window and deletes it. The outcome has to be set first, because the
    // pointer to it is read from the window.
    delete window;
}

// Unlike OpenLater, this takes no turns, reports no outcome and frees nothing.
void RecordEditor(const SavedEditorWindow& window) {
    g_SectionSeen.push_back(ConfigSectionExists(window.section));
    g_Opened.push_back("editor " + Str(window.section) + Position(window.placement) + " number=" +
                       std::to_string(window.number));
}

void RecordViewer(const SavedViewerWindow& window) {
    g_SectionSeen.push_back(ConfigSectionExists(window.section));
    g_Opened.push_back("viewer " + Str(window.path) + " text=" + std::to_string(window.textMode) +
                       Position(window.placement) + " number=" + std::to_string(window.number));
}

// Gets an id and no section, so neither this nor RecordMainMenu adds to g_SectionSeen, which can
// therefore be shorter than the number of windows opened.
void RecordDialog(int32_t serialId) { g_Opened.push_back("dialog " + std::to_string(serialId)); }
void RecordMainMenu() { g_Opened.push_back("main menu"); }

// Deletes an int, so a list kept with this function must come from new int. The count lets a test
// tell a list freed once from one freed twice or not at all.
void ReleaseList(void* list) {
    ++g_ReleasedLists;
    delete static_cast<int*>(list);
}

const char kSection[] = "Window 10000";

// A fresh configuration store with one saved-window section; the openers
// record what they are asked to open.
class SavedWindowsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        CreateConfigStore();
        // With the current format and a zero origin, a position comes out as written unless a test
        // changes the origin.
        g_ConfigVersion = kConfigFormatVersion;
        g_WorkArea.originLeft = 0;
        g_WorkArea.originTop = 0;
        g_Opened.clear();
        g_SectionSeen.clear();
        g_TakenList = SavedWindowList{nullptr, nullptr};
        g_ReleasedLists = 0;
        g_SavedWindowOpeners = SavedWindowOpeners{OpenLater, RecordEditor, RecordViewer, RecordDialog};
        g_AppStartEntries.createMainMenuWindow = RecordMainMenu;
    }
    // Lists go first, then the openers and hooks return to their defaults so that no recorder
    // stays installed for later tests. The base class goes last, the reverse of SetUp.
    void TearDown() override {
        ReleaseSavedWindowList(g_TakenList);
        FreeSavedWindowLists();
        ResetSavedWindowOpeners();
        ResetAppStartEntries();
        ResetDriveTableHooks();
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }

    // All values are written as text, numbers too. The section may be written again under the same
    // name, since Restore checks that the previous one is gone.
    static void Put(const std::vector<std::pair<std::string, std::string>>& keys) {
        Text section(kSection);
        CreateConfigSection(section);
        for (const auto& key : keys) {
            Text name(key.first);
            Text value(key.second);
            WriteConfigString(section, name, value);
        }
    }

    // Restores the section and lets tasks it started run; the section must
    // be gone and the configuration unchanged.
    std::vector<std::string> Restore(bool atStart = false) {
        // Put has already written by now, so a nonzero value afterwards comes from the restore
        // itself.
        g_ConfigModified = 0;
        Text section(kSection);
        RestoreSavedWindow(section, atStart);
        // Ten turns outlast the three that OpenLater takes, so a window opened late or by mistake
        // is still recorded before the checks.
        for (int turn = 0; turn < 10; ++turn) YieldTask();
        EXPECT_FALSE(ConfigSectionExists(section));
        EXPECT_EQ(0, g_ConfigModified);
        EXPECT_EQ(0, TakeTaskError(1));
        // Holds everything since g_Opened was last cleared, not just this restore's window.
        return g_Opened;
    }
};

struct RestoreCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> keys;
    const char* opened;  // "" when nothing opens
};

// A bad placement does not stop a window: desktops 4, -2 and 9 become -1, as a missing one does,
// and X without Y gives no position. A missing or unknown type, or a missing path, file, text mode
// or dialog id, opens nothing.
const RestoreCase kCases[] = {
    {"a directory window where it stood",
     {{"Type", "1"}, {"Path", "C:\\DATA"}, {"X", "10"}, {"Y", "-20"}, {"Desktop", "2"}, {"Icon", "Yes"}},
     "file 1 C:\\DATA second= at=10,-20 min=1 desktop=2 options=Window 10000 result="},
    {"a tree window on a drive root",
     {{"Type", "3"}, {"Path", "D:"}},
     "file 3 D: second= at=none min=0 desktop=-1 options=Window 10000 result="},
    {"a tree with its directory pane",
     {{"Type", "5"}, {"Path", "C:\\A"}, {"SecondPath", "C:\\A\\B"}, {"Icon", "No"}},
     "file 5 C:\\A second=C:\\A\\B at=none min=0 desktop=-1 options=Window 10000 result="},
    {"a desktop index beyond the four desktops",
     {{"Type", "2"}, {"Path", "C:\\X"}, {"Desktop", "4"}},
     "file 2 C:\\X second= at=none min=0 desktop=-1 options=Window 10000 result="},
    {"a desktop index below the current one's",
     {{"Type", "2"}, {"Path", "C:\\X"}, {"Desktop", "-2"}},
     "file 2 C:\\X second= at=none min=0 desktop=-1 options=Window 10000 result="},
    {"a huge desktop index",
     {{"Type", "2"}, {"Path", "C:\\X"}, {"Desktop", "2147483647"}},
     "file 2 C:\\X second= at=none min=0 desktop=-1 options=Window 10000 result="},
    {"only one coordinate", {{"Type", "1"}, {"Path", "C:\\X"}, {"X", "5"}},
     "file 1 C:\\X second= at=none min=0 desktop=-1 options=Window 10000 result="},
    {"a file window without a path", {{"Type", "1"}, {"X", "5"}, {"Y", "5"}}, ""},
    {"a file window on a relative path", {{"Type", "6"}, {"Path", "DATA\\X"}}, ""},
    {"no type", {{"Path", "C:\\X"}}, ""},
    {"a type beyond the ten", {{"Type", "11"}, {"Path", "C:\\X"}}, ""},
    {"a type that is no number", {{"Type", "one"}, {"Path", "C:\\X"}}, ""},
    {"the main menu window", {{"Type", "7"}, {"Path", "C:\\X"}}, "main menu"},
    {"a text editor", {{"Type", "8"}, {"X", "1"}, {"Y", "2"}, {"Number", "9012"}, {"Desktop", "1"}},
     "editor Window 10000 at=1,2 min=0 desktop=1 number=9012"},
    {"a text viewer", {{"Type", "9"}, {"File", "C:\\README.TXT"}, {"TextMode", "Yes"}, {"Number", "7"}},
     "viewer C:\\README.TXT text=1 at=none min=0 desktop=-1 number=7"},
    {"a hex viewer", {{"Type", "9"}, {"File", "C:\\A.BIN"}, {"TextMode", "No"}, {"Desktop", "9"}},
     "viewer C:\\A.BIN text=0 at=none min=0 desktop=-1 number=0"},
    {"a viewer without its mode", {{"Type", "9"}, {"File", "C:\\A.BIN"}}, ""},
    {"a viewer without its file", {{"Type", "9"}, {"TextMode", "Yes"}}, ""},
    {"a file-selection dialog", {{"Type", "10"}, {"Dialog", "12"}}, "dialog 12"},
    {"a file-selection dialog without its id", {{"Type", "10"}}, ""},
};

TEST_F(SavedWindowsTest, EachSectionOpensItsWindowOrNothingAndIsGoneUnnoticed) {
    for (const RestoreCase& c : kCases) {
        SCOPED_TRACE(c.what);
        g_Opened.clear();
        Put(c.keys);
        const std::vector<std::string> opened = Restore();
        // An empty expectation becomes an empty vector, not a vector with one empty string, so a
        // case that should open nothing fails on any opening.
        const std::vector<std::string> wanted = *c.opened ? std::vector<std::string>{c.opened}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(wanted, opened);
    }
    // Every opener ran while its section, where it reads its options, was still there.
    EXPECT_EQ(std::vector<bool>(g_SectionSeen.size(), true), g_SectionSeen);
}

// With the origin at 100,30, a saved 10,20 becomes 110,50. That needs both a restore at start and
// format 131 or later; format 130, or a restore later in the run, keeps 10,20.
TEST_F(SavedWindowsTest, AtStartAPositionOfALaterFormatIsTakenFromTheWorkArea) {
    g_WorkArea.originLeft = 100;
    g_WorkArea.originTop = 30;
    const struct {
        int32_t version;
        bool atStart;
        const char* at;
    } cases[] = {
        {kConfigFormatVersion, true, "at=110,50"},
        {131, true, "at=110,50"},
        {130, true, "at=10,20"},
        {kConfigFormatVersion, false, "at=10,20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.atStart ? " at start" : " later"));
        g_Opened.clear();
        g_ConfigVersion = c.version;
        Put({{"Type", "8"}, {"X", "10"}, {"Y", "20"}});
        const std::vector<std::string> opened = Restore(c.atStart);
        ASSERT_EQ(1u, opened.size());
        EXPECT_NE(std::string::npos, opened[0].find(c.at)) << opened[0];
    }
    // Moved past 32 bits: placed as a new window.
    g_Opened.clear();
    // 2147483600 + 100 is 2147483700, above the 32-bit limit of 2147483647. Top would fit, yet the
    // whole position is dropped. The loop's last case left the current format version set, which
    // this step needs for the shift to happen.
    Put({{"Type", "8"}, {"X", "2147483600"}, {"Y", "20"}});
    const std::vector<std::string> opened = Restore(true);
    ASSERT_EQ(1u, opened.size());
    EXPECT_NE(std::string::npos, opened[0].find("at=none")) << opened[0];
}

TEST_F(SavedWindowsTest, AKeptListComesBackToItsWindowTypeOnlyOnceAndByItsId) {
    int* found = new int(6);
    const uint32_t id = KeepSavedWindowList(kSavedSearchResultWindow, found, ReleaseList);
    AutoString key(FormatSavedWindowListId(id));
    Put({{"Type", "6"}, {"Path", "C:\\X"}, {"List", Str(key)}, {"Result", "3 found"}});
    Restore();
    // The same pointer shows that the list itself was handed over, not a copy, and the count of
    // zero that it is no longer kept.
    EXPECT_EQ(found, g_TakenList.items);
    EXPECT_EQ(0, KeptSavedWindowListCount());
    ASSERT_EQ(1u, g_Opened.size());
    EXPECT_NE(std::string::npos, g_Opened[0].find("result=3 found list")) << g_Opened[0];

    // The same id again names nothing any more.
    g_Opened.clear();
    Put({{"Type", "6"}, {"Path", "C:\\X"}, {"List", Str(key)}, {"Result", "3 found"}});
    Restore();
    // An id that names nothing does not stop the window: it still opens, just without a list.
    ASSERT_EQ(1u, g_Opened.size());
    EXPECT_EQ(std::string::npos, g_Opened[0].find(" list")) << g_Opened[0];
}

TEST_F(SavedWindowsTest, AListIdThatNamesNoListOfThisWindowTypeGivesNone) {
    int* texts = new int(4);
    const uint32_t id = KeepSavedWindowList(kSavedFolderTreeWindow, texts, ReleaseList);
    AutoString key(FormatSavedWindowListId(id));
    char address[20];
    // The list's address written as eight hex digits, to show that a pointer value is not accepted
    // as an id.
    snprintf(address, sizeof(address), "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(texts)));
    const std::string lower = [&] {
        std::string text = Str(key);
        text[7] = 'a';
        return text;
    }();
    // In order: the real id of a list of another type, the address, a lowercase letter in the
    // eighth place, one character short, one too many, an id not handed out here, and a character
    // that is no hex digit.
    const std::string ids[] = {Str(key), address, lower, Str(key).substr(1), Str(key) + "0", "FFFFFFFF", "0000000G"};
    for (const std::string& listId : ids) {
        SCOPED_TRACE(listId);
        g_Opened.clear();
        // A search result never gets a folder tree's texts.
        Put({{"Type", "6"}, {"Path", "C:\\X"}, {"List", listId}});
        Restore();
        EXPECT_EQ(nullptr, g_TakenList.items);
        ASSERT_EQ(1u, g_Opened.size());
        EXPECT_EQ(std::string::npos, g_Opened[0].find(" list")) << g_Opened[0];
    }
    // Seven failed requests neither used up nor freed the list; it stays kept for a window of its
    // own type.
    EXPECT_EQ(1, KeptSavedWindowListCount());
    EXPECT_EQ(0, g_ReleasedLists);
}

TEST_F(SavedWindowsTest, AListNoWindowTookIsFreed) {
    ResetSavedWindowOpeners();
    const uint32_t first = KeepSavedWindowList(kSavedFolderTreeWindow, new int(1), ReleaseList);
    const uint32_t second = KeepSavedWindowList(kSavedFolderTreeWindow, new int(2), ReleaseList);
    EXPECT_NE(0u, first);
    EXPECT_NE(first, second);
    AutoString key(FormatSavedWindowListId(first));
    // No file windows yet: the default opener opens nothing and frees the list.
    Put({{"Type", "4"}, {"Path", "C:\\X"}, {"List", Str(key)}});
    Restore();
    EXPECT_EQ(1, g_ReleasedLists);
    // Just the second list is still kept here, so the count goes from 1 to 2. A count of 3 would
    // mean the first was freed twice.
    FreeSavedWindowLists();
    EXPECT_EQ(2, g_ReleasedLists);
    EXPECT_EQ(0, KeptSavedWindowListCount());
}

TEST_F(SavedWindowsTest, TheRestoreWaitsForTheFileWindowsOutcome) {
    Put({{"Type", "1"}, {"Path", "C:\\X"}});
    Text section(kSection);
    // Called directly, because the ten turns in Restore would let a late opener finish and hide a
    // restore that returned too early.
    RestoreSavedWindow(section, true);
    // Returned only once the opener, which took turns, had reported.
    EXPECT_EQ(1u, g_Opened.size());
    EXPECT_EQ(std::vector<bool>{true}, g_SectionSeen);
}

TEST_F(SavedWindowsTest, AWindowAFloppyOperationClosedComesBackWhereItStood) {
    ConnectDriveWindowRestore();
    g_WorkArea.originLeft = 100;
    Put({{"Type", "8"}, {"X", "10"}, {"Y", "20"}});
    Text section(kSection);
    // Goes through the hook that ConnectDriveWindowRestore set. Treated as a restore at start,
    // left would become 10 + 100 and the text would read "at=110,20".
    g_DriveTableHooks.restoreSavedWindow(section, 0);
    EXPECT_FALSE(ConfigSectionExists(section));
    // Saved during the run: screen coordinates, not the work area's.
    ASSERT_EQ(1u, g_Opened.size());
    EXPECT_NE(std::string::npos, g_Opened[0].find("at=10,20")) << g_Opened[0];
}

}  // namespace
