// The band above the tree list's rows: one button over its whole width
// that shows the free space of the current node's drive.
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/input/click_interpreter.h"
#include "ui/window/window_base.h"
#include "windows/entrylist/column_header_button.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"

namespace {

constexpr int32_t kCaptionHelpContext = int32_t(0xBC3BEEB5);
// A click shows the root's context menu, a right click the drive popup.
constexpr uint32_t kCaptionActions = kActionClick | (kActionClick << kRightActionShift);
// Settings word 0: no tool tips on the program's controls.
constexpr int32_t kNoToolTipsBit = 0x200000;
// The label keeps this much room inside the band.
constexpr int32_t kCaptionTextRoom = 6;

}  // namespace

RcString TreeListControl::CaptionText(const RcString& freeSpace, int32_t listWidth) {
    RcString text;
    if (freeSpace.IsEmpty()) {
        text.InitCStr("");
        return text;
    }
    text = ConcatStr(GetText(kTextTreeFreeSpaceLabel), freeSpace);
    if (TextWidth(text) > listWidth - kCaptionTextRoom) {
        text.Release();
        text.InitCopy(freeSpace);
    }
    return text;
}

void TreeListControl::RebuildCaptionBand() {
    WindowBase* window = GetOwner();
    window->RemoveControlById(kTreeCaptionId);
    window->RemoveToolTip(uintptr_t(kTreeCaptionId));
    const int32_t pane = GetHeaderPane();
    const SubWindow* band = window->GetSubWindow(pane);
    if (!band) return;
    window->ClearArea(0, 0, band->width - 1, band->height - 1, pane);
    const int32_t width = InnerWidth();
    AutoString label(CaptionText(tree->freeSpaceText, width));
    // One pixel beyond the rows at the left and the top, over the frame.
    const int32_t left = GetLeft() - 1;
    const HeaderButtonSetup setup = {kTreeCaptionId,
                                     kCaptionHelpContext,
                                     kCaptionActions,
                                     left,
                                     left + width + 2,
                                     band->y - 1,
                                     band->y + band->height - 1,
                                     pane,
                                     nullptr,
                                     &label.Get(),
                                     kHeaderLabelLeft};
    new ColumnHeaderButton(window, setup);
    if ((g_NumericSettings[0] & kNoToolTipsBit) == 0)
        window->AddControlToolTip(uintptr_t(kTreeCaptionId), GetText(kTextTreeCaptionTip), kTreeCaptionId, pane);
}
