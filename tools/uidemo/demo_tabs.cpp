/*
 * Shows a tab strip over a page with a single button whose label follows the selected tab. Each
 * layout creates the strip and the button and logs their rectangles. The selection survives a new
 * layout because BeforeLayout copies it from the present strip into selected_, from which Layout
 * sets up the new strip and picks the label. The log callback has to be stored before the window
 * is constructed, as the constructor runs the first layout.
 */
#include "tools/uidemo/demo_tabs.h"
#include "tools/uidemo/demo_colours.h"

#include <windows.h>

#include "foundation/text/rc_string.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_base.h"

namespace {

DemoLogFunction g_Log;

constexpr int32_t kStripId = 7;
constexpr int32_t kPageButtonId = 20;
constexpr int32_t kStripX = 10, kStripY = 10;
constexpr int32_t kMargin = 10;
// One tab per line, in the order of kPageLabels. The mark stands before the first letter, except
// in Fonts, where it stands before the o.
const char* const kTabNames = "\bGeneral\n\bView\nF\bonts\n\bPaths";
// Indexed by the selected tab, so a new tab needs a label at the same position.
const char* const kPageLabels[] = {"General page", "View page", "Fonts page", "Paths page"};

class TabDemoWindow : public WindowBase {
public:
    explicit TabDemoWindow(const RcString& title)
        : WindowBase(420, 120, 360, 200, &title, 0, kIconMainWindow, kNoHelpContext, -1), selected_(0) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    void BeforeLayout() override {
        // Without a strip, as before the first layout, selected_ keeps its value, which starts at
        // 0 for General.
        if (GetTabStrip()) selected_ = GetTabStrip()->GetSelected();
    }

    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        g_Log("tabwindow %d %d %d %ld %ld", GetId(), width, height, origin.x, origin.y);
        // The last number is the page's top: a line height of 13 gives 10 + 13 + 8 = 31.
        g_Log("tabcolours face %06lx light %06lx dark %06lx pagetop %d", RgbOf(kColourButtonFace),
              RgbOf(kColour3dLight), RgbOf(kColour3dDarkShadow), kStripY + g_FontMetrics.lineHeight + 8);
        AutoString names(RcString{});
        names->InitCStr(kTabNames);
        auto* strip = new TabStrip(kStripX, kStripY, width - kMargin, height - kMargin, this, kStripId, names,
                                   selected_, kNoHelpContext, 0);
        for (int32_t i = 0; i < strip->GetTabCount(); ++i) {
            // The lookup may find no button; the log then shows a dash, as it does for a tab
            // without a letter.
            const Control* button = FindControlById(strip->TabButtonId(i));
            // The right edge is inclusive: a tab at 10 with a width of 60 is logged as 10 to 69.
            g_Log("tab %d %d %d %d %d %c", i, strip->TabLeft(i), strip->GetTop(), strip->TabLeft(i) + strip->TabWidth(i) - 1,
                  strip->GetBottom(), button && button->GetAccelerator() ? button->GetAccelerator() : '-');
        }
        // The page: a button that takes the focus, so plain letters reach
        // the accelerator lookup through it.
        AutoString label(RcString{});
        label->InitCStr(kPageLabels[selected_]);
        auto* page = new PushButton(kStripX + 20, kStripY + g_FontMetrics.lineHeight + 30, 120, 26, this,
                                    kPageButtonId, label, kButtonTakesFocus, kNoHelpContext);
        g_Log("democontrol %d %d %d %d %d %d", GetId(), kPageButtonId, page->GetLeft(), page->GetTop(),
              page->GetRight(), page->GetBottom());
        g_Log("selected %d %d", GetId(), selected_);
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) {
            // The object is gone after this, so the handler returns before it reads any member.
            delete this;
            return 0;
        }
        if (event.id >= 0) g_Log("tab-event %d %d %#x", GetId(), event.id, event.code);
        return 0;
    }

private:
    int32_t selected_;
};

}  // namespace

WindowSerialId OpenTabDemo(DemoLogFunction log) {
    g_Log = log;
    AutoString title(RcString{});
    title->InitCStr("Velwin demo tabs");
    return (new TabDemoWindow(title))->GetId();
}
