#include "ui/startup/dialog_metrics.h"

#include <windows.h>

#include <algorithm>

#include "ui/boxes/box_layout.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/screen_metrics.h"

int32_t g_MinListWidth;
int32_t g_ConfirmBoxMinWidth;
int32_t g_ConfirmBoxExtraHeight;

void ComputeDialogMetrics() {
    const int32_t barWidth = g_ScreenMetrics.verticalScrollWidth;
    const int32_t arrowWidth = GetSystemMetrics(SM_CXHSCROLL);
    g_MinListWidth = std::max(barWidth + 4 * arrowWidth + 4, g_FontMetrics.widestChar + barWidth + 6);
    // The boxes lay themselves out from the same formulas.
    const BoxMetrics box = CurrentBoxMetrics();
    g_ConfirmBoxMinWidth = box.confirmMinWidth;
    g_ConfirmBoxExtraHeight = box.confirmExtraHeight;
}

DriveBarInsets GetDriveBarInsets() {
    // The list keeps a pixel clear of the frame's two-pixel edges on each
    // side, and starts below the page's top edge.
    return DriveBarInsets{kDriveBarPageEdge, TabPageTop(kDriveBarY), kDriveBarPageEdge};
}
