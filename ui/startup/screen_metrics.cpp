/*
 * Reads the system's frame, caption, scroll bar and screen sizes into g_ScreenMetrics and checks
 * them. ReadScreenMetrics must run before ScreenMetricsUsable, which otherwise finds only zeros.
 */
#include "ui/startup/screen_metrics.h"

#include <windows.h>

ScreenMetrics g_ScreenMetrics;

void ReadScreenMetrics() {
    ScreenMetrics& metrics = g_ScreenMetrics;
    metrics.frameWidth = GetSystemMetrics(SM_CXFRAME);
    metrics.frameHeight = GetSystemMetrics(SM_CYFRAME);
    metrics.dialogFrameWidth = GetSystemMetrics(SM_CXDLGFRAME);
    metrics.dialogFrameHeight = GetSystemMetrics(SM_CYDLGFRAME);
    metrics.captionButtonWidth = GetSystemMetrics(SM_CXSIZE);
    metrics.captionButtonHeight = GetSystemMetrics(SM_CYSIZE);
    metrics.verticalScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    metrics.verticalScrollArrowHeight = GetSystemMetrics(SM_CYVSCROLL);
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    metrics.screenRight = width - 1;
    metrics.screenBottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    // Multiplied before dividing to keep the precision: a width of 1920 gives 768 here, 1280 below
    // and a screenRight of 1919.
    metrics.twoFifthsWidth = width * 2 / 5;
    metrics.twoThirdsWidth = width * 2 / 3;
}

// GetSystemMetrics returns 0 on failure, so a size that is not positive counts as missing.
bool ScreenMetricsUsable() {
    const ScreenMetrics& metrics = g_ScreenMetrics;
    return metrics.frameWidth > 0 && metrics.frameHeight > 0 && metrics.dialogFrameWidth > 0 &&
           metrics.dialogFrameHeight > 0 && metrics.captionButtonWidth > 0 && metrics.captionButtonHeight > 0 &&
           metrics.verticalScrollWidth > 0 && metrics.verticalScrollArrowHeight > 0;
}
