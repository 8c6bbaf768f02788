// The item commands on real directory windows: the marked entries as
// operands, and the other window's path taken from a real window's title.
#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/ticks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/items/item_commands.h"
#include "windows/other/other_window_path.h"

namespace {

// Runs BuildOperandList and GetOtherWindowPath against file windows opened on a scratch folder.
// The fixture swaps the change watcher for empty functions and the window collector for one that
// reads g_Listed, so a test decides which windows count as on screen and in what order. Opening
// and deleting windows is followed by Settle before results are read, because the windows do their
// work in tasks of their own.
void NoWatcher(uint32_t) {}
void NoWatcherToStop() {}

// The windows the stand-in collector lists, bottom-most first.
std::vector<int32_t> g_Listed;
// Serials travel as pointer-sized values, not as pointers to objects, so nothing is allocated for
// them. They are appended in the order of g_Listed, which therefore has to run from bottom to top.
void CollectListed(SortedVector* serials) {
    for (int32_t serial : g_Listed) serials->Append(reinterpret_cast<void*>(static_cast<intptr_t>(serial)));
}

// Takes over the list and deletes it after copying the strings out. A null list becomes the single
// string "null", so that it stays distinct from a list with no elements.
std::vector<std::string> Strings(CountedList* list) {
    if (!list) return {"null"};
    std::vector<std::string> strings;
    for (int32_t i = 0; i < list->Count(); ++i) strings.push_back(Str(*static_cast<RcString*>(list->GetAt(i))));
    DeleteStringList(list);
    return strings;
}

// Directory windows on a scratch folder of the build drive W:, without the
// file system's change watcher.
class ItemWindowsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
        CreateConfigStore();
        ComputeDialogMetrics();
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr));
        // The empty hooks are set before InitFileSystemLayer, so they are already in place when
        // the layer starts.
        g_FileSystemLayerHooks.startWatcher = NoWatcher;
        g_FileSystemLayerHooks.stopWatcher = NoWatcherToStop;
        InitFileSystemLayer();
        InitArchiveEngine();
        InstallFileWindows();
        CreateFileWindowList();
        // The process id keeps test runs going on at the same time apart: process 1234 works in
        // W:\items-1234.
        scratch_ = "W:\\items-" + std::to_string(GetCurrentProcessId());
        // Process ids are reused, and a folder left by an earlier run would make CreateDirectoryA
        // fail.
        RemoveHostTree(scratch_);
        ASSERT_TRUE(CreateDirectoryA(scratch_.c_str(), nullptr));
        g_Listed.clear();
        g_OtherWindowServices.collect = CollectListed;
    }
    // Windows go first, while the file system layer and the window list they rely on still exist.
    // The loop takes the window at index 0 until the count is zero, so it relies on Delete
    // removing the window from the list.
    void TearDown() override {
        ResetOtherWindowServices();
        Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        SetTickSourceForTesting(nullptr);
        ShutdownFileSystemLayer();
        DestroyFileWindowList();
        // The hooks are put back only after the shutdown, so a watcher stop during it still
        // reaches the empty function.
        ResetFileSystemLayerHooks();
        FreeConfigStore();
        FreeBitmapStrip();
        RemoveHostTree(scratch_);
        WindowTest::TearDown();
    }

    // Opens a directory window and returns it, or null if the opening did not report 1.
    FileWindow* Open(const std::string& path) {
        auto* description =
            new WindowDescription(kDirectoryWindow, Text(path), kNoWindowPosition, kNoWindowPosition, 1);
        int32_t result = 0;
        // The description points at a local variable, so the Settle below must let the opening
        // finish before this function returns.
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        Settle();
        return result == 1 ? FindFileWindowBySerial(g_NewestFileWindow) : nullptr;
    }

    std::string scratch_;
};

TEST_F(ItemWindowsTest, TheMarkedEntriesOfTheWindowShowingThePathAreTheOperands) {
    WriteHostFile(scratch_ + "\\x&mark.txt", "x");
    WriteHostFile(scratch_ + "\\A B.TXT", "a");
    WriteHostFile(scratch_ + "\\C.TXT", "c");
    FileWindow* window = Open(scratch_);
    ASSERT_NE(nullptr, window);
    // Kept apart from the window, because the last check asks for this serial after the window has
    // been deleted.
    const WindowSerialId id = window->GetId();
    Text path(scratch_);
    // No such folder is created; the path merely has to differ from the one the window shows.
    Text elsewhere(scratch_ + "\\SUB");
    // Nothing marked yet: no selection.
    EXPECT_EQ(std::vector<std::string>{"null"}, Strings(BuildOperandList(path, id, true, 0)));
    window->MarkAll(1);
    window->GetEntryAt(1)->stateFlags = 0;  // C.TXT, between the other two, unmarked
    const std::string dir = scratch_ + "\\";
    // Each marked name is one operand, a blank and an '&' within it.
    EXPECT_EQ((std::vector<std::string>{dir + "A B.TXT", dir + "x&mark.txt"}),
              Strings(BuildOperandList(path, id, true, 0)));
    // With kOperandsSelectionOnly the directory part is left off: W:\items-1234\A B.TXT becomes A
    // B.TXT.
    EXPECT_EQ((std::vector<std::string>{"A B.TXT", "x&mark.txt"}),
              Strings(BuildOperandList(path, id, true, kOperandsSelectionOnly)));
    // The window shows another path, or is gone: no selection.
    EXPECT_EQ(std::vector<std::string>{"null"}, Strings(BuildOperandList(elsewhere, id, true, 0)));
    window->Delete(1);
    Settle();
    EXPECT_EQ(std::vector<std::string>{"null"}, Strings(BuildOperandList(path, id, true, 0)));
}

TEST_F(ItemWindowsTest, FromTheFrontOfTwoWindowsOnOnePathTheBackOnesPathWithoutItsNumber) {
    FileWindow* back = Open(scratch_);
    FileWindow* front = Open(scratch_);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, front);
    ASSERT_EQ('[', Str(back->GetTitle())[0]) << "two windows on one path are numbered";
    // Bottom first, so the front window comes last and the one behind it is the expected choice.
    g_Listed = {back->GetId(), front->GetId()};
    Text fallback("C:\\DEFAULT");
    AutoString other(GetOtherWindowPath(fallback, front->GetId()));
    // The title of the back window starts with a bracketed number; equality with scratch_ shows
    // that the number was removed and that the fallback was not used.
    EXPECT_EQ(scratch_, Str(other));
    // With the starting window alone in the list there is no other window, and the fallback path
    // comes back.
    g_Listed = {front->GetId()};
    AutoString none(GetOtherWindowPath(fallback, front->GetId()));
    EXPECT_EQ("C:\\DEFAULT", Str(none));
}

}  // namespace
