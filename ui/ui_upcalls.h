#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Calls from the window framework into the code built on top of it (icons
// and the taskbar, the main menu window): replaceable entries, each with a
// harmless default, so the framework runs alone; the owning code replaces
// its entry when it starts.

struct BitmapCell;
struct IconRecord;
struct CountedList;
struct DragItem;
class WindowBase;

struct UiUpcalls {
    // Size of a bitmap cell, and drawing it at a point with a raster mode
    // (-1 mask and image).
    void (*getBitmapCellSize)(const BitmapCell* cell, int32_t* width, int32_t* height);
    void (*drawBitmapCell)(const BitmapCell* cell, HDC dc, int32_t x, int32_t y, intptr_t rasterMode);
    void (*drawIconRecord)(const IconRecord* icon, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);
    // The icon record of an icon-store id, null when the store lacks it.
    const IconRecord* (*findIcon)(int32_t iconId);
    // The big and small icon handles of a record for the caption.
    HICON (*bigIconOf)(const IconRecord* icon);
    HICON (*smallIconOf)(const IconRecord* icon);
    // The system small-icon image list of the shell icon lookup.
    HIMAGELIST (*smallImageList)();
    // The options section of a command kind's default options (a new string).
    RcString (*defaultSectionName)(int32_t commandKind);
    // The context menu of a file or directory path (mode -1 directory, -3 file).
    void (*showFileContextMenu)(const RcString& path, int isDirectory, int mode, int show, int32_t caseMode);
    // Shows the help topic of a help context.
    void (*showHelpContext)(int32_t helpContext);
    // True while the main menu window exists in show state normal: windows
    // are shown at creation only then.
    bool (*mainMenuWindowShown)();
    // Appends a menu item (flags MF_GRAYED, MF_CHECKED, MF_POPUP with the
    // submenu as id); with an icon id (not -1) owner-drawn with that icon.
    // The companion flag says the program runs beside the taskbar.
    BOOL (*appendIconMenuItem)(HMENU menu, UINT flags, UINT_PTR id, const char* text, int32_t iconId,
                               int companion);
    // Frees what owner-drawn items of a menu (and its submenus) carry.
    void (*freeMenuItemData)(HMENU menu);
    // The font menus are drawn and measured with, and the height of an item.
    HFONT (*menuFont)();
    int32_t (*menuItemHeight)();
    // A command line another instance handed over (empty when it had no
    // arguments): the program runs its items. Default: the program's top
    // window comes forward.
    void (*runHandedOverCommandLine)(const RcString& commandLine);
    // The program ends: icons in use are marked unused so the icon cache
    // keeps only what the next start needs. Default: nothing.
    void (*resetIconUseMarks)();
    // The main menu window (null while it does not exist), whether it is
    // docked at a screen edge, and whether it is registered as an
    // application bar.
    WindowBase* (*mainMenuWindow)();
    bool (*mainMenuIsDocked)();
    bool (*mainMenuIsAppBar)();
    // Windows that desktop switching leaves alone.
    bool (*isDesktopExempt)(HWND window);
    // Dropped data the framework cannot free or judge itself: the lines of
    // a text drag, a list of menu entries, and whether such a list is one
    // command without a target of its own.
    void (*freeDroppedLines)(void* listingText);
    void (*freeDroppedCommands)(CountedList* entries);
    bool (*isSingleCommandWithoutTarget)(const CountedList* entries);
    // Executes an item dropped on a taskbar icon (the item stays the caller's).
    void (*dropOnTaskbarIcon)(DragItem* item);
    // Start-up and shutdown of the services above the framework. The icon
    // store answers its task error (0 when it runs).
    int32_t (*startIconStore)();
    void (*stopIconStore)();
    void (*disposeFileWindowLock)();
    // The program's fixed hotkeys on the main window: registered once the
    // shell services run, unregistered at shutdown.
    void (*registerProgramHotkeys)();
    void (*unregisterProgramHotkeys)();
    void (*loadDragCursors)();
    // Starts an OLE drag of an item (taken): pathList (taken, may be null)
    // the paths other programs get, noShellObject no shell data object for
    // drive paths, effectOut (may be null) set to 1 when the drop moved the
    // data. Default: no drag (the item and the list are freed).
    void (*startDrag)(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut,
                      bool rightButtonDrag);
    // The drag without the delivery: local, run here (the item stays the
    // caller's; true when it landed on the program), else run in the
    // taskbar's process (the drag then owns the item). Default: false.
    bool (*doDragOperation)(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut,
                            bool local, bool rightButtonDrag);
    // The cursor of the program's own tracking of a held button: the dragged
    // kind, then the cursor for a screen point. Defaults: nothing.
    void (*setDragCursorKind)(int32_t kind);
    void (*updateDragCursor)(int32_t x, int32_t y);
    // A program window's drop target, registered when the window is made
    // and revoked before it goes. Defaults: nothing.
    void (*registerDropTarget)(WindowBase* window);
    void (*revokeDropTarget)(WindowBase* window);
    // The taskbar drop-target thread and its window; false when the window
    // never came.
    bool (*startTaskbarDropTarget)();
    void (*stopTaskbarDropTarget)();
    // The taskbar's drop target, registered once the drop window runs and
    // revoked at shutdown before OLE ends. Defaults: nothing.
    void (*registerTaskbarDropTarget)();
    void (*revokeTaskbarDropTarget)();
    // Tray icons, desktop hotkeys and desktops back to one (shutdown first).
    void (*closeTaskbarItems)();
    // The shell hook removed and the dynamically loaded library unloaded.
    void (*releaseShellServices)();
    // Before the program minimises itself: the current desktop's windows
    // are parked as a desktop switch parks them (the flag: the program's
    // own windows only). Default: HideDesktopWindows.
    void (*hideForeignWindows)(int flag);
    // Whether the start-up code has reopened the saved windows; restoring the
    // main menu window waits for it. Default: true.
    bool (*savedWindowsReopened)();
    // Forgets that the main menu window is an application bar, so docking
    // registers it again. Default: nothing.
    void (*clearMainMenuAppBar)();
    // The main menu window's menu-bar commands, by id: true when taken.
    // Its caption's right press: the options menu (the window is locked).
    // Defaults: none taken; nothing.
    bool (*mainMenuCommand)(UINT id);
    void (*mainMenuCaptionMenu)();
    // After a program window was activated (which makes every program
    // window topmost through their owner): a docked main menu window that
    // is always on top goes back above it. Default: nothing.
    void (*keepMainMenuOnTop)();
    // The choosers behind an edit field's browse button; each answers 1
    // when the user chose something. Default: cancelled (0). The file-mask
    // list: the chosen masks as a line list the caller frees
    // (DeleteStringList).
    int (*chooseFileMasks)(WindowBase* window, const RcString& start, bool multiple, CountedList** masks);
    // The drive selection: text is the start and the result.
    int (*chooseDrives)(WindowBase* window, RcString* text, int32_t* kind);
    // The file selection and the directory browser: path is the start and
    // the result; the chooser may change the kind (a directory kind makes
    // the file selection choose a directory only).
    int (*browseForPath)(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter,
                         const RcString& title);
    int (*browseForDirectory)(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter,
                              const RcString& title);
    // A taskbar icon's mouse message, forwarded by the drop window (icon id
    // and mouse message). Default: nothing.
    void (*taskbarIconMouse)(int32_t iconId, int32_t mouseMessage);
    // One of the program's hotkeys was pressed (its id). Default: nothing.
    void (*programHotkey)(int32_t hotkeyId);
    // The main window was asked to close: an Exit Command runs. Default:
    // the exit request such a Command posts, without its flag.
    void (*runExitCommand)();
    // A program item of the main window's system menu or of a menu that
    // posts its ids there (Settings, Menus, the drive, network, mode and
    // Taskbar menu items): true when the program took the id. Default: none
    // is taken.
    bool (*systemMenuCommand)(UINT id);
    // A new Command of a kind with a mode and no operands, run as a task.
    // Default: nothing.
    void (*runNewCommand)(int32_t kind, int32_t mode);
    // The taskbar icon under a screen point (its icon number), -1 for none.
    // Default: none.
    int32_t (*taskbarIconAtPoint)(POINT point);
    // After the system's metrics changed: the menu font is made again, and
    // the owner-drawn items of a menu ask for their sizes again. Defaults:
    // the framework's own menu font from the system's metrics; nothing.
    void (*renewMenuFont)();
    void (*remeasureMenuItems)(HMENU menu);
    // WM_MENUCHAR, WM_MEASUREITEM and WM_DRAWITEM of every program window,
    // for the owner-drawn items appendIconMenuItem made: the answer, 0 when
    // the window is to do its default. Default: 0.
    LRESULT (*ownerDrawMenuMessage)(UINT message, WPARAM wParam, LPARAM lParam);
    // A right press that belongs to no program window: the program's
    // command menu pops up. Default: nothing.
    void (*rightPressOutsideWindows)();

    // --- main menu window: docking and auto-hide ---
    // One auto-hide step of the docked bar (its timer and its own mouse
    // moves); the cursor moving over any program window (screen point); a
    // notice of the shell about application bars (code and value).
    // Defaults: nothing.
    void (*mainMenuStepAutoHide)();
    void (*mainMenuCursorMove)(int32_t screenX, int32_t screenY);
    void (*mainMenuAppBarNotice)(WPARAM notice, LPARAM value);
    // Whether the docked bar is slid away by auto-hide, whether it is docked
    // at the bottom edge, and the brush its frame is painted with while slid
    // away. Defaults: false, false, null.
    bool (*mainMenuSlidAway)();
    bool (*mainMenuEdgeBottom)();
    HBRUSH (*mainMenuStripBrush)();

    // Alt+F1 / Alt+F2: the window at the left (0) or right (1) screen side
    // comes forward. Default: nothing.
    void (*screenSideKey)(int32_t side);
};

extern UiUpcalls g_UiUpcalls;

// Puts every entry back to its default.
void ResetUiUpcalls();
