// Clicks and drags on the main menu window: the scroll buttons of both
// strips, the drive buttons and the extra button, the cells, the right
// click beside them, and the close request.
#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "fs/drives/drive_table.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/commands/main_menu_commands_internal.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_controls.h"
#include "ui/controls/control.h"
#include "ui/input/input_loop.h"
#include "ui/window/window_list.h"

namespace {

// Whether the cell areas hand this action over before they let the input
// loop go on (their right clicks): the handler then lets it go before it
// shows a popup or a dialog (which need the input loop) and says so with
// kErrHandled.
bool PostedFirst(int32_t code) {
    const uint32_t action = static_cast<uint32_t>(code) & kAcceptedActionsMask;
    return (MainMenuCellActions() & (action << kPostFirstShift)) != 0;
}

constexpr int32_t kDriveLetterCount = 26;

Command* NewCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    return new Command(kind, CommandPath{path}, CommandMode{mode}, CommandArguments{arguments});
}

// A Show Directory command in the settings' window type on a directory.
void OpenDirectory(const RcString& path) {
    if (path.IsEmpty()) return;
    AutoString drive(path.Mid(0, 2));
    g_MainMenuCommandNeighbours.runCommand(NewCommand(kCommandShowDirectory, path, g_DefaultWindowType, drive));
}

// One step of a strip towards its end, or all the way with the action
// that goes to the end; true when the first shown item changed.
bool ScrollStrip(int32_t* first, int32_t limit, bool towardsEnd, int32_t code) {
    if (code & kCodeFinalBit) return false;
    int32_t wanted = *first;
    if (code == kCodeToEnd) {
        wanted = towardsEnd ? limit : 0;
    } else if (code & (kCodeLeftClick | kCodeHeld)) {
        wanted += towardsEnd ? 1 : -1;
    }
    if (wanted > limit) wanted = limit;
    if (wanted < 0) wanted = 0;
    if (wanted == *first) return false;
    *first = wanted;
    return true;
}

// The drives that have no button of their own: those the extra button
// offers.
uint32_t DrivesWithoutButton(const MainMenuWindow& window) {
    uint32_t shown = 0;
    for (int32_t i = 0; i < window.driveNames_.Count(); ++i) {
        AutoString root(DriveRootOfButton(window, i));
        const int32_t letter = root->IsEmpty() ? -1 : ((root->CStr()[0] | 0x20) - 'a');
        if (letter >= 0 && letter < kDriveLetterCount) shown |= 1u << letter;
    }
    return GetDriveMask() & ~shown;
}

void OnExtraButton(MainMenuWindow* window, int32_t code) {
    const uint32_t mask = DrivesWithoutButton(*window);
    if (code == kCodeLeftClick) {
        AutoString chosen(g_MainMenuCommandNeighbours.chooseDrive(mask));
        OpenDirectory(chosen);
    } else if (code == kCodeRightClick) {
        AutoString chosen(g_MainMenuCommandNeighbours.chooseRecentDirectory(mask));
        OpenDirectory(chosen);
    }
}

void OnDriveButton(MainMenuWindow* window, int32_t column, int32_t code) {
    const int32_t button = window->firstDrive_ + column;
    if (button < window->DriveButtonCount() && !window->DriveNameAt(button)) {
        OnExtraButton(window, code);
        return;
    }
    AutoString root(DriveRootOfButton(*window, button));
    if (root->IsEmpty()) return;
    switch (code) {
    case kCodeLeftClick: {
        AutoString latest(g_MainMenuCommandNeighbours.latestDirectory(root));
        OpenDirectory(latest->IsEmpty() ? root.Get() : latest.Get());
        break;
    }
    case kCodeRightClick:
        g_MainMenuCommandNeighbours.showDrivePopup(root);
        // The popup took the release: the button is drawn raised again.
        window->DrawDriveButton(button, false);
        break;
    case kCodeLeftDrag:
    case kCodeRightDrag:
        g_MainMenuCommandNeighbours.startDriveDrag(root, window);
        window->DrawDriveButton(button, false);
        SetTaskError(kErrCancelled);
        break;
    default: break;
    }
}

void OnCell(MainMenuWindow* window, int32_t column, int32_t code) {
    // A column past the shown cells is the space after them.
    const int32_t cell = column < window->cellsShown_ ? window->firstCell_ + column : window->cellCount_;
    const int32_t entry = CellEntry(*window, cell);
    MainMenuTree* tree = g_MainMenuTree;
    if (!tree) return;
    switch (code) {
    case kCodeLeftClick:
        if (entry == kUpCell) {
            MakeFolderCurrent(window, tree->ParentIndex(window->currentFolder_));
        } else if (entry >= 0 && entry != kRootCell) {
            const MenuNode* node = tree->At(entry);
            if (!node) break;
            if (node->IsFolder()) {
                MakeFolderCurrent(window, entry);
            } else if (node->command) {
                g_MainMenuCommandNeighbours.runCommand(Command::NewCopy(*node->command));
            }
        }
        break;
    case kCodeRightClick: window->ShowEntryMenu(cell); break;
    case kCodeLeftDrag:
    case kCodeRightDrag:
        if (CellTarget(*window, cell) >= 0) window->DragEntry(CellTarget(*window, cell));
        break;
    default: break;
    }
}

// The strips and areas that report cells: drive buttons, menu cells, the
// space after the cells and the rest of the client.
void OnArea(MainMenuWindow* window, const ControlEvent& event) {
    switch (event.id) {
    case kDriveCellsId: OnDriveButton(window, event.value, event.code); break;
    case kMenuCellsId: OnCell(window, event.value, event.code); break;
    case kSpaceAfterCellsId:
        if (event.code == kCodeRightClick) window->ShowEntryMenu(window->cellCount_);
        break;
    default:
        if (event.code == kCodeRightClick) window->ShowOptionsMenu();
        break;
    }
}

}  // namespace

int MainMenuWindow::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kEventCloseRequest:
        // Closing the window ends the program; while it ends, the window
        // closes with the others.
        if (g_UserInterfaceEnding) {
            Delete(1);
            SetTaskError(kErrCancelled);
        } else {
            g_MainMenuCommandNeighbours.runCommand(
                NewCommand(kCommandExit, SharedEmptyText(), kNoMode, SharedEmptyText()));
        }
        return 0;
    case kDriveScrollBackId:
    case kDriveScrollForwardId:
        if (ScrollStrip(&firstDrive_, driveScrollLimit_, event.id == kDriveScrollForwardId, event.code)) Relayout();
        return 0;
    case kCellScrollBackId:
    case kCellScrollForwardId:
        if (ScrollStrip(&firstCell_, cellScrollLimit_, event.id == kCellScrollForwardId, event.code)) Relayout();
        return 0;
    case kDriveCellsId:
    case kMenuCellsId:
    case kSpaceAfterCellsId:
    case kOptionsAreaId: {
        const bool postedFirst = PostedFirst(event.code);
        if (postedFirst) ReleaseInputLoop();
        OnArea(this, event);
        if (postedFirst) SetTaskError(kErrHandled);
        return 0;
    }
    default: return 0;
    }
}
