#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/controls/push_button.h"
// A button of a list's header band: a column's label (or a bitmap) on a
// raised face, pressed while the mouse holds it. It is a control of the
// window (client coordinates) but draws on the band's pane, which lies over
// that part of the window.

struct BitmapCell;

enum HeaderLabelAlign : int32_t {
    kHeaderLabelLeft = 0,
    kHeaderLabelRight = 1,
    kHeaderLabelCentred = 2,
};

struct HeaderButtonSetup {
    int32_t id;
    int32_t helpContext;
    uint32_t actions;      // accepted mouse actions
    int32_t left, right;   // client x range, already clipped to the visible rows
    int32_t top, bottom;   // client y range of the band
    int32_t pane;          // the band's pane
    const BitmapCell* bitmap;  // shown centred instead of a label; or null
    const RcString* label;     // copied; ignored with a bitmap
    int32_t align;         // HeaderLabelAlign
};

// The label's x on the face from left to right (inclusive): left-aligned
// kHeaderLabelLeftInset in, right-aligned kHeaderLabelRightInset before the
// right edge, or centred.
constexpr int32_t kHeaderLabelLeftInset = 3;
constexpr int32_t kHeaderLabelRightInset = 2;
int32_t HeaderLabelX(int32_t left, int32_t right, int32_t labelWidth, int32_t align);

class ColumnHeaderButton : public PushButton {
public:
    ColumnHeaderButton(WindowBase* owner, const HeaderButtonSetup& setup);
    ~ColumnHeaderButton() override;
    ColumnHeaderButton(const ColumnHeaderButton&) = delete;
    ColumnHeaderButton& operator=(const ColumnHeaderButton&) = delete;

    void DrawState(int32_t state, int32_t part) override;

    const RcString& Label() const { return label_; }
    // Client x of the label's left edge.
    int32_t LabelX() const { return labelX_; }
    bool IsPressed() const { return pressed_; }

private:
    // A client x made relative to the band's pane.
    int32_t PaneX(int32_t x) const;
    int32_t PaneY(int32_t y) const;

    int32_t pane_;
    const BitmapCell* bitmap_;
    RcString label_;
    int32_t labelX_;
    bool pressed_;
};
