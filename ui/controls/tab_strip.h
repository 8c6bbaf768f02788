#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
// A row of tabs above a raised page frame, one of them selected. The page's
// contents are the window's: selecting another tab lays the window out
// again, and its layout builds the selected page and a new strip with that
// index. Each tab has an invisible push button carrying its accelerator
// letter, so Alt+letter or the plain letter selects it. A window has at
// most one strip, which sees Alt+Left, Alt+Right, Ctrl+Tab and
// Shift+Ctrl+Tab before its focus control.

class PushButton;

// The tab names, one per line, '\b' before a tab's accelerator letter.
// The strip's width for window layouts: 6 + the sum of the tab widths.
int32_t TabWidthTotal(const RcString& names);

// The top edge of the page frame below a strip placed at y.
int32_t TabPageTop(int32_t y);

// The tab under an x offset from the strip's left edge, from the tab widths
// as they are drawn: the selected tab reaches 2 pixels over each neighbour.
// The last tab when the offset lies beyond every tab.
int32_t TabIndexAt(const int32_t* widths, int32_t count, int32_t selected, int32_t offset);

class TabStrip : public Control {
public:
    // The strip's top left corner and the page's right and bottom edges;
    // a help context other than kNoHelpContext becomes the window's.
    TabStrip(int32_t x, int32_t y, int32_t pageRight, int32_t pageBottom, WindowBase* owner, int32_t id,
             const RcString& names, int32_t selected, int32_t helpContext, uint32_t tabButtonFlags);
    ~TabStrip() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    // The strip is a stop of Tab: focused, it shows a focus frame around
    // the selected tab's label and turns the pages with Left and Right.
    void OnGotFocus() override;
    void OnLostFocus() override;
    // Nothing for the selected tab or an index out of range; otherwise lays
    // the window out again, which deletes this strip: the caller touches it
    // no more.
    virtual void Select(int32_t index);

    int32_t TabAt(int32_t offset) const;
    int32_t GetSelected() const { return selected_; }
    int32_t GetTabCount() const { return count_; }
    // The tab button's control id of a tab.
    int32_t TabButtonId(int32_t index) const;
    // The left edge of a tab as drawn unselected, in window coordinates.
    int32_t TabLeft(int32_t index) const;
    int32_t TabWidth(int32_t index) const { return widths_[index]; }

private:
    void DrawPageFrame(int32_t pageRight, int32_t pageBottom);
    void DrawPageTopEdge(int32_t pageRight);
    void DrawTab(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t index);
    void DrawTabEdges(int32_t left, int32_t top, int32_t right, int32_t bottom, bool leftEdge, bool rightEdge);
    void DrawTabLabel(int32_t left, int32_t top, int32_t right, int32_t index);
    void Line(int32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ShowFocus(bool show);

    RcString names_;
    int32_t shift_;
    int32_t selected_;
    uint32_t tabButtonFlags_;
    int32_t count_;
    int32_t* widths_;
    int32_t stripX_;
    int32_t pageTop_;
    // Around the selected tab's label, in window coordinates.
    struct { int32_t left, top, right, bottom; } focusFrame_;
};
