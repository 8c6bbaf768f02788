#include "menus/settings/drive_lists/colour_chooser.h"

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/info_window.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/ui_settings.h"
#include "ui/startup/window_services.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kOffScreen = 16000;
constexpr int32_t kColorParentSize = 200;
constexpr DWORD kColorParentStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr DWORD kColourDialogFlags = CC_FULLOPEN | CC_RGBINIT;

BOOL CallChooseColor(CHOOSECOLORA* choice) { return ChooseColorA(choice); }

ChooseColorFunction g_ChooseColor = CallChooseColor;

struct ColourJob {
    CHOOSECOLORA choice;
    COLORREF custom[kCustomColourCount];
    BOOL chosen;
};

// On its own thread: the dialog needs an owner of that thread, kept off the
// screen, so that it stays in front and the program's windows stay usable.
void ChooseColourThreadProc(void* argument) {
    ColourJob& job = *static_cast<ColourJob*>(argument);
    HWND parent = CreateWindowExA(0, PopupWindowClassName(), kColorParentTitle, kColorParentStyle, kOffScreen,
                                  kOffScreen, kColorParentSize, kColorParentSize, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (parent) SetForegroundWindow(parent);
    job.choice.hwndOwner = parent;
    job.chosen = g_ChooseColor(&job.choice);
    if (parent) DestroyWindow(parent);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
}

COLORREF ToColorRef(const RgbColour& colour) { return RGB(colour.red, colour.green, colour.blue); }

RgbColour FromColorRef(COLORREF colour) {
    return RgbColour{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

}  // namespace

int ChooseConfiguredColour(WindowBase* owner, int32_t index) {
    if (index < 0 || index >= kChoosableColours) return 0;
    ColourJob job = {};
    for (int32_t i = 0; i < kCustomColourCount; ++i)
        job.custom[i] = ToColorRef(g_UiSettings.colours[kFirstCustomColour + i]);
    // The record's own size: a 64-bit system takes no other.
    job.choice.lStructSize = sizeof(job.choice);
    job.choice.rgbResult = ToColorRef(g_UiSettings.colours[index]);
    job.choice.lpCustColors = job.custom;
    job.choice.Flags = kColourDialogFlags;
    AutoString empty(RcString{});
    empty->InitCStr("");
    auto* blocker = new InfoWindow(empty, owner, false);
    const WindowSerialId blockerId = blocker->GetId();
    AddModalActivity(blockerId, &GetText(kTextColourDialogActivity));
    RunOnOwnThread(ChooseColourThreadProc, &job);
    RemoveModalActivity(blockerId, &GetText(kTextColourDialogActivity));
    if (WindowBase* still = LockWindowBySerial(blockerId)) still->Delete(1);
    if (!job.chosen) return 0;
    g_UiSettings.colours[index] = FromColorRef(job.choice.rgbResult);
    for (int32_t i = 0; i < kCustomColourCount; ++i)
        g_UiSettings.colours[kFirstCustomColour + i] = FromColorRef(job.custom[i]);
    RecreateColorBrush(index);
    RedrawAllWindows();
    return 1;
}

void SetChooseColorFunctionForTesting(ChooseColorFunction choose) { g_ChooseColor = choose ? choose : CallChooseColor; }
