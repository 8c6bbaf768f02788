#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Pieces the editor's small dialogs share: their margins and rows, labels
// drawn into the window, the OK and Cancel row, and the tab-width slider
// (a 16-step horizontal bar with the value beside it as two characters).

class WindowBase;

constexpr int32_t kDialogMargin = 8;
constexpr int32_t kMinTabWidth = 1;
constexpr int32_t kMaxTabWidth = 16;

int32_t DialogRowHeight();
int32_t DialogButtonHeight();
int32_t DialogButtonWidth();

// Where a dialog of the client size stands centred over its owner's frame
// (kCentredPosition without an owner: the framework's default place).
int32_t CentredLeftOver(WindowBase* owner, int32_t width);
int32_t CentredTopOver(WindowBase* owner, int32_t height);

// A label in the window's font, vertically centred on a control row at y.
void DrawRowLabel(WindowBase* window, int32_t x, int32_t y, const RcString& text);

// OK (text 1) and Cancel (text 2) at the left and right end of a row of the
// given width; no Cancel when cancelId is negative, OK then in the middle.
void AddOkCancelRow(WindowBase* window, int32_t y, int32_t width, int32_t okId, int32_t cancelId);

// The slider: value at x, the bar right of it up to x + width - 1. The bar's
// position is value - 1.
struct TabWidthSlider {
    int32_t x, y, width;
    int32_t barId;
};
void AddTabWidthSlider(WindowBase* window, const TabWidthSlider& slider, int32_t value, int32_t helpContext);
// After a scroll event of the bar: the value its position stands for,
// shown beside it.
int32_t TabWidthFromBar(WindowBase* window, const TabWidthSlider& slider, int32_t position);
