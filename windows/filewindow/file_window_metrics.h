#pragma once
#include <cstdint>

#include "windows/columns/column_geometry.h"
#include "windows/description/description_sizes.h"
#include "windows/status/status_labels.h"
// The measures of the file windows taken from the window font: the sizes
// of descriptions, the column metrics of a row and the status lines'.

struct WindowDescription;

// The framework's source for g_FillDescriptionMetrics.
void FillFileWindowDescriptionMetrics(DescriptionMetrics* metrics);
void FillColumnMetrics(const WindowDescription& description, ColumnMetrics* metrics);
StatusLineMetrics MeasureStatusLine();

// The height of one text line of the window font and a row's pitch.
int32_t TextLineHeight();
