#include "tools/uidemo/demo_boxes.h"

#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/control.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"

namespace {

DemoLogFunction g_BoxLog;
constexpr int kDemoBoxes = 2;

// A stand-in button: a bevel with its label that gives its id on a click.
class DemoBoxButton : public Control {
public:
    DemoBoxButton(WindowBase* box, const BoxButtonPlace& place, const RcString& label)
        : Control(place.x, place.y, place.x + place.width - 1, place.y + place.height - 1, place.id, box, false, false,
                  kNoHelpContext) {
        box->DrawBevel(place.x, place.y, place.x + place.width - 1, place.y + place.height - 1, 0, kPaneWindow);
        box->DrawText(place.x + 6, place.y + 4, label, -1, kPaneWindow);
        POINT origin = {0, 0};
        ClientToScreen(box->GetHandle(), &origin);
        g_BoxLog("boxbutton %d %ld %ld %ld %ld", place.id, origin.x + place.x, origin.y + place.y,
                 origin.x + place.x + place.width, origin.y + place.y + place.height);
    }
    void HitTest(ControlHit* hit) override {
        hit->part = 0;
        hit->actions = kActionClick;
    }
    void TrackMouse(ControlHit*) override {
        g_BoxLog("boxclick %d", GetId());
        ReleaseInputLoop();
        GetOwner()->DispatchEvent(ControlEvent{0, 0, GetId(), 0});
    }
    void OnKey(int32_t) override { ReleaseInputLoop(); }
};

void MakeDemoButton(WindowBase* box, const BoxButtonPlace& place, const RcString& label, uint32_t) {
    new DemoBoxButton(box, place, label);
}

void BoxDemoTask(void*) {
    static int32_t centreX = kBoxDefaultCentre, centreY = kBoxDefaultCentre;
    for (int n = 1; n <= kDemoBoxes; ++n) {
        AutoString text(RcString{}), yes(RcString{}), no(RcString{});
        text->InitCStr("The demo asks.\n\nDrag this box, then answer.");
        yes->InitCStr("\bYes");
        no->InitCStr("\bNo");
        g_BoxLog("asking %d", n);
        const BoxPlace place = {nullptr, &centreX, &centreY, false, kNoHelpContext};
        const int32_t answer = ShowMessage2(text, yes, no, place);
        g_BoxLog("answer %d %d %d %d", n, answer, centreX, centreY);
    }
    g_BoxLog("boxes done");
}

}  // namespace

void OpenBoxDemo(DemoLogFunction log) {
    g_BoxLog = log;
    g_BoxControlMakers.pushButton = MakeDemoButton;
    CreateTask(BoxDemoTask, nullptr, kTaskOrdinary);
}
