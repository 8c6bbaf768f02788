// velwin_rec's way to the command palette: a hidden window of its own that
// opens the palette (ShowCommandPalette, as a task) for each message it
// gets, and recording palette neighbours. Nothing in Velwin opens the
// palette yet; the host checks post the message with app_window_probe.
#include "tests/app/palette_rec.h"

#include <windows.h>

#include <string>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/palette/command_palette.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

PaletteRecordLine g_Record;
PaletteNeighbours g_Defaults;

constexpr int kTextPaletteTitle = 1571;

// The windows with the palette's title: a second palette would show here.
int32_t CountPalettes() {
    int32_t count = 0;
    EnterNoSwitch();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        if (link->window && link->window->GetTitle().Equals(GetText(kTextPaletteTitle))) ++count;
    LeaveNoSwitch();
    return count;
}

void ShowPaletteTask(void*) {
    ShowCommandPalette(nullptr);
    g_Record("palette-shown", std::to_string(CountPalettes()).c_str());
}

LRESULT CALLBACK PaletteRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kPaletteRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    CreateTask(ShowPaletteTask, nullptr, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

// Only the way to the property editor is the palette's: its dialogs have
// checks of their own, and one left open here would hold the rows.
int32_t RecordProperties(WindowBase*, Command& command) {
    g_Record("palette-properties", std::to_string(command.kind).c_str());
    return kPropertiesUnchanged;
}

void RecordCopy(Command* command) {
    g_Record("palette-copy", std::to_string(command->kind).c_str());
    g_Defaults.copyToMenuClipboard(command);
}

void RecordMessage(const RcString& text) {
    g_Record("palette-message", text.CStr());
    g_Defaults.showMessage(text);
}

int32_t RecordPopup(const RcString& lines) {
    std::string shown;
    for (const char* c = lines.CStr(); *c; ++c) shown += *c == '\n' ? '/' : *c == '\x07' ? '~' : *c == '\b' ? '_' : *c;
    g_Record("palette-popup", shown.c_str());
    const int32_t chosen = g_Defaults.trackPopup(lines);
    g_Record("palette-chosen", std::to_string(chosen).c_str());
    return chosen;
}

}  // namespace

void InstallPaletteRecording(PaletteRecordLine record) {
    g_Record = record;
    g_Defaults = g_PaletteNeighbours;
    g_PaletteNeighbours.editProperties = RecordProperties;
    g_PaletteNeighbours.copyToMenuClipboard = RecordCopy;
    g_PaletteNeighbours.showMessage = RecordMessage;
    g_PaletteNeighbours.trackPopup = RecordPopup;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PaletteRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kPaletteRequestClass;
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kPaletteRequestClass, kPaletteRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        record("probe-failure", "no palette request window");
}
