/*
 * Changes one configured colour and the custom colours in g_UiSettings by way of a CHOOSECOLORA
 * record. The record travels as an untyped job to the dialog's thread, where
 * ChooseColourWithParent fills in the owner and calls g_ChooseColor. Record and custom colours
 * live on the caller's stack, so the call must not return before the dialog has ended.
 */
#include "menus/settings/drive_lists/colour_chooser.h"

#include "ui/boxes/system_dialog_thread.h"
#include "ui/startup/colour_brushes.h"
#include "ui/startup/ui_settings.h"
#include "ui/startup/window_services.h"

namespace {

constexpr DWORD kColourDialogFlags = CC_FULLOPEN | CC_RGBINIT;

BOOL CallChooseColor(CHOOSECOLORA* choice) { return ChooseColorA(choice); }

ChooseColorFunction g_ChooseColor = CallChooseColor;

BOOL ChooseColourWithParent(HWND parent, void* job) {
    CHOOSECOLORA& choice = *static_cast<CHOOSECOLORA*>(job);
    choice.hwndOwner = parent;
    return g_ChooseColor(&choice);
}

// Red is the low byte: red 255, green 128, blue 0 becomes 0x000080FF.
COLORREF ToColorRef(const RgbColour& colour) { return RGB(colour.red, colour.green, colour.blue); }

RgbColour FromColorRef(COLORREF colour) {
    return RgbColour{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

}  // namespace

int ChooseConfiguredColour(WindowBase* owner, int32_t index) {
    if (index < 0 || index >= kChoosableColours) return 0;
    CHOOSECOLORA choice = {};
    COLORREF custom[kCustomColourCount];
    for (int32_t i = 0; i < kCustomColourCount; ++i)
        custom[i] = ToColorRef(g_UiSettings.colours[kFirstCustomColour + i]);
    // The record's own size: a 64-bit system takes no other.
    choice.lStructSize = sizeof(choice);
    choice.rgbResult = ToColorRef(g_UiSettings.colours[index]);
    choice.lpCustColors = custom;
    choice.Flags = kColourDialogFlags;
    // On cancel, custom colours edited in the dialog vanish with the local array and the settings
    // stay as they were.
    if (!RunSystemDialogOnOwnThread(owner, kColorParentTitle, kTextColourDialogActivity, ChooseColourWithParent,
                                    &choice))
        return 0;
    g_UiSettings.colours[index] = FromColorRef(choice.rgbResult);
    for (int32_t i = 0; i < kCustomColourCount; ++i)
        g_UiSettings.colours[kFirstCustomColour + i] = FromColorRef(custom[i]);
    // The brush must be new before the windows redraw with it.
    RecreateColorBrush(index);
    RedrawAllWindows();
    return 1;
}

void SetChooseColorFunctionForTesting(ChooseColorFunction choose) { g_ChooseColor = choose ? choose : CallChooseColor; }
