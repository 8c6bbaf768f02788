// The entries the drag-and-drop install fills for the drive bars, the
// file-selection dialog, the main menu, the drop delivery and the taskbar's
// desktop captures: dropped commands run on a path, and the drag cursors.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/dragdrop/commands/commands_install.h"
#include "app/dragdrop/commands/drop_commands.h"
#include "app/dragdrop/start/drag_cursors.h"
#include "app/palette/command_palette.h"
#include "app/tray/taskbar_actions.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/sets/file_set/file_set_neighbours.h"
#include "menus/trees/menu_node.h"
#include "tests/app/command_defaults_support.h"
#include "tests/support/string_helpers.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/ui_upcalls.h"
#include "windows/drops/file_window_drops.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/selection/file_selection_services.h"

namespace {

std::vector<std::string> g_Events;

// Takes the place of the real run step and owns the command it gets: it writes kind, path and mode
// as one line, then deletes it. A Copy on drive C: reads "run 3 C:|-2".
void RecordRun(Command* command) {
    g_Events.push_back("run " + std::to_string(command->kind) + " " + Str(command->path) + "|" +
                       std::to_string(command->mode));
    delete command;
}

// Path and arguments start empty and the mode is kNoMode, so whatever path and mode a recorded run
// shows was put there by the code under test.
Command* NewCommand(int32_t kind) {
    return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode}, CommandArguments{SharedEmptyText()});
}

// Dropped menu entries: commands at depth 0, "folder" a folder holding a
// Copy entry.
CountedList* Entries(const std::vector<std::string>& entries) {
    CountedList* nodes = NewCountedList();
    for (const std::string& entry : entries) {
        if (entry == "folder") {
            Text name("Tools");
            MenuNode* folder = NewFolderNode(nullptr, name.s, kNoNodeIcon);
            nodes->InsertAt(folder, nodes->Count());
            // The inner entry is both the folder's last child and the next node of the flat list,
            // so "folder" alone gives a list of two nodes.
            MenuNode* inner = NewCommandNode(folder, NewCommand(kCommandCopy));
            folder->lastChild = inner;
            nodes->InsertAt(inner, nodes->Count());
        } else {
            // Any word other than "folder", "editor" and "separator" becomes a Copy entry.
            const int32_t kind = entry == "editor"      ? kCommandEditor
                                 : entry == "separator" ? kCommandSeparator
                                                        : kCommandCopy;
            nodes->InsertAt(NewCommandNode(nullptr, NewCommand(kind)), nodes->Count());
        }
    }
    return nodes;
}

// Only the address of the table is kept, since the test compares which table was handed over and
// not its contents.
const HCURSOR* g_HandedCursors = nullptr;
void WINAPI RecordDesktopDrag(HWND, int32_t, const HCURSOR* cursors, const HWND*, int32_t) {
    g_HandedCursors = cursors;
}

class CommandsInstallTest : public testing::Test {
protected:
    void SetUp() override {
        LoadPlainCommandDefaults();
        // The tests overwrite an entry of this global table, and none of the resets below is for
        // it, so its old state is kept here and put back in TearDown.
        savedLibrary_ = g_ShellHookLibrary;
        InstallDropCommands();
        // Set after the install, so the recorder is what stands in this slot while a test runs.
        g_DropCommandServices.runCommand = RecordRun;
        g_Events.clear();
    }
    // The install fills global tables of function pointers that outlive the fixture. Each table is
    // reset here so that a later test in the same program does not start with these entries. A
    // table the install newly fills needs its reset added here.
    void TearDown() override {
        g_ShellHookLibrary = savedLibrary_;
        ResetUiUpcalls();
        ResetTaskbarActionServices();
        ResetFileWindowDropServices();
        ResetDriveBarServices();
        ResetFileSelectionServices();
        ResetMainMenuCommandNeighbours();
        ResetMainMenuTreeNeighbours();
        ResetDropCommandServices();
        ResetPaletteNeighbours();
        ResetMenuEditorNeighbours();
        ResetFileSetNeighbours();
        FreeCommandDefaults();
    }
    ShellHookLibrary savedLibrary_ = {};
};

TEST_F(CommandsInstallTest, DroppedCommandsRunTheirFirstCommandOnThePath) {
    using Entry = void (*)(DragItem*, const RcString&, int32_t, int32_t);
    // Each row names the table entry it calls, so the same behaviour is checked through the drive
    // bars and the file selection. In the two-command row only the editor, kind 5, runs, and its
    // directory gains a backslash: "C:\DOC" becomes "C:\DOC\". In the folder row the folder node
    // itself runs nothing and the Copy inside it does, hence "run 3 D:|-2". The entries are read
    // while the table is built, which works because SetUp has already run the install.
    const struct {
        const char* name;
        Entry entry;
        std::vector<std::string> entries;
        const char* path;
        int32_t itemKind;
        int32_t mode;
        std::vector<std::string> events;
    } cases[] = {
        {"one command on a drive tab", g_DriveBarServices.runDroppedCommandOnPath, {"copy"}, "C:", kItemIsDirectory,
         kPathIsDriveRoot, {"run 3 C:|-2"}},
        {"one command on a file row", g_FileSelectionServices.runDroppedCommandOnPath, {"editor"}, "C:\\DOC\\A.TXT",
         kItemIsFile, kPathIsFile, {"run 5 C:\\DOC\\A.TXT|-3"}},
        {"two commands on a directory", g_FileSelectionServices.runDroppedCommandOnPath, {"editor", "copy"},
         "C:\\DOC", kItemIsDirectory, kPathIsDirectory, {"run 5 C:\\DOC\\|-1"}},
        {"a folder's drag on a drive tab", g_DriveBarServices.runDroppedCommandOnPath, {"folder"}, "D:",
         kItemIsDirectory, kPathIsDriveRoot, {"run 3 D:|-2"}},
        {"no entries", g_DriveBarServices.runDroppedCommandOnPath, {}, "C:", kItemIsDirectory, kPathIsDriveRoot, {}},
    };
    for (const auto& c : cases) {
        g_Events.clear();
        CountedList* entries = Entries(c.entries);
        // Taken before the call, so a node removed from the list by the run would show in the
        // comparison afterwards.
        const int32_t count = entries->Count();
        DragItem item = {entries, 0, 0, kDragCommands, 0, kNoMode};
        c.entry(&item, Text(c.path), c.itemKind, c.mode);
        EXPECT_EQ(c.events, g_Events) << c.name;
        // The item and its entries stay the caller's.
        EXPECT_EQ(entries, item.data) << c.name;
        EXPECT_EQ(count, entries->Count()) << c.name;
        // The recorder deletes the command it was given while this frees the nodes with theirs, so
        // the run has to work on a copy of the entry's command.
        DeleteMenuNodeList(entries);
    }
    // An item without entries runs nothing.
    DragItem empty = {nullptr, 0, 0, kDragCommands, 0, kNoMode};
    g_DriveBarServices.runDroppedCommandOnPath(&empty, Text("C:"), kItemIsDirectory,
                                               kPathIsDriveRoot);
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(CommandsInstallTest, TheMainMenuHandsOverTheCommandItRunsOnADrive) {
    // This entry takes a command rather than a drag item. The test does not free it, as the
    // recorder deletes the one that reaches it.
    g_MainMenuCommandNeighbours.runDroppedCommandOnPath(NewCommand(kCommandCopy),
                                                        Text("E:"), kPathIsDriveRoot);
    EXPECT_EQ(std::vector<std::string>({"run 3 E:|-2"}), g_Events);
}

TEST_F(CommandsInstallTest, OnlyOneCommandWithoutSubmenuIsASingleCommand) {
    // A list counts as single only with exactly one node that is a real command. The folder fails
    // although it holds just one command, and so do a lone separator and an empty list.
    const struct {
        std::vector<std::string> entries;
        bool single;
    } cases[] = {
        {{"copy"}, true}, {{"copy", "editor"}, false}, {{"folder"}, false}, {{"separator"}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        CountedList* entries = Entries(c.entries);
        EXPECT_EQ(c.single, g_UiUpcalls.isSingleCommandWithoutTarget(entries)) << entries->Count();
        DeleteMenuNodeList(entries);
    }
}

TEST_F(CommandsInstallTest, DesktopCapturesHandTheLibraryTheDragCursors) {
    g_ShellHookLibrary.desktopDragDrop = RecordDesktopDrag;
    // The cursors must be loaded before the capture starts, or the arrow entry checked below would
    // have nothing to show.
    LoadDragCursors();
    g_TaskbarActionServices.startDesktopCapture(1);
    // An assertion that stops the test, because the next line indexes the recorded pointer.
    ASSERT_EQ(DragCursorTable(), g_HandedCursors);
    EXPECT_NE(nullptr, g_HandedCursors[kDragCursorArrow]);
    // Without the install the library gets a table of its own.
    ResetTaskbarActionServices();
    // Cleared so that the pointer from the first capture cannot pass for an answer to the second.
    g_HandedCursors = nullptr;
    g_TaskbarActionServices.startDesktopCapture(1);
    ASSERT_NE(nullptr, g_HandedCursors);
    EXPECT_NE(DragCursorTable(), g_HandedCursors);
}

// Listing lines of a file window's text drag: the name in 8 columns from
// 0, the extension in 3 from 9, a directory's marker 7 columns after 13.
CountedList* ListingLines(const std::vector<std::string>& lines) {
    CountedList* list = NewCountedList();
    for (const std::string& line : lines) list->InsertAt(NewStringFromCStr(line.c_str()), list->Count());
    return list;
}

std::vector<std::string> Strings(const CountedList* list) {
    std::vector<std::string> strings;
    // A null list reads as an empty vector, so a failed look-up shows as a mismatch instead of a
    // crash.
    for (int32_t i = 0; list && i < list->Count(); ++i) strings.push_back(Str(*static_cast<RcString*>(list->GetAt(i))));
    return strings;
}

TEST_F(CommandsInstallTest, DroppedTextGivesItsLinesOrTheFileNamesOfItsListingLines) {
    const std::vector<std::string> lines = {
        "README   TXT       12",   // a file
        "SUB                 >",  // a directory: no name
        "",                        // an empty line: no name
        "NOEXT              34",   // a file without extension
        "SHORT",                   // a line that ends before the marker column
    };
    // The numbers are the three start columns, then the two widths. For the first line, columns 0
    // to 7 give "README" once the padding is gone and columns 9 to 11 give "TXT", joined as
    // "README.TXT". "NOEXT" has blanks in the extension columns and so gets no dot.
    ListingText* listing = NewListingText(ListingLines(lines), 0, 9, 13, 8, 3);
    using Names = CountedList* (*)(void*);
    // Both entries read the same payload in turn, so building the names must leave its lines in
    // place. The take further down relies on that too.
    for (Names names : {g_FileSetNeighbours.droppedLineNames, g_MenuEditorNeighbours.droppedLineNames}) {
        CountedList* got = names(listing);
        EXPECT_EQ((std::vector<std::string>{"README.TXT", "NOEXT", "SHORT"}), Strings(got));
        DeleteStringList(got);
    }
    // Plain text and a listing of directories alone name nothing.
    ListingText* plain = NewListingText(ListingLines({"README   TXT"}), kNoListingColumn, 9, 13, 8, 3);
    EXPECT_EQ(nullptr, g_FileSetNeighbours.droppedLineNames(plain));
    ListingText* directories = NewListingText(ListingLines({"SUB                 >"}), 0, 9, 13, 8, 3);
    EXPECT_EQ(nullptr, g_MenuEditorNeighbours.droppedLineNames(directories));
    // The lines themselves are handed over once; the payload keeps none.
    CountedList* taken = g_PaletteNeighbours.takeDroppedLines(listing);
    EXPECT_EQ(lines, Strings(taken));
    // The second take goes through another table's entry but meets the same emptied payload, so it
    // gets null.
    EXPECT_EQ(nullptr, g_MainMenuCommandNeighbours.takeDroppedLines(listing));
    EXPECT_EQ(0, listing->LineCount());
    DeleteStringList(taken);
    for (ListingText* text : {listing, plain, directories}) {
        // The plain and directory payloads still hold their lines, which are taken out and freed
        // before the payload itself is deleted.
        DeleteStringList(text->TakeLines());
        delete text;
    }
}

}  // namespace
