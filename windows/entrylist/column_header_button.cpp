/*
 * Draws one button of a list header on a pane of the owner window. The constructor settles the
 * label and its client x once and paints the raised face; DrawState repaints from these stored
 * values whenever the state changes. Positions are kept in client coordinates and made relative to
 * the pane just before drawing.
 */
#include "windows/entrylist/column_header_button.h"

#include "foundation/text/text_metrics.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

// Raster mode of a bitmap cell drawn through its mask.
constexpr intptr_t kMaskedCell = -1;

}  // namespace

int32_t HeaderLabelX(int32_t left, int32_t right, int32_t labelWidth, int32_t align) {
    switch (align) {
    case kHeaderLabelLeft: return left + kHeaderLabelLeftInset;
    // The right edge is inclusive, hence the + 1: right 100 and a label of 30 give 69, so the
    // label covers 69 to 98.
    case kHeaderLabelRight: return right - kHeaderLabelRightInset - labelWidth + 1;
    // A label wider than the face gets an x left of it; DrawState moves it back inside the frame.
    default: return left + (right - left + 1 - labelWidth) / 2;
    }
}

ColumnHeaderButton::ColumnHeaderButton(WindowBase* owner, const HeaderButtonSetup& setup)
    : PushButton(setup.left, setup.top, setup.right - setup.left + 1, setup.bottom - setup.top + 1, owner, setup.id,
                 setup.actions, setup.helpContext),
      pane_(setup.pane),
      bitmap_(setup.bitmap),
      label_{nullptr, 0},
      labelX_(setup.left),
      pressed_(false) {
    if (bitmap_ || !setup.label) {
        label_.InitCStr("");
    } else {
        label_.InitCopy(*setup.label);
        labelX_ = HeaderLabelX(setup.left, setup.right, TextWidth(label_), setup.align);
    }
    // Comes last because it reads the pane, bitmap, label and label position set above. Inside a
    // constructor the call runs this class's DrawState, even for a derived object.
    DrawState(kControlDrawnUp, 0);
}

ColumnHeaderButton::~ColumnHeaderButton() { label_.Release(); }

int32_t ColumnHeaderButton::PaneX(int32_t x) const {
    const SubWindow* band = GetOwner()->GetSubWindow(pane_);
    return band ? x - band->x : x;
}

int32_t ColumnHeaderButton::PaneY(int32_t y) const {
    const SubWindow* band = GetOwner()->GetSubWindow(pane_);
    return band ? y - band->y : y;
}

void ColumnHeaderButton::DrawState(int32_t state, int32_t) {
    WindowBase* owner = GetOwner();
    // Without the pane nothing is drawn and pressed_ keeps its old value.
    if (!owner->GetSubWindow(pane_)) return;
    pressed_ = state == kControlDrawnPressed;
    const int32_t left = PaneX(GetLeft()), right = PaneX(GetRight());
    const int32_t top = PaneY(GetTop()), bottom = PaneY(GetBottom());
    owner->RemoveRecordsInside(left, top, right, bottom, pane_);
    owner->SetColors(kNoColour, kColourButtonFace, pane_);
    owner->FillRect(left, top, right, bottom, pane_);
    // Bitmap and label move one pixel right and down while pressed, following the sunken look of
    // the frame.
    const int32_t shift = pressed_ ? 1 : 0;
    if (pressed_) {
        owner->SetColors(kNoColour, kColourButtonShadow, pane_);
        owner->DrawFrameBands(left, top, right, bottom, 1, 1, pane_);
    } else {
        owner->DrawTwoToneFrame(left, top, right, bottom, kColourButtonHighlight, kColour3dDarkShadow, pane_);
        owner->DrawTwoToneFrame(left + 1, top + 1, right - 1, bottom - 1, kColour3dLight, kColourButtonShadow,
                                pane_);
    }
    if (bitmap_) {
        int32_t width = 0, height = 0;
        g_UiUpcalls.getBitmapCellSize(bitmap_, &width, &height);
        const int32_t x = left + (right - left + 1 - width) / 2, y = top + (bottom - top + 1 - height) / 2;
        owner->DrawBitmapCell(x + shift, y + shift, bitmap_, pane_, kMaskedCell);
        return;
    }
    if (label_.IsEmpty()) return;
    // The label never reaches over the frame into the neighbour's face.
    const int32_t room = right - 1 - (PaneX(labelX_) > left + 1 ? PaneX(labelX_) : left + 2);
    // With left 0, right 50 and the label at 3, room is 46: pixels 3 to 48, just inside the
    // two-pixel raised frame.
    if (room <= 0) return;
    AutoString shown(FitTextPrefix(label_, room));
    if (shown->IsEmpty()) return;
    // The same clamp as for room, so that a label starting left of the face begins at its third
    // pixel and loses its tail, not its beginning.
    const int32_t x = PaneX(labelX_) > left + 1 ? PaneX(labelX_) : left + 2;
    const int32_t y = top + (bottom - top + 1 - g_FontMetrics.lineHeight) / 2;
    owner->SetColors(kColourButtonFace, kColourWindowText, pane_);
    owner->SelectFont(kFontWindow, pane_);
    owner->DrawText(x + shift, y + shift, shown, -1, pane_);
}
