#include "ui/startup/frame_metrics.h"

FrameMetrics g_FrameMetrics = {27, 46, 18, 6};

void MeasureFrameMetrics() {}
