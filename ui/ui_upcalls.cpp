/*
 * Supplies the default behaviour behind g_UiUpcalls, the table through which the window framework
 * reaches code built on top of it. A static object fills the table at program start, and
 * ResetUiUpcalls can restore it later. Most defaults do nothing or give a neutral answer, while a
 * few do real work, such as the system menu font, the desktop-exempt test and the exit request.
 * Defaults that are handed ownership must still honour it, as NoDrag does.
 */
#include "ui/ui_upcalls.h"

#include <cstddef>
#include <initializer_list>

#include "app/icons/bitmap_cell.h"
#include "foundation/containers/container_cleanup.h"
#include "ui/input/drag_item.h"
#include "ui/controls/tool_tips.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/startup/window_services.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

UiUpcalls g_UiUpcalls;

namespace {

// A missing cell measures 0 by 0, so both outputs are set in either case.
void CellSize(const BitmapCell* cell, int32_t* width, int32_t* height) {
    *width = cell ? cell->width : 0;
    *height = cell ? cell->height : 0;
}
void DrawCell(const BitmapCell* cell, HDC dc, int32_t x, int32_t y, intptr_t rasterMode) {
    if (cell) cell->Draw(dc, x, y, rasterMode);
}
void NoIconDrawing(const IconRecord*, HDC, int32_t, int32_t, int32_t, int32_t) {}
const IconRecord* NoIcon(int32_t) { return nullptr; }
HICON NoIconHandle(const IconRecord*) { return nullptr; }
HIMAGELIST NoImageList() { return nullptr; }
RcString NoDefaultSection(int32_t) {
    RcString name;
    // The caller receives a string of its own to release, so even the empty answer is a fresh
    // copy.
    name.InitCopy(SharedEmptyText());
    return name;
}
void NoContextMenu(const RcString&, int, int, int, int32_t) {}
void NoHelp(int32_t) {}
// Until the main menu window exists, the program counts as shown.
bool NoMainMenuWindow() { return true; }
BOOL PlainMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text, int32_t, int) {
    // MF_STRING is 0, so MF_POPUP, MF_GRAYED and MF_CHECKED pass through as given. The icon id and
    // the companion flag have no effect on a plain text item.
    return AppendMenuA(menu, flags | MF_STRING, id, text);
}
void NoMenuItemData(HMENU) {}
bool NoMainMenuCommand(UINT) { return false; }
// The system's own menu font, made on first use and again when the system's
// metrics change.
HFONT g_SystemMenuFont;
// True only while g_SystemMenuFont was created here; a stock font is not owned and must not be
// deleted by RenewSystemMenuFont.
bool g_OwnSystemMenuFont;
HFONT SystemMenuFont() {
    if (!g_SystemMenuFont) {
        // Systems before Vista refuse the size with iPaddedBorderWidth, and
        // the 64-bit headers include it: the structure up to the message
        // font first, which every system takes, then the headers' size.
        const UINT periodSize = offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA);
        NONCLIENTMETRICSA metrics = {};
        bool read = false;
        // The menu font lies before the message font in the structure, so the shorter size already
        // fills it. The longer size is tried only when the shorter one is refused.
        for (UINT size : {periodSize, UINT(sizeof metrics)}) {
            // The call checks cbSize, so it has to follow the size being tried.
            metrics.cbSize = size;
            read = SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &metrics, 0) != 0;
            if (read) break;
        }
        if (read) g_SystemMenuFont = CreateFontIndirectA(&metrics.lfMenuFont);
        // Ownership is recorded before the stock font is put in, while a non-null handle can only
        // be a created one.
        g_OwnSystemMenuFont = g_SystemMenuFont != nullptr;
        if (!g_SystemMenuFont) g_SystemMenuFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return g_SystemMenuFont;
}
void RenewSystemMenuFont() {
    if (g_OwnSystemMenuFont) DeleteObject(g_SystemMenuFont);
    // Clearing the handle makes the next SystemMenuFont call read the metrics again, so nothing is
    // created until a menu needs it. Code that kept the old handle must ask for it again.
    g_SystemMenuFont = nullptr;
    g_OwnSystemMenuFont = false;
}
int32_t SystemMenuItemHeight() { return GetSystemMetrics(SM_CYMENU); }
void NoIconMarks() {}
void BringProgramForward(const RcString&) {
    // The handed-over command line is ignored. When no program window is found the hidden main
    // window is used, and before that exists nothing happens.
    WindowBase* top = SelectByZOrder(nullptr, nullptr);
    HWND target = top ? top->GetHandle() : g_MainWindow;
    if (target) SetForegroundWindow(target);
}
WindowBase* NoMenuWindow() { return nullptr; }
bool NotDocked() { return false; }
// The hidden main window, the shared tool tip, the taskbar and whatever the
// last CollectDesktopExemptWindows listed.
bool DefaultDesktopExempt(HWND window) {
    if (window == g_MainWindow || window == g_ToolTipControl || window == FindTaskbarWindow()) return true;
    // This part is only as fresh as the last collection. Before the first one the count is 0 and
    // just the three windows above are exempt.
    for (int32_t index = 0; index < g_DesktopExemptCount; ++index)
        if (g_DesktopExemptWindows[index] == window) return true;
    return false;
}
void KeepLines(void*) {}
void KeepCommands(CountedList*) {}
bool NoSingleCommand(const CountedList*) { return false; }
// The item stays the caller's, so it is not freed here, unlike in NoDrag.
void NoTaskbarDrop(DragItem*) {}
// The caller gives up the item and the list with this call, so both are freed although no drag
// takes place. The list may be null. effectOut is left untouched, so the caller sees the value it
// put there itself.
void NoDrag(DragItem* item, CountedList* pathList, bool, int32_t*, bool) {
    FreeDragItem(item);
    DeleteLineListIfAny(pathList);
}
bool NoDragOperation(DragItem*, CountedList*, bool, int32_t*, bool, bool) { return false; }
void NoDragCursorKind(int32_t) {}
void NoDragCursor(int32_t, int32_t) {}
void NoWindowDropTarget(WindowBase*) {}
void NoTaskbarIconMouse(int32_t, int32_t) {}
void NoHotkeyAction(int32_t) {}
// The request is posted, not sent, so this returns before the main window handles it.
void PostExitRequest() { PostMessageA(g_MainWindow, ExitRequestMessage, 1, 0); }
int32_t NoIconStore() { return 0; }
void NothingToDo() {}
// The hook the shell-hook library installed leaves the taskbar's thread.
void RemoveShellHookOfProgram() { g_ShellHookLibrary.removeShellHook(); }
void HideOwnDesktopWindows(int ownOnly) { HideDesktopWindows(ownOnly != 0); }
// True, because restoring the main menu window waits for this answer and would otherwise be held
// up with no start-up code to change it.
bool SavedWindowsReopened() { return true; }
// True, because false would report that the drop window failed to appear.
bool NoDropTarget() { return true; }
// The choosers answer 0 and write none of their outputs, so a caller may read the result only
// after an answer of 1.
int NoMasksChosen(WindowBase*, const RcString&, bool, CountedList**) { return 0; }
int NoDrivesChosen(WindowBase*, RcString*, int32_t*) { return 0; }
int NoPathChosen(WindowBase*, RcString*, int32_t*, const RcString&, const RcString&) { return 0; }
bool NoSystemMenuCommand(UINT) { return false; }
void NoNewCommand(int32_t, int32_t) {}
int32_t NoTaskbarIcon(POINT) { return -1; }
void NoMenuItemSizes(HMENU) {}
// An answer of 0 leaves the message to the window's own default handling.
LRESULT NoOwnerDrawnItems(UINT, WPARAM, LPARAM) { return 0; }
void NoCursorTracking(int32_t, int32_t) {}
void NoAppBarNotice(WPARAM, LPARAM) {}
HBRUSH NoStripBrush() { return nullptr; }
void NoScreenSide(int32_t) {}

}  // namespace

// Overwrites the table entry by entry, so replacements installed earlier are lost and their owners
// must install them again. A new field in UiUpcalls needs a line here, or it stays null until some
// other code sets it.
void ResetUiUpcalls() {
    g_UiUpcalls.getBitmapCellSize = CellSize;
    g_UiUpcalls.drawBitmapCell = DrawCell;
    g_UiUpcalls.drawIconRecord = NoIconDrawing;
    g_UiUpcalls.findIcon = NoIcon;
    g_UiUpcalls.bigIconOf = NoIconHandle;
    g_UiUpcalls.smallIconOf = NoIconHandle;
    g_UiUpcalls.smallImageList = NoImageList;
    g_UiUpcalls.defaultSectionName = NoDefaultSection;
    g_UiUpcalls.showFileContextMenu = NoContextMenu;
    g_UiUpcalls.showHelpContext = NoHelp;
    g_UiUpcalls.mainMenuWindowShown = NoMainMenuWindow;
    g_UiUpcalls.appendIconMenuItem = PlainMenuItem;
    g_UiUpcalls.freeMenuItemData = NoMenuItemData;
    // This entry works with renewMenuFont through the shared g_SystemMenuFont. Replacing only one
    // of them would leave renewal acting on a font that menus do not use, or menus using one that
    // is not renewed.
    g_UiUpcalls.menuFont = SystemMenuFont;
    g_UiUpcalls.menuItemHeight = SystemMenuItemHeight;
    g_UiUpcalls.runHandedOverCommandLine = BringProgramForward;
    g_UiUpcalls.resetIconUseMarks = NoIconMarks;
    g_UiUpcalls.mainMenuWindow = NoMenuWindow;
    // NotDocked also answers for the application bar, the slid-away state and the bottom edge, so
    // changing it would change all four.
    g_UiUpcalls.mainMenuIsDocked = NotDocked;
    g_UiUpcalls.mainMenuIsAppBar = NotDocked;
    g_UiUpcalls.isDesktopExempt = DefaultDesktopExempt;
    g_UiUpcalls.freeDroppedLines = KeepLines;
    g_UiUpcalls.freeDroppedCommands = KeepCommands;
    g_UiUpcalls.isSingleCommandWithoutTarget = NoSingleCommand;
    g_UiUpcalls.dropOnTaskbarIcon = NoTaskbarDrop;
    g_UiUpcalls.startIconStore = NoIconStore;
    g_UiUpcalls.stopIconStore = NothingToDo;
    g_UiUpcalls.disposeFileWindowLock = NothingToDo;
    g_UiUpcalls.registerProgramHotkeys = NothingToDo;
    g_UiUpcalls.unregisterProgramHotkeys = NothingToDo;
    g_UiUpcalls.loadDragCursors = NothingToDo;
    g_UiUpcalls.startDrag = NoDrag;
    g_UiUpcalls.doDragOperation = NoDragOperation;
    g_UiUpcalls.setDragCursorKind = NoDragCursorKind;
    g_UiUpcalls.updateDragCursor = NoDragCursor;
    g_UiUpcalls.registerDropTarget = NoWindowDropTarget;
    g_UiUpcalls.revokeDropTarget = NoWindowDropTarget;
    g_UiUpcalls.startTaskbarDropTarget = NoDropTarget;
    g_UiUpcalls.stopTaskbarDropTarget = NothingToDo;
    g_UiUpcalls.registerTaskbarDropTarget = NothingToDo;
    g_UiUpcalls.revokeTaskbarDropTarget = NothingToDo;
    g_UiUpcalls.closeTaskbarItems = NothingToDo;
    // The default only removes the hook; it does not unload a library.
    g_UiUpcalls.releaseShellServices = RemoveShellHookOfProgram;
    g_UiUpcalls.hideForeignWindows = HideOwnDesktopWindows;
    g_UiUpcalls.savedWindowsReopened = SavedWindowsReopened;
    g_UiUpcalls.clearMainMenuAppBar = NothingToDo;
    g_UiUpcalls.mainMenuCommand = NoMainMenuCommand;
    g_UiUpcalls.mainMenuCaptionMenu = NothingToDo;
    g_UiUpcalls.keepMainMenuOnTop = NothingToDo;
    g_UiUpcalls.chooseFileMasks = NoMasksChosen;
    g_UiUpcalls.chooseDrives = NoDrivesChosen;
    g_UiUpcalls.browseForPath = NoPathChosen;
    g_UiUpcalls.browseForDirectory = NoPathChosen;
    g_UiUpcalls.taskbarIconMouse = NoTaskbarIconMouse;
    g_UiUpcalls.programHotkey = NoHotkeyAction;
    g_UiUpcalls.runExitCommand = PostExitRequest;
    g_UiUpcalls.systemMenuCommand = NoSystemMenuCommand;
    g_UiUpcalls.runNewCommand = NoNewCommand;
    g_UiUpcalls.taskbarIconAtPoint = NoTaskbarIcon;
    g_UiUpcalls.renewMenuFont = RenewSystemMenuFont;
    g_UiUpcalls.remeasureMenuItems = NoMenuItemSizes;
    g_UiUpcalls.ownerDrawMenuMessage = NoOwnerDrawnItems;
    g_UiUpcalls.rightPressOutsideWindows = NothingToDo;
    g_UiUpcalls.mainMenuStepAutoHide = NothingToDo;
    g_UiUpcalls.mainMenuCursorMove = NoCursorTracking;
    g_UiUpcalls.mainMenuAppBarNotice = NoAppBarNotice;
    g_UiUpcalls.mainMenuSlidAway = NotDocked;
    g_UiUpcalls.mainMenuEdgeBottom = NotDocked;
    g_UiUpcalls.mainMenuStripBrush = NoStripBrush;
    g_UiUpcalls.screenSideKey = NoScreenSide;
}

namespace {
struct DefaultsAtStart {
    // Runs during static initialisation, so the entries are in place before main starts. The order
    // between source files is not fixed, so a replacement installed by another file's static
    // constructor could be overwritten here; replacements belong in code that runs later.
    DefaultsAtStart() { ResetUiUpcalls(); }
} g_DefaultsAtStart;
}  // namespace
