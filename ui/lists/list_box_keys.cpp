/*
 * Sorts a key into a type-ahead search, a wheel scroll, a focus change, a cursor or offset move,
 * or an event for others. OnKey tries these in that order, and the first that takes the key ends
 * the work. Each call empties the kept search text and hands the old text to TypeAhead alone, so a
 * key of another kind breaks off a search.
 */
#include "foundation/system/utilities.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_keys.h"
#include "ui/window/window_base.h"

namespace {

const int32_t kMoveKeys[] = {kKeyLeft, kKeyShiftLeft, kKeyRight,    kKeyShiftRight, kKeyUp,
                             kKeyDown, kKeyHome,      kKeyCtrlHome, kKeyCtrlPageUp, kKeyEnd,
                             kKeyCtrlEnd, kKeyCtrlPageDown, kKeyPageUp, kKeyPageDown};

bool IsMoveKey(int32_t key) {
    for (int32_t move : kMoveKeys)
        if (move == key) return true;
    return false;
}

}  // namespace

// Codes above 255 fail each range, so the cursor keys of list_keys.h (321 and up) never start a
// search.
bool ListBox::IsTypeAheadKey(int32_t key) const {
    if (typeAheadMode_ == kTypeAheadOff) return false;
    // Blank, '*', '+', '-', '/' and '\' stay keys of the window.
    return (key >= 33 && key <= 41) || key == ',' || key == '.' || (key >= '0' && key <= '[') ||
           (key >= ']' && key <= 255);
}

void ListBox::MoveByKey(int32_t key) {
    const int32_t last = MaxInt(count_ - 1, 0);
    switch (key) {
    case kKeyLeft:
        SetOffset(offset_ - g_FontMetrics.blankWidth);
        return;
    case kKeyShiftLeft:
        SetOffset(0);
        return;
    case kKeyRight:
        SetOffset(offset_ + g_FontMetrics.blankWidth);
        return;
    case kKeyShiftRight:
        SetOffset(MaxOffset());
        return;
    case kKeyUp:
        MoveCurrentBy(-1);
        return;
    case kKeyDown:
        MoveCurrentBy(1);
        return;
    case kKeyHome:
    case kKeyCtrlHome:
    case kKeyCtrlPageUp:
        SetCurrent(0, false);
        return;
    case kKeyEnd:
    case kKeyCtrlEnd:
    case kKeyCtrlPageDown:
        SetCurrent(last, false);
        return;
    case kKeyPageUp:
        // A page overlaps by one row: with 8 visible rows, Page Up takes item 10 to 3 and Page
        // Down takes it to 17, or to 14 in a list of 15.
        SetCurrent(MaxInt(current_ - visibleRows_ + 1, 0), false);
        return;
    case kKeyPageDown:
        // An empty list has no item to go to.
        if (count_ > 0) {
            const int32_t target = current_ + visibleRows_ - 1;
            SetCurrent(target < last ? target : last, false);
        }
        return;
    default:
        return;
    }
}

bool ListBox::WantsKey(int32_t key) { return IsWheelKey(key); }

void ListBox::OnKey(int32_t key) {
    AutoString previous(typeAhead_);
    typeAhead_ = RcString{};
    typeAhead_.InitCStr("");
    if (IsTypeAheadKey(key)) {
        TypeAhead(key, previous);
        return;
    }
    if (IsWheelKey(key)) {
        ReleaseInputLoop();
        ScrollTo(top_ + WheelStep(key, visibleRows_), 1);
        return;
    }
    if (PassFocusOnTab(key)) return;
    if (IsMoveKey(key)) {
        ReleaseInputLoop();
        MoveByKey(key);
        return;
    }
    // value2 carries the current item here, not a row of the view as in mouse events.
    Deliver(ControlEvent{0, count_ ? current_ : -1, GetId(), key + kKeyEventCode}, true);
}
