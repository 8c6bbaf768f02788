/*
 * Shows a window of push buttons, check boxes and a cell area, and logs their places and the
 * events they send. OpenButtonDemo must store the log function before it creates the window,
 * because the constructor already runs Layout, which logs the colours and each control as it is
 * made. From then on the controls report to OnEvent, which writes one line per event until a close
 * request makes the window delete itself.
 */
#include "tools/uidemo/demo_buttons.h"
#include "tools/uidemo/demo_colours.h"

#include <windows.h>

#include "foundation/text/rc_string.h"
#include "ui/controls/cell_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/window/window_base.h"

namespace {

DemoButtonLog g_Log;

// Ids start at 0 because OnEvent ignores negative ones; a control with a negative id would never
// show up in the log.
enum DemoControlId : int32_t {
    kCancelId = 0,
    kApplyId = 1,
    kRepeatId = 2,
    kKeepId = 3,
    kHiddenId = 4,
    kGridId = 5,
};

class ButtonDemoWindow : public WindowBase {
public:
    explicit ButtonDemoWindow(const RcString& title)
        : WindowBase(420, 120, 360, 220, &title, 0, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        // Without a handle the origin is logged as 0 0.
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        g_Log("buttonwindow %d %d %d %ld %ld", GetId(), width, height, origin.x, origin.y);
        g_Log("colours face %06lx window %06lx black %06lx shadow %06lx", RgbOf(kColourButtonFace),
              RgbOf(kColourWindow), RgbOf(kColourBlack), RgbOf(kColourButtonShadow));
        // The three buttons are 90 wide and start 100 apart, which leaves gaps of 10 pixels
        // between them.
        Logged(Button(kApplyId, 10, "\bApply", kButtonTakesFocus | kActionClick));
        Logged(Button(kRepeatId, 110, "\bRepeat", kActionDrag));
        Logged(Button(kCancelId, 210, "Cancel", kActionClick));
        Logged(Box(kKeepId, 60, "\bKeep files", false));
        Logged(Box(kHiddenId, 90, "Show \bhidden", true));
        Logged(new CellArea(10, 130, 120, 60, this, kGridId, 30, 20, kActionClick | kActionDrag, kNoHelpContext));
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) {
            // The object is gone after this, so the function returns at once without touching a
            // member.
            delete this;
            return 0;
        }
        if (event.id < 0) return 0;
        // Only the two check boxes are asked for their state. For other controls the last number
        // is -1, so it cannot be mistaken for an unticked box.
        const bool isBox = event.id == kKeepId || event.id == kHiddenId;
        g_Log("control-event %d %d %#x %d %d %d", GetId(), event.id, event.code, event.value, event.value2,
              isBox ? GetCheckById(event.id) : -1);
        return 0;
    }

private:
    Control* Button(int32_t id, int32_t x, const char* label, uint32_t flags) {
        AutoString text(RcString{});
        text->InitCStr(label);
        return new PushButton(x, 10, 90, 26, this, id, text, flags, kNoHelpContext);
    }
    Control* Box(int32_t id, int32_t y, const char* label, bool checked) {
        AutoString text(RcString{});
        text->InitCStr(label);
        return new CheckBox(CheckBoxSetup{10, y, this, id, checked, &text.Get(), kNoHelpContext});
    }
    // The edges are in the window's client coordinates, with right and bottom inclusive. Adding
    // the origin from the buttonwindow line gives the screen position.
    void Logged(Control* control) {
        g_Log("democontrol %d %d %d %d %d %d", GetId(), control->GetId(), control->GetLeft(), control->GetTop(),
              control->GetRight(), control->GetBottom());
    }
};

}  // namespace

WindowSerialId OpenButtonDemo(DemoButtonLog log) {
    g_Log = log;
    // Done before the window is created, so a failure leaves nothing to undo.
    if (!LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) return kNoWindow;
    AutoString title(RcString{});
    title->InitCStr("Velwin demo buttons");
    // No pointer is kept: the window ends its own life in OnEvent, and callers know it only by its
    // id.
    return (new ButtonDemoWindow(title))->GetId();
}
