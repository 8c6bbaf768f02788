#include "ui/ui_upcalls.h"

#include "ui/controls/tool_tips.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

UiUpcalls g_UiUpcalls;

namespace {

void NoCellSize(const BitmapCell*, int32_t* width, int32_t* height) { *width = *height = 0; }
void NoCellDrawing(const BitmapCell*, HDC, int32_t, int32_t, intptr_t) {}
void NoIconDrawing(const IconRecord*, HDC, int32_t, int32_t, int32_t, int32_t) {}
const IconRecord* NoIcon(int32_t) { return nullptr; }
HICON NoIconHandle(const IconRecord*) { return nullptr; }
HIMAGELIST NoImageList() { return nullptr; }
RcString NoDefaultSection(int32_t) {
    RcString name;
    name.InitCopy(SharedEmptyText());
    return name;
}
void NoContextMenu(const RcString&, int, int, int, int32_t) {}
void NoHelp(int32_t) {}
// Until the main menu window exists, the program counts as shown.
bool NoMainMenuWindow() { return true; }
WindowBase* NoMenuWindow() { return nullptr; }
bool NotDocked() { return false; }
// Until the program's own list exists: the hidden main window, the shared
// tool tip and the taskbar.
bool DefaultDesktopExempt(HWND window) {
    return window == g_MainWindow || window == g_ToolTipControl || window == FindTaskbarWindow();
}
void KeepLines(void*) {}
void KeepCommands(CountedList*) {}
bool NoSingleCommand(const CountedList*) { return false; }
void NoTaskbarDrop(DragItem*) {}

}  // namespace

void ResetUiUpcalls() {
    g_UiUpcalls.getBitmapCellSize = NoCellSize;
    g_UiUpcalls.drawBitmapCell = NoCellDrawing;
    g_UiUpcalls.drawIconRecord = NoIconDrawing;
    g_UiUpcalls.findIcon = NoIcon;
    g_UiUpcalls.bigIconOf = NoIconHandle;
    g_UiUpcalls.smallIconOf = NoIconHandle;
    g_UiUpcalls.smallImageList = NoImageList;
    g_UiUpcalls.defaultSectionName = NoDefaultSection;
    g_UiUpcalls.showFileContextMenu = NoContextMenu;
    g_UiUpcalls.showHelpContext = NoHelp;
    g_UiUpcalls.mainMenuWindowShown = NoMainMenuWindow;
    g_UiUpcalls.mainMenuWindow = NoMenuWindow;
    g_UiUpcalls.mainMenuIsDocked = NotDocked;
    g_UiUpcalls.mainMenuIsAppBar = NotDocked;
    g_UiUpcalls.isDesktopExempt = DefaultDesktopExempt;
    g_UiUpcalls.freeDroppedLines = KeepLines;
    g_UiUpcalls.freeDroppedCommands = KeepCommands;
    g_UiUpcalls.isSingleCommandWithoutTarget = NoSingleCommand;
    g_UiUpcalls.dropOnTaskbarIcon = NoTaskbarDrop;
}

namespace {
struct DefaultsAtStart {
    DefaultsAtStart() { ResetUiUpcalls(); }
} g_DefaultsAtStart;
}  // namespace
