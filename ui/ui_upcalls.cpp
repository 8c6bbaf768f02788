#include "ui/ui_upcalls.h"

#include "ui/window/window_base.h"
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
void NoIconMarks() {}
void BringProgramForward(const RcString&) {
    WindowBase* top = SelectByZOrder(nullptr, nullptr);
    HWND target = top ? top->GetHandle() : g_MainWindow;
    if (target) SetForegroundWindow(target);
}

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
    g_UiUpcalls.runHandedOverCommandLine = BringProgramForward;
    g_UiUpcalls.resetIconUseMarks = NoIconMarks;
}

namespace {
struct DefaultsAtStart {
    DefaultsAtStart() { ResetUiUpcalls(); }
} g_DefaultsAtStart;
}  // namespace
