/*
 * Gives dialogs a common layout: row and button sizes, centring over an owner, labels, an OK and
 * Cancel row, and a slider for the tab width. Sizes are read from the current font and box metrics
 * at each call and not kept. The slider's bar counts from 0 and the width from kMinTabWidth;
 * AddTabWidthSlider converts one way, TabWidthFromBar the other, and both redraw the number beside
 * the bar.
 */
#include "editor/dialogs/dialog_parts.h"

#include <algorithm>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kNumberWidth = 2;
// Both ends count, so a range of 1 to 8 would give 8 steps.
constexpr int32_t kTabWidthSteps = kMaxTabWidth - kMinTabWidth + 1;

int32_t NumberColumnWidth() { return kNumberWidth * g_FontMetrics.widestDigit + kDialogMargin; }

void DrawTabWidth(WindowBase* window, const TabWidthSlider& slider, int32_t value) {
    // The last pixel column before the bar, so clearing the number leaves the bar alone.
    const int32_t right = slider.x + NumberColumnWidth() - 1;
    window->ClearArea(slider.x, slider.y, right, slider.y + DialogRowHeight() - 1, kPaneWindow);
    RcString number;
    number.InitNumber(value, kNumberWidth);
    window->SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    window->SelectFont(kFontWindow, kPaneWindow);
    window->DrawTextOwned(slider.x, slider.y + (DialogRowHeight() - g_FontMetrics.lineHeight) / 2,
                          NewStringCopy(number), kPaneWindow);
    number.Release();
}

}  // namespace

int32_t DialogRowHeight() { return g_FontMetrics.controlHeight; }
int32_t DialogButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t DialogButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }

// Without an owner window the answer is kCentredPosition. Otherwise a frame from 100 to 500 and a
// width of 200 give 200; a dialog wider than its owner starts left of it.
int32_t CentredLeftOver(WindowBase* owner, int32_t width) {
    if (!owner || !owner->GetHandle()) return kCentredPosition;
    RECT frame;
    owner->GetFrameRect(&frame);
    return (frame.left + frame.right - width) / 2;
}

int32_t CentredTopOver(WindowBase* owner, int32_t height) {
    if (!owner || !owner->GetHandle()) return kCentredPosition;
    RECT frame;
    owner->GetFrameRect(&frame);
    return (frame.top + frame.bottom - height) / 2;
}

void DrawRowLabel(WindowBase* window, int32_t x, int32_t y, const RcString& text) {
    window->SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    window->SelectFont(kFontWindow, kPaneWindow);
    window->DrawText(x, y + (DialogRowHeight() - g_FontMetrics.lineHeight) / 2, text, -1, kPaneWindow);
}

// A negative cancelId asks for a single OK button in the middle; otherwise OK stands at the left
// margin and Cancel at the right.
void AddOkCancelRow(WindowBase* window, int32_t y, int32_t width, int32_t okId, int32_t cancelId) {
    const int32_t buttonWidth = DialogButtonWidth();
    const int32_t okX = cancelId < 0 ? (width - buttonWidth) / 2 : kDialogMargin;
    new PushButton(okX, y, buttonWidth, DialogButtonHeight(), window, okId, GetText(kTextOk), kButtonTakesFocus,
                   window->GetHelpContext());
    if (cancelId < 0) return;
    new PushButton(width - kDialogMargin - buttonWidth, y, buttonWidth, DialogButtonHeight(), window, cancelId,
                   GetText(kTextCancel), kButtonTakesFocus, window->GetHelpContext());
}

void AddTabWidthSlider(WindowBase* window, const TabWidthSlider& slider, int32_t value, int32_t helpContext) {
    const int32_t barX = slider.x + NumberColumnWidth();
    const int32_t barHeight = HorizontalBarHeight();
    // The bar is centred in the row's height; one taller than the row starts at the row's top.
    const ScrollBarSetup bar = {barX,
                                slider.y + std::max(0, (DialogRowHeight() - barHeight) / 2),
                                slider.x + slider.width - barX,
                                barHeight,
                                window,
                                slider.barId,
                                kTabWidthSteps,
                                1,
                                1,
                                1,
                                kScrollBarArrows | kScrollBarTakesFocus,
                                helpContext};
    new ScrollBar(bar);
    // A value out of range shows as the nearest limit, and the bar and the number get the same
    // clamped value.
    const int32_t clamped = std::clamp(value, kMinTabWidth, kMaxTabWidth);
    window->SetScrollPositionById(slider.barId, clamped - kMinTabWidth, 0);
    DrawTabWidth(window, slider, clamped);
}

// Also redraws the number, so it fits as the answer to a bar movement. Position 0 gives
// kMinTabWidth, and positions past the end give kMaxTabWidth.
int32_t TabWidthFromBar(WindowBase* window, const TabWidthSlider& slider, int32_t position) {
    const int32_t value = std::clamp(position + kMinTabWidth, kMinTabWidth, kMaxTabWidth);
    DrawTabWidth(window, slider, value);
    return value;
}
