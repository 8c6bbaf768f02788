#include "ui/ui_upcalls.h"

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
int32_t NoIconStore() { return 0; }
void NothingToDo() {}
// Until the menus build their own, the system's menu font.
HFONT SystemMenuFont() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
    return CreateFontIndirectA(&metrics.lfMenuFont);
}
bool NoHotkey(int32_t, UINT) { return true; }
bool NoDropTarget() { return true; }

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
    g_UiUpcalls.startIconStore = NoIconStore;
    g_UiUpcalls.stopIconStore = NothingToDo;
    g_UiUpcalls.disposeFileWindowLock = NothingToDo;
    g_UiUpcalls.createMenuFont = SystemMenuFont;
    g_UiUpcalls.registerProgramHotkey = NoHotkey;
    g_UiUpcalls.loadDragCursors = NothingToDo;
    g_UiUpcalls.startTaskbarDropTarget = NoDropTarget;
    g_UiUpcalls.stopTaskbarDropTarget = NothingToDo;
    g_UiUpcalls.closeTaskbarItems = NothingToDo;
    g_UiUpcalls.releaseShellServices = NothingToDo;
}

namespace {
struct DefaultsAtStart {
    DefaultsAtStart() { ResetUiUpcalls(); }
} g_DefaultsAtStart;
}  // namespace
