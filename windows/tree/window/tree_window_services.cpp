/*
 * Supplies the default targets of the function table through which tree windows reach the rest of
 * the program, and works out the position of a window opened from another one. Small adapters
 * bridge the places where a target's signature differs from the table's. The table is filled
 * during static initialisation and can be put back to these defaults at run time.
 */
#include "windows/tree/window/tree_window_services.h"

#include <windows.h>

#include "app/commands/command_runner.h"
#include "app/drives/drive_popup.h"
#include "foundation/system/clipboard.h"
#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/info/window_information.h"
#include "windows/items/item_commands.h"
#include "windows/tree/window/tree_cascade.h"

TreeWindowServices g_TreeWindowServices;

namespace {

void OpenAsTask(WindowDescription* description) { CreateTask(OpenFileWindowTask, description, kTaskOrdinary); }

// Reads the upcall when the menu is asked for, not when the table is filled, so it may be
// installed after static initialisation.
void ShowRootContextMenu(const RcString& path, int isDirectory, int mode, int show, int32_t caseMode) {
    g_UiUpcalls.showFileContextMenu(path, isDirectory, mode, show, caseMode);
}

// The table passes the block as void*, which keeps windows.h out of the header; the handle type is
// restored here.
void WriteToClipboard(const CountedList* lines, bool oem, void* dropBlock) {
    WriteClipboardLines(lines, oem, static_cast<HGLOBAL>(dropBlock));
}

// A tree counts no entries.
void ShowTreeInformation(int32_t windowType, bool incomplete, FileSystem* fileSystem, const RcString& innerPath) {
    WindowInfoText(windowType, incomplete, fileSystem, nullptr, innerPath);
}

// The constructor runs with this file's static initialisation. Before that the table holds null
// pointers, so static constructors elsewhere must not call through it.
struct DefaultsAtStart {
    DefaultsAtStart() { ResetTreeWindowServices(); }
} g_DefaultsAtStart;

}  // namespace

void ResetTreeWindowServices() {
    g_TreeWindowServices.runCommand = StartCommand;
    g_TreeWindowServices.openWindow = OpenAsTask;
    g_TreeWindowServices.replaceWindow = OpenFileWindowAndWait;
    g_TreeWindowServices.showItemContextMenu = ShowItemContextMenu;
    g_TreeWindowServices.showFileContextMenu = ShowRootContextMenu;
    g_TreeWindowServices.showDrivePopup = ShowDrivePopup;
    g_TreeWindowServices.openWithViewChoice = OpenDirectoryWithViewChoice;
    g_TreeWindowServices.writeClipboard = WriteToClipboard;
    g_TreeWindowServices.dispatchItemCommand = DispatchItemCommand;
    g_TreeWindowServices.showInformation = ShowTreeInformation;
}

// Writes only x and y of the description. The size handed to the cascade is that of the existing
// window's frame, not the description's own.
void PlaceOneCascadeStep(WindowBase& window, WindowDescription* description) {
    RECT frame;
    window.GetFrameRect(&frame);
    const int32_t frameWidth = frame.right - frame.left;
    const int32_t frameHeight = frame.bottom - frame.top;
    // One step serves both directions: a frame of 4 and a caption of 19 give 23 pixels right and
    // 23 down.
    const int32_t step = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const CascadeArea area = {g_WorkArea.left, g_WorkArea.top, g_WorkArea.width, g_WorkArea.height};
    const CascadePoint point = CascadeStepFrom({frame.left, frame.top}, frameWidth, frameHeight, step, area);
    description->x = point.x;
    description->y = point.y;
}
