/*
 * Brings the user interface up and takes it down. GuiStartup walks kStartSteps, each step taking
 * the same StartRun and returning false to stop the walk; what later code needs is left in globals
 * such as the contexts, fonts and brushes. The first failure is turned into one task error, and
 * FinishStart then runs either way, starting the end-session thread only when no error stands.
 * GuiShutdown may follow a start that stopped at any step, so it checks for parts that were not
 * built, and it does nothing without a start before it.
 */
#include "ui/startup/gui_startup.h"

#include "app/icons/bitmap_cell.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/upcalls.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/help_context.h"
#include "ui/boxes/question_boxes.h"
#include "ui/controls/tool_tips.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/menus/system_menu.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/end_sequence.h"
#include "ui/startup/end_session.h"
#include "ui/startup/frame_metrics.h"
#include "ui/startup/instance_handover.h"
#include "ui/startup/label_widths.h"
#include "ui/startup/owner_windows.h"
#include "ui/startup/program_resources.h"
#include "ui/startup/screen_metrics.h"
#include "ui/startup/shell_services.h"
#include "ui/startup/ui_settings.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/parked_windows_record.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

HDC g_ScreenDc;
HDC g_MemoryDc;
bool g_TaskbarCompanion;

namespace {

// Carries what one step learns to a later one: iconStoreError from StartStores to
// CreateFontsAndBrushes, screen from ReadSettings to the font height limit. It lives only as long
// as the GuiStartup call.
struct StartRun {
    UiOutsideNames names;
    const char* commandLine;
    HINSTANCE instance;
    int32_t iconStoreError;
    ScreenFacts screen;
};

// What GuiStartup replaced, given back by GuiShutdown.
FoundationUpcalls g_UpcallsBeforeStart;
// Set before the first step, so a failed start is still torn down, and cleared by GuiShutdown, so
// a second shutdown does nothing.
bool g_Started;

void ShowOneButtonBox(int textId, int buttonTextId) { ShowErrorBox1(textId, buttonTextId); }
bool QuitRequested() { return g_QuitRequested; }

void OpenHelpContext(int32_t helpContext) { ShowHelpContext(helpContext); }

// Finds out whether the caller has set its own error box: the table is saved, reset once to read
// the defaults, and put back before the comparison.
void InstallFrameworkUpcalls() {
    g_UpcallsBeforeStart = g_Upcalls;
    ResetFoundationUpcalls();
    const FoundationUpcalls defaults = g_Upcalls;
    g_Upcalls = g_UpcallsBeforeStart;
    // A caller that answers messages itself (a test script) keeps doing so.
    if (g_Upcalls.showErrorBox1 == defaults.showErrorBox1) {
        g_Upcalls.showErrorBox1 = ShowOneButtonBox;
        // Questions from tasks get the program's message boxes, those of the
        // main task the error box.
        UseProgramBoxesForQuestions();
    }
    g_Upcalls.isQuitRequested = QuitRequested;
    g_UiUpcalls.showHelpContext = OpenHelpContext;
}

// Nulls the cursor, brush and font handles before anything can fail, so that a shutdown after an
// early failure finds nulls there rather than values of an earlier start.
bool CreateListsAndLocks(StartRun&) {
    InitWindowList();
    InitInputLoop();  // the loop lock free, the click time measured, the loop's wake call installed
    for (HCURSOR& cursor : g_Cursors) cursor = nullptr;
    for (HBRUSH& brush : g_SharedBrushes) brush = nullptr;
    g_WindowFont = g_FixedFont = nullptr;
    g_QuitRequested = false;
    return true;
}

bool StartStores(StartRun& run) {
    // An error here does not stop the start yet; it is kept until CreateFontsAndBrushes, so the
    // settings and the key table are still loaded.
    run.iconStoreError = g_UiUpcalls.startIconStore();
    g_UiUpcalls.disposeFileWindowLock();
    return true;
}

bool ReadSettings(StartRun& run) {
    run.screen = MeasureScreenFacts();
    LoadUiSettings(run.screen);
    return true;
}

bool LoadKeys(StartRun& run) { return LoadKeyTable(run.instance); }

bool CreateFontsAndBrushes(StartRun& run) {
    // Nothing can be shown without the icon store.
    if (run.iconStoreError != 0) return false;
    if (!LoadCursorsAndIcon(run.instance)) return false;
    FontSetting* fonts[] = {&g_UiSettings.windowFont, &g_UiSettings.fixedFont};
    for (FontSetting* font : fonts) font->height = LimitFontHeight(font->height, run.screen);
    CreateUiFontsFrom(g_UiSettings.windowFont, g_UiSettings.fixedFont);
    CreateSharedBrushes();
    // Checks only from kColourScrollTrack up; the marked background to the disabled text are made
    // and checked in CreateColourBrushes.
    for (int32_t index = kColourScrollTrack; index < kSharedBrushCount; ++index)
        if (!g_SharedBrushes[index]) return false;
    return true;
}

bool RegisterClasses(StartRun& run) {
    if (!RegisterWindowClasses(run.names, g_ProgramIcon)) return false;
    // MeasureFrames later replaces the caption button height read here, so this must come first.
    ReadScreenMetrics();
    return true;
}

// Needs the window classes registered, because the main window is created inside the turn. A
// hand-over also returns false, but with its own task error, which GuiStartup leaves as it is.
bool TakeTurn(StartRun& run) {
    switch (TakeStartTurn(run.names, run.commandLine, CreateMainWindow)) {
    case kStartTurnFirstInstance:
        return true;
    case kStartTurnHandedOver:
        SetTaskError(kErrHandedToRunningInstance);
        return false;
    case kStartTurnFailed:
        break;
    }
    return false;
}

bool NoteTaskbarCompanion(StartRun&) {
    HWND taskbar = FindTaskbarWindow();
    // Without the taskbar check a null parent would make FindWindowExA search the desktop's
    // children instead.
    g_TaskbarCompanion = taskbar && FindWindowExA(taskbar, nullptr, "QRV7_TrayControl", nullptr);
    return true;
}

// Other programs' windows that an earlier run hid on another desktop and
// never showed again (it ended abnormally) come back.
bool ShowWindowsAnEarlierRunHid(StartRun&) {
    ShowWindowsLeftParked();
    return true;
}

bool PrepareSystemMenu(StartRun&) {
    PrepareMainSystemMenu(g_MainWindow, g_TaskbarCompanion ? 1 : 0);
    return true;
}

bool ShowMainWindow(StartRun&) {
    UpdateOwnerWindows();
    ShowWindow(g_MainWindow, SW_SHOWNA);  // it stays far off the screen
    return true;
}

bool CreateScreenContextAndToolTips(StartRun&) {
    g_ScreenDc = GetDC(g_MainWindow);
    if (!g_ScreenDc) return false;
    return CreateSharedToolTip(g_MainWindow) != nullptr;
}

bool CreateColourBrushes(StartRun&) {
    bool complete = true;
    // The call stands before && complete, so the remaining brushes are still created after one
    // fails.
    for (int32_t index = kColourMarkedBackground; index <= kColourDisabledText; ++index)
        complete = RecreateColorBrush(index) && complete;
    return complete;
}

bool MeasureFonts(StartRun&) {
    // The window font stays selected in g_ScreenDc after this step, so shutdown must release the
    // context before it frees the fonts.
    SelectObject(g_ScreenDc, g_WindowFont);
    MeasureFontMetrics(g_ScreenDc);
    return FontMetricsUsable() && ScreenMetricsUsable();
}

bool MeasureFrames(StartRun&) {
    MeasureFrameMetrics();
    return true;
}

bool StartShellAndHotkeys(StartRun&) {
    if (!StartOleAndAllocator()) return false;
    g_UiUpcalls.registerProgramHotkeys();
    return true;
}

bool ReadFolders(StartRun&) {
    ReadSpecialFolders();
    return true;
}

bool LoadBitmapsAndCursors(StartRun& run) {
    if (!LoadBitmapStrip(run.instance, g_ScreenDc)) return false;
    g_MemoryDc = CreateCompatibleDC(g_ScreenDc);
    if (!g_MemoryDc) return false;
    // Cells draw through the one memory context instead of making their own.
    SetBitmapCellDrawingDc(g_MemoryDc);
    g_UiUpcalls.loadDragCursors();
    return true;
}

bool MeasureLabels(StartRun&) {
    MeasureLabelWidths(g_ScreenDc);
    return true;
}

typedef bool (*StartStep)(StartRun& run);
// In this order: each step may rely on all before it.
const StartStep kStartSteps[] = {
    CreateListsAndLocks, StartStores,   ReadSettings,      LoadKeys,
    CreateFontsAndBrushes, RegisterClasses, TakeTurn,      ShowWindowsAnEarlierRunHid, NoteTaskbarCompanion,
    PrepareSystemMenu,   ShowMainWindow,      CreateScreenContextAndToolTips, CreateColourBrushes, MeasureFonts,
    MeasureFrames,       StartShellAndHotkeys, ReadFolders, LoadBitmapsAndCursors,
    MeasureLabels,
};

// Runs also after a failure: the end-session thread and the taskbar drop
// target only when everything before succeeded.
void FinishStart(StartRun& run) {
    g_UserInterfaceEnding = false;
    // An error left by a step, the hand-over included, ends the start here without clipboard
    // formats, end-session thread or drop target.
    if (TakeTaskError(0) != 0) return;
    RegisterClipboardFormats();
    if (!StartEndSessionThread(run.names) || !g_UiUpcalls.startTaskbarDropTarget()) {
        SetTaskError(kErrSystemResource);
        return;
    }
    g_UiUpcalls.registerTaskbarDropTarget();
}

void CloseMainWindow() {
    if (!g_MainWindow) return;
    // Needs the window handle, so it precedes DestroyWindow.
    if (g_ScreenDc) ReleaseDC(g_MainWindow, g_ScreenDc);
    g_ScreenDc = nullptr;
    // The system menu's owner-drawn items carry records the reset would lose.
    g_UiUpcalls.freeMenuItemData(GetSystemMenu(g_MainWindow, FALSE));
    GetSystemMenu(g_MainWindow, TRUE);
    DestroyWindow(g_MainWindow);
    g_MainWindow = nullptr;
}

}  // namespace

int32_t GuiStartup(const UiOutsideNames& names, const char* commandLine) {
    SetTaskError(0);
    InstallFrameworkUpcalls();
    g_Started = true;
    StartRun run = {names, commandLine, GetModuleHandleA(nullptr), 0, {0, 0}};
    for (StartStep step : kStartSteps) {
        if (step(run)) continue;
        // Whatever a failing service said, start-up reports one code for it.
        if (TakeTaskError(0) != kErrHandedToRunningInstance) SetTaskError(kErrSystemResource);
        break;
    }
    FinishStart(run);
    return TakeTaskError(0);
}

void GuiShutdown(bool endSessionWaitsForFinish) {
    if (!g_Started) return;
    g_Started = false;
    g_UiUpcalls.closeTaskbarItems();
    FreeSpecialFolders();
    g_UiUpcalls.stopTaskbarDropTarget();
    g_UiUpcalls.revokeTaskbarDropTarget();
    if (!endSessionWaitsForFinish) StopEndSessionThread();
    // Hotkeys are registered right after OLE has started, so a start that stopped before that has
    // none to give back.
    if (g_OleStarted) g_UiUpcalls.unregisterProgramHotkeys();
    StopOleAndAllocator();
    g_UiUpcalls.stopIconStore();
    SetTaskError(0);
    FreeBitmapStrip();
    // The cells must let go of the context before it is deleted.
    SetBitmapCellDrawingDc(nullptr);
    if (g_MemoryDc) DeleteDC(g_MemoryDc);
    g_MemoryDc = nullptr;
    CloseMainWindow();
    DestroySharedToolTip();
    DestroyOwnerWindows();
    FreeUiFonts();
    FreeSharedBrushes();
    FreeProgramResources();
    // A class can be unregistered only when none of its windows is left, so this follows the
    // destruction of the main and owner windows.
    UnregisterWindowClasses();
    // Must read the settings before the next call frees them.
    StoreUiSettings();
    FreeUiSettings();
    FreeWindowList();
    g_UiUpcalls.releaseShellServices();
    g_Upcalls = g_UpcallsBeforeStart;
}
