#pragma once
#include <windows.h>

#include <cstdint>
// Label-column widths: entry k is the widest text of label group k in the
// window font; dialogs take their label columns from it.

constexpr int32_t kLabelWidthCount = 134;
extern int32_t g_LabelWidths[kLabelWidthCount];

// Measures every group in the window font (selected into dc meanwhile when
// it exists).
void MeasureLabelWidths(HDC dc);
