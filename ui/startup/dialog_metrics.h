#pragma once
#include <cstdint>
// The sizes the standard dialogs start from, computed once after the fonts
// and the label widths are measured: the list box's least width and the
// confirm box's least width and the height below its question.

extern int32_t g_MinListWidth;
extern int32_t g_ConfirmBoxMinWidth;
extern int32_t g_ConfirmBoxExtraHeight;

void ComputeDialogMetrics();

// The room a drive bar takes from the list area of the pane it stands in:
// its row of tabs above, and the raised page frame it draws around the
// list. Follows the window font.
struct DriveBarInsets {
    int32_t left, top, bottom;
};
// Where a drive bar's strip stands in its pane.
constexpr int32_t kDriveBarX = 2;
constexpr int32_t kDriveBarY = 2;
// The page frame ends this far inside the pane's right and bottom edges.
constexpr int32_t kDriveBarPageEdge = 3;
DriveBarInsets GetDriveBarInsets();
