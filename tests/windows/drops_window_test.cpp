// Drops, listing texts and drop-file blocks of real directory windows: the
// listing of a folder with a 10-digit size read back by the listing-text
// reader, an empty window's header and empty line, the one empty line and
// the message when memory runs low, the bytes of the drop-file block (and
// none inside an archive), and items handed to the framework's drop
// delivery at points of the window's areas: copies into the shown
// directory, a directory row and an archive row, commands on the listing
// lines and on a row, a directory replacing the window and its own
// directory read again.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "fs/listing/dir_entry.h"
#include "menus/trees/menu_node.h"
#include "tests/fs/support/host_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/lists/list_box.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/description/window_description.h"
#include "windows/drops/drops_install.h"
#include "windows/drops/file_window_drops.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/listing/drop_files.h"
#include "windows/listing/listing_actions.h"

namespace {

constexpr int64_t kTenDigitSize = int64_t(5) << 30;  // 5,368,709,120
constexpr int kTextListingMemoryLowId = 563;
// The outcome an opener reports through doneFlag when the window opened.
constexpr int32_t kWindowOpened = 1;
const char kFixtureFolder[] = "W:\\tests\\windows\\file-window-fixtures\\";

std::string Scratch() { return "W:\\drtest-" + std::to_string(GetCurrentProcessId()); }

std::vector<std::string> LinesOf(const ListingText& listing) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < listing.LineCount(); ++i) lines.push_back(Str(listing.LineAt(i)));
    return lines;
}

// What the drops handed on, one line each.
std::vector<std::string> g_Handed;
int32_t g_ShownErrors[2] = {0, 0};
bool g_MemoryLow = false;

void RecordCommand(Command* command) {
    std::string line = std::to_string(command->kind) + " " + Str(command->path) + "|" +
                       std::to_string(command->mode) + "|" + Str(command->arguments);
    if (command->lines) line += "|lines " + std::to_string(command->lines->Count());
    g_Handed.push_back(line);
    delete command;
}
void RecordReplacement(WindowDescription* description, WindowSerialId) {
    g_Handed.push_back("replace " + Str(description->rootPart) + Str(description->innerPath));
    delete description;
}
void RecordFileSet(FileWindow&, DragItem* item) { g_Handed.push_back("file set " + std::to_string(item->kind)); }
bool MemoryLowAsSet() { return g_MemoryLow; }
// The commands these tests drag are single commands without a target of
// their own, which the list and the window take.
bool OneCommand(const CountedList* nodes) { return nodes->Count() == 1; }
void CountError(int textId) {
    ++g_ShownErrors[0];
    g_ShownErrors[1] = textId;
}

class DropsWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        InstallWindowDrops();
        g_UiUpcalls.isSingleCommandWithoutTarget = OneCommand;
        g_UiUpcalls.freeDroppedCommands = DeleteMenuNodeList;
        g_FileWindowDropServices.runCommand = RecordCommand;
        g_FileWindowDropServices.replaceWindow = RecordReplacement;
        g_FileWindowDropServices.selectWithFileSet = RecordFileSet;
        g_ListingServices.isMemoryLow = MemoryLowAsSet;
        g_ListingServices.showError = CountError;
        g_Handed.clear();
        g_ShownErrors[0] = g_ShownErrors[1] = 0;
        g_MemoryLow = false;
        scratch = Scratch();
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
    }
    void TearDown() override {
        Settle();
        while (FileWindowCount() > 0) FileWindowAt(0)->Delete(1);
        Settle();
        ResetFileWindowDropServices();
        ResetListingServices();
        ResetFileWindowWork();
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    // A folder with a directory, an archive, a file of ten digits and two
    // small ones; the window on it.
    FileWindow* OpenFilledFolder() {
        CreateDirectoryA((scratch + "\\SUB").c_str(), nullptr);
        EXPECT_TRUE(CopyFileA((std::string(kFixtureFolder) + "A.ZIP").c_str(), (scratch + "\\A.ZIP").c_str(), FALSE));
        MakeSparseHostFile(scratch + "\\BIG.BIN", kTenDigitSize);
        WriteHostFile(scratch + "\\README.TXT", "read me\r\n");
        WriteHostFile(scratch + "\\NOTES", "no extension");
        return Open(scratch);
    }

    FileWindow* Open(const std::string& path) {
        auto* description =
            new WindowDescription(kDirectoryWindow, Text(path), kNoWindowPosition, kNoWindowPosition, 1);
        int32_t result = 0;
        description->doneFlag = &result;
        OpenFileWindow(description, kCreateNever);
        Settle();
        EXPECT_EQ(kWindowOpened, result) << path;
        return FindFileWindowBySerial(g_NewestFileWindow);
    }

    static int32_t RowOf(FileWindow* window, const char* name) {
        for (int32_t i = 0; i < window->GetEntryCount(); ++i)
            if (Str(window->GetEntryAt(i)->name) == name) return i;
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    // Screen points: the middle of a row, below the last row, the middle of
    // a control, and a point of the window's frame area left of the list.
    static POINT RowPoint(FileWindow* window, int32_t row) {
        ListBox* list = window->GetEntryList();
        const SubWindow* rows = window->GetSubWindow(list->GetPane());
        POINT point = {8, (row - list->GetTopItem()) * list->GetPitch() + list->GetPitch() / 2};
        ClientToScreen(rows->handle, &point);
        return point;
    }
    static POINT ControlPoint(FileWindow* window, int32_t id) {
        const Control* control = window->FindControlById(id);
        POINT point = {(control->GetLeft() + control->GetRight()) / 2, (control->GetTop() + control->GetBottom()) / 2};
        ClientToScreen(window->GetHandle(), &point);
        return point;
    }
    static POINT FramePoint(FileWindow* window) {
        const Control* list = window->FindControlById(kEntryListId);
        POINT point = {list->GetLeft() - 1, (list->GetTop() + list->GetBottom()) / 2};
        ClientToScreen(window->GetHandle(), &point);
        return point;
    }

    // The item handed to the framework's drop delivery, as a drag would.
    void Deliver(DragItem* item, POINT at) {
        item->x = at.x;
        item->y = at.y;
        item->target = kNoDropIcon;
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }
    void DeliverPath(const std::string& path, int32_t kind, int32_t mode, POINT at) {
        Deliver(new DragItem{NewStringFromCStr(path.c_str()), 0, 0, kind, kNoDropIcon, mode}, at);
    }
    void DeliverCommand(int32_t kind, POINT at) {
        auto* command = new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                    CommandArguments{SharedEmptyText()});
        Deliver(new DragItem{NewSingleCommandList(command), 0, 0, kDragForeignCommands, kNoDropIcon, -1}, at);
    }

    std::string scratch;
};

TEST_F(DropsWindowTest, ListingTextHasTheHeaderTheRowsAndAnEmptyLineAndReadsBack) {
    FileWindow* window = OpenFilledFolder();
    ASSERT_NE(nullptr, window);
    ListingText* listing = BuildListingText(*window, true);
    const std::vector<std::string> lines = LinesOf(*listing);
    ASSERT_EQ(size_t(window->GetEntryCount()) + 2, lines.size());
    EXPECT_EQ("Name", lines[0].substr(0, 4));
    EXPECT_EQ("", lines.back());
    ASSERT_TRUE(listing->HasColumns());
    for (int32_t row = 0; row < window->GetEntryCount(); ++row) {
        const DirEntry* entry = window->GetEntryAt(row);
        const std::string& line = lines[size_t(row) + 1];
        const std::string name = Str(entry->name);
        SCOPED_TRACE(line);
        // The reader gives every file's name back and none for the directory.
        EXPECT_EQ(entry->IsDirectory() ? "" : name, Str(AutoString(listing->GetFileName(row + 1))));
        if (entry->IsDirectory()) continue;
        // The size ends where the directory marker's probe column lies + 2,
        // also for the ten-digit size, which widened the column.
        const size_t sizeEnd = size_t(listing->markerColumn + kListingMarkerProbeOffset + 2);
        const std::string digits = std::to_string(entry->size);
        ASSERT_GE(line.size(), sizeEnd);
        EXPECT_EQ(digits, line.substr(sizeEnd - digits.size(), digits.size()));
        EXPECT_EQ(' ', line[sizeEnd - digits.size() - 1]);
    }
    EXPECT_EQ("", Str(AutoString(listing->GetFileName(0)))) << "the header names no file";
    EXPECT_EQ("", Str(AutoString(listing->GetFileName(int32_t(lines.size()) - 1)))) << "nor the empty line";
    DeleteListingText(listing);

    // Marked rows only.
    window->MarkAll(1);
    ListingText* marked = BuildListingText(*window, false);
    EXPECT_EQ(LinesOf(*marked), lines) << "every row marked";
    DeleteListingText(marked);
    window->MarkAll(0);
    ListingText* none = BuildListingText(*window, false);
    EXPECT_EQ(2, none->LineCount()) << "nothing marked: the header and the empty line";
    DeleteListingText(none);
    Settle();
}

// The editor and the printer get the listing's lines as their own.
TEST_F(DropsWindowTest, TheListingGoesToTheEditorAndThePrinterAsLines) {
    FileWindow* window = OpenFilledFolder();
    ASSERT_NE(nullptr, window);
    static std::vector<std::string> handed;
    handed.clear();
    g_CommandTargets.editLines = [](CountedList* lines, const CommandOperands&) {
        const std::string header = Str(*static_cast<RcString*>(lines->GetAt(0)));
        handed.push_back("edit " + std::to_string(lines->Count()) + " " + header.substr(0, 4));
        DeleteStringList(lines);
    };
    g_CommandTargets.printLinesDialog = [](CountedList* lines, const CommandOperands&) {
        handed.push_back("print " + std::to_string(lines->Count()));
        DeleteStringList(lines);
    };
    RunListingAsCommand(*window, kCommandEditor, true);
    RunListingAsCommand(*window, kCommandPrintLines, false);
    Settle();
    // Each runs as a task of its own, in no set order.
    std::vector<std::string> wanted = {"edit " + std::to_string(window->GetEntryCount() + 2) + " Name", "print 2"};
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(wanted, handed);
    ResetCommandTargets();
}

TEST_F(DropsWindowTest, AnEmptyWindowsListingIsTheHeaderAndOneEmptyLine) {
    FileWindow* window = Open(scratch);
    ASSERT_NE(nullptr, window);
    ListingText* listing = BuildListingText(*window, true);
    const std::vector<std::string> lines = LinesOf(*listing);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("Name", lines[0].substr(0, 4));
    EXPECT_EQ("", lines[1]);
    DeleteListingText(listing);
    Settle();
}

TEST_F(DropsWindowTest, LowMemoryGivesOneEmptyLineAndTheMessage) {
    FileWindow* window = OpenFilledFolder();
    ASSERT_NE(nullptr, window);
    g_MemoryLow = true;
    ListingText* listing = BuildListingText(*window, true);
    EXPECT_EQ(std::vector<std::string>{""}, LinesOf(*listing));
    EXPECT_FALSE(listing->HasColumns());
    EXPECT_EQ(1, g_ShownErrors[0]);
    EXPECT_EQ(kTextListingMemoryLowId, g_ShownErrors[1]);
    DeleteListingText(listing);
    Settle();
}

TEST_F(DropsWindowTest, DropFileBlockHoldsTheHeaderAndEveryPath) {
    CountedList* paths = NewCountedList();
    for (const char* path : {"C:\\A.TXT", "C:\\SUB\\x&mark.txt"})
        paths->InsertAt(NewStringFromCStr(path), paths->Count());
    HGLOBAL block = BuildDropFilesBlock(paths, POINT{123, 456});
    DeleteStringList(paths);
    ASSERT_NE(nullptr, block);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    const unsigned char header[20] = {20, 0, 0, 0, 123, 0, 0, 0, 0xC8, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(header, bytes, sizeof header));
    const char list[] = "C:\\A.TXT\0C:\\SUB\\x&mark.txt\0";
    EXPECT_EQ(0, memcmp(list, bytes + 20, sizeof list)) << "each path with its zero, then one more";
    EXPECT_GE(GlobalSize(block), SIZE_T(20 + sizeof list));
    GlobalUnlock(block);
    GlobalFree(block);

    // A window's marked entries; none inside an archive.
    FileWindow* window = OpenFilledFolder();
    ASSERT_NE(nullptr, window);
    window->MarkAll(1);
    HGLOBAL entries = MakeDropFiles(*window, false);
    ASSERT_NE(nullptr, entries);
    const char* text = static_cast<const char*>(GlobalLock(entries)) + 20;
    std::vector<std::string> listed;
    for (; *text; text += strlen(text) + 1) listed.push_back(text);
    GlobalUnlock(entries);
    GlobalFree(entries);
    EXPECT_EQ(size_t(window->GetEntryCount()), listed.size());
    EXPECT_EQ(scratch + "\\" + Str(window->GetEntryAt(0)->name), listed[0]);
    window->MarkAll(0);
    FileWindow* archive = Open(scratch + "\\A.ZIP:");
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(nullptr, MakeDropFiles(*archive, true));
    Settle();
}

TEST_F(DropsWindowTest, DroppedItemsCopyRunOrOpenByWhereTheyLand) {
    FileWindow* window = OpenFilledFolder();
    ASSERT_NE(nullptr, window);
    Settle();
    const std::string file = "W:\\elsewhere\\x&mark.txt";
    const std::string file3 = "3 " + file + "|-3|";
    DeliverPath(file, kDragFile, kPathIsFile, RowPoint(window, RowOf(window, "SUB")));
    DeliverPath(file, kDragFile, kPathIsFile, RowPoint(window, RowOf(window, "A.ZIP")));
    DeliverPath(file, kDragFile, kPathIsFile, RowPoint(window, RowOf(window, "README.TXT")));
    DeliverPath(file, kDragFile, kPathIsFile, RowPoint(window, window->GetEntryCount() + 1));
    DeliverPath("W:\\OTHER", kDragDirectory, kPathIsDirectory, ControlPoint(window, kStatusLineId));
    DeliverPath("W:\\OTHER", kDragDirectory, kPathIsDirectory, FramePoint(window));
    DeliverPath(scratch, kDragDirectory, kPathIsDirectory, ControlPoint(window, kMarkedStatusLineId));
    DeliverPath(file, kDragFile, kPathIsFile, FramePoint(window));
    DeliverCommand(kCommandEditor, ControlPoint(window, kMarkedStatusLineId));
    DeliverCommand(kCommandEditor, ControlPoint(window, kStatusLineId));
    DeliverCommand(kCommandCopy, RowPoint(window, RowOf(window, "README.TXT")));
    DeliverCommand(kCommandCopy, FramePoint(window));
    const std::vector<std::string> wanted = {
        file3 + scratch + "\\SUB",
        file3 + scratch + "\\A.ZIP:",
        file3 + scratch,
        file3 + scratch,
        "replace W:\\OTHER",
        "replace W:\\OTHER",
        "6 " + scratch + "|-1|",
        "replace " + file + ":",
        // The editor on lines: the header, the empty line and nothing marked.
        "31 |-1||lines 2",
        "31 |-1||lines " + std::to_string(window->GetEntryCount() + 2),
        "3 " + scratch + "\\README.TXT|-3|",
        "3 " + scratch + "|" + std::to_string(window->GetId()) + "|",
    };
    EXPECT_EQ(wanted, g_Handed);

    // Several files: the default copy entry gives each path a Copy of its own.
    g_Handed.clear();
    CountedList* paths = NewCountedList();
    for (const std::string& path : {scratch + "\\README.TXT", scratch + "\\NOTES"})
        paths->InsertAt(NewStringFromCStr(path.c_str()), paths->Count());
    Deliver(new DragItem{paths, 0, 0, kDragFileList, kNoDropIcon, kPathIsFileList}, FramePoint(window));
    const std::vector<std::string> copies = {"3 " + scratch + "\\README.TXT|-3|" + scratch,
                                             "3 " + scratch + "\\NOTES|-3|" + scratch};
    EXPECT_EQ(copies, g_Handed);

    // A row that is one of several marked gives the selection instead.
    window->MarkAll(1);
    g_Handed.clear();
    DeliverCommand(kCommandCopy, RowPoint(window, RowOf(window, "README.TXT")));
    EXPECT_EQ(std::vector<std::string>{"3 " + scratch + "|" + std::to_string(window->GetId()) + "|"}, g_Handed);
    window->MarkAll(0);
    Settle();
}

}  // namespace
