#include "ui/startup/label_widths.h"

int32_t g_LabelWidths[kLabelWidthCount];

void MeasureLabelWidths(HDC) {}
