#pragma once
#include <cstdint>
// The sizes the standard dialogs start from, computed once after the fonts
// and the label widths are measured: the list box's least width and the
// confirm box's least width and the height below its question.

extern int32_t g_MinListWidth;
extern int32_t g_ConfirmBoxMinWidth;
extern int32_t g_ConfirmBoxExtraHeight;

void ComputeDialogMetrics();
