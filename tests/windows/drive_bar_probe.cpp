// A program with one window that holds a drive bar, for the check that
// drives it with real X input: it logs the bar's tabs (client rectangles
// and letters, '.' for the overflow tab) at every layout and each path the
// bar sends the window to, and ends when the quit file appears.
//
//   drive_bar_probe LOG QUITFILE DRIVES
//       DRIVES: the letters of the drives counted as present, e.g. CDW
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/input/input_loop.h"
#include "ui/startup/gui_startup.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "windows/holder/directory_holder.h"
#include "windows/holder/drive_bar.h"
#include "windows/holder/drive_bar_services.h"

namespace {

const UiOutsideNames kNames = {"VEL_MAIN_drive_bar_probe", "Velmora drive bar probe",
                               "Velmora drive bar probe start", "VEL_ENDSESSION_drive_bar_probe"};
constexpr int kBarDrivesWord = 7;
constexpr int kDriveBarOptionsWord = 8;
constexpr int32_t kHideDriveBars = 0x40;
// Bits 0 to 25 stand for drives A to Z, so the full mask is 0x3FFFFFF.
constexpr uint32_t kAllDrives = (uint32_t(1) << 26) - 1;

// Opened by main before the first LogLine, which writes to it without a check.
FILE* g_Log;
uint32_t g_PresentDrives;

// The attribute has the compiler check the arguments from the second on against the format in the
// first.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(g_Log, format, arguments);
    va_end(arguments);
    fputc('\n', g_Log);
    // Flushed line by line so that a process watching the log sees a line while the probe still
    // runs.
    fflush(g_Log);
}

uint32_t PresentDrives() { return g_PresentDrives; }

class ProbeWindow : public WindowBase, public PathNavigator {
public:
    // The holder gets this object twice, as its window and as the navigator it sends paths to.
    // Layout needs holder_, which is constructed before the body runs.
    explicit ProbeWindow(const RcString& title)
        : WindowBase(120, 120, 360, 160, &title, kStyleResizable, kIconMainWindow, kNoHelpContext, -1),
          holder_(this, this) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    void Layout(int32_t width, int32_t) override {
        holder_.CreateDriveBar(width, 2);
        POINT origin = {0, 0};
        // Without a window handle the origin is logged as 0 0.
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        LogLine("layout %d %ld %ld", width, origin.x, origin.y);
        DriveBar* bar = holder_.driveBar;
        // A hidden bar leaves just the layout line in the log.
        if (!bar) return;
        for (int32_t tab = 0; tab < bar->GetTabCount(); ++tab) {
            const Control* button = FindControlById(bar->TabButtonId(tab));
            const char letter = button && button->GetAccelerator() ? button->GetAccelerator() : '.';
            // The right edge is inclusive: a tab at 10 that is 30 wide is logged as 10 to 39.
            LogLine("tab %d %d %d %d %d %c", tab, bar->TabLeft(tab), bar->GetTop(),
                    bar->TabLeft(tab) + bar->TabWidth(tab) - 1, bar->GetBottom(), letter);
        }
    }
    int OnEvent(const ControlEvent& event) override {
        // The window must come from new, and nothing may touch its members after this. Its removal
        // from the window list ends main's loop.
        if (event.id == kEventCloseRequest) delete this;
        return 0;
    }
    void GoToPath(const RcString& path) override { LogLine("goto %s", path.CStr()); }

private:
    DirectoryHolder holder_;
};

// A directory of that name counts as well.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: drive_bar_probe LOG QUITFILE DRIVES\n");
        return 2;
    }
    g_Log = fopen(argv[1], "w");
    if (!g_Log) {
        fprintf(stderr, "drive_bar_probe: cannot write %s\n", argv[1]);
        return 1;
    }
    // CDW sets bits 2, 3 and 22, giving 0x40000C. Characters other than capital letters are
    // skipped, and a repeated letter changes nothing.
    for (const char* letter = argv[3]; *letter; ++letter)
        if (*letter >= 'A' && *letter <= 'Z') g_PresentDrives |= uint32_t(1) << (*letter - 'A');
    // The end of main takes these down in reverse: GUI, config store, task system.
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    CreateConfigStore();
    g_StartWithoutConfig = 1;
    const int32_t started = GuiStartup(kNames, GetCommandLineA());
    if (started != 0) {
        fprintf(stderr, "drive_bar_probe: start-up ended with task error %d\n", started);
        GuiShutdown();
        return 1;
    }
    g_ProgramShown = true;
    // The settings and the drive hook must be in place before the window is made, since its
    // constructor already lays out the bar.
    g_NumericSettings[kBarDrivesWord] = int32_t(kAllDrives);
    g_NumericSettings[kDriveBarOptionsWord] &= ~kHideDriveBars;
    g_DriveBarServices.getDriveMask = PresentDrives;
    AutoString title(RcString{});
    title->InitCStr("Velwin drive bar probe");
    new ProbeWindow(title);
    // Written after the constructor's layout lines, so a reader that waits for it already has the
    // first tab positions.
    LogLine("ready");
    while (g_WindowList.next != &g_WindowList && !FileExists(argv[2])) MainInputLoopTurn();
    LogLine("quit");
    while (g_WindowList.next != &g_WindowList) delete g_WindowList.next->window;
    GuiShutdown();
    FreeConfigStore();
    StopTaskSystem();
    fclose(g_Log);
    return 0;
}
