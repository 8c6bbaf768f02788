/*
 * Turns clicks, drags and keys into changes of item marks that a derived class stores. OnEvent
 * passes each mouse stage to its handler, and OnKey offers a key to MarkByKey before the base list
 * sees it. Clicks and keys use Mark, which shows a range and makes it final at once. A drag calls
 * SetMarks as it moves and OnMarksChanged on release. Its beginning must come first, because it
 * sets remembered_ (the fixed end), dragEnd_, lastIndex_ and dragMarkState_ for the later stages.
 */
#include "ui/lists/multi_select_list.h"

#include <windows.h>

#include "foundation/config/numeric_settings.h"
#include "foundation/system/utilities.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_keys.h"
#include "ui/window/window_base.h"

namespace {

short (*g_KeyStateSource)(int) = nullptr;

constexpr int32_t kDragBegins = kActionDrag;
constexpr int32_t kDragMoves = kActionDrag | kActionMoving;
constexpr int32_t kDragReleased = kActionDrag | kActionFinal;
// The loop options that hand a list's clicks out at once.
constexpr uint32_t kClickOptions = kAcceptLeftClickOnPress | kAcceptLeftClickFirst;

enum MarkKey : int32_t {
    kKeyInsert = 316,
    kKeyShiftInsert = 317,
    kKeyShiftHome = 338,
    kKeyShiftCtrlHome = 339,
    kKeyShiftEnd = 342,
    kKeyShiftCtrlEnd = 343,
    kKeyShiftCtrlPageUp = 347,
    kKeyShiftCtrlPageDown = 351,
    kKeyShiftPadMultiply = 362,
    kKeyCtrlPadAdd = 364,
    kKeyCtrlPadSubtract = 365,
    kKeyCtrlPadMultiply = 366,
};

}  // namespace

bool IsModifierHeld(int virtualKey) {
    // GetKeyState sets the top bit of its short while the key is down, which makes the value
    // negative; the low bit is only the toggle state.
    const short state = g_KeyStateSource ? g_KeyStateSource(virtualKey) : GetKeyState(virtualKey);
    return state < 0;
}

void SetKeyStateSourceForTesting(short (*source)(int)) { g_KeyStateSource = source; }

MultiSelectListBox::MultiSelectListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner,
                                       int32_t id, int32_t helpContext)
    : ListBox(left, top, right, bottom, owner, id, helpContext), dragEnd_(0), lastIndex_(0) {}

bool MultiSelectListBox::IsExplorerMode() const {
    return explorerMarking_ && (g_NumericSettings[8] & kExplorerMarkingBit);
}

void MultiSelectListBox::RedrawItems(int32_t first, int32_t last) {
    const int32_t from = MaxInt(first, GetTopItem());
    const int32_t lastRow = GetTopItem() + GetVisibleRows();
    const int32_t to = last < lastRow ? last : lastRow;
    // With top item 10 and 5 rows, items 3 to 12 become rows 0 to 2, while items 0 to 5 leave from
    // above to and draw nothing.
    if (from <= to) DrawRows(from - GetTopItem(), to - GetTopItem());
}

void MultiSelectListBox::Mark(int32_t first, int32_t last, bool state) {
    // Callers rely on this: a Shift click whose range starts at item 0 asks to clear 0 to -1.
    if (first > last) return;
    SetMarks(first, last, state);
    OnMarksChanged(first, last, state);
}

void MultiSelectListBox::OnLeftClick(int32_t item) {
    const int32_t count = GetCount();
    const bool explorerPlain = IsExplorerMode() && !IsModifierHeld(VK_CONTROL);
    if (IsModifierHeld(VK_SHIFT)) {
        if (count == 0) return;
        if (item > count - 1) item = count - 1;
        const int32_t from = GetCurrent();
        const int32_t a = from < item ? from : item, b = from < item ? item : from;
        // The current item stays put here, so a further Shift click spans from the same item.
        if (explorerPlain) {
            Mark(0, a - 1, false);
            Mark(a, b, true);
            Mark(b + 1, count - 1, false);
            return;
        }
        // The range is unmarked only when the clicked item is marked and the starting one is not.
        // Both are read before Mark changes them.
        const bool state = IsMarked(from) || !IsMarked(item);
        SetCurrentNoScroll(item);
        Mark(a, b, state);
        return;
    }
    if (item < count) {
        SetCurrent(item, false);
        if (explorerPlain) {
            Mark(0, count - 1, false);
            Mark(item, item, true);
        } else {
            Mark(item, item, !IsMarked(item));
        }
        return;
    }
    if (explorerPlain && count > 0) Mark(0, count - 1, false);
}

void MultiSelectListBox::OnDragBegins(const ControlEvent& event, int32_t item) {
    const int32_t count = GetCount();
    remembered_ = item;
    if (IsExplorerMode()) {
        if (item >= 0 && item < count) GetOwner()->DispatchEvent(event);
        return;
    }
    if (item >= 0 && item < count) {
        lastIndex_ = count - 1;
        dragEnd_ = item;
        // The first item's opposite mark holds for the whole drag, whatever marks the later items
        // have.
        dragMarkState_ = !IsMarked(item);
        SetCurrent(item, false);
        SetMarks(item, item, dragMarkState_ != 0);
        return;
    }
    // Off the items, count itself serves as the fixed end. In a list of 8, dragging up to item 5
    // then marks 5 to 7, and SetMarks is never given item 8.
    remembered_ = dragEnd_ = lastIndex_ = count;
    dragMarkState_ = 1;
}

void MultiSelectListBox::OnDragMoves(const ControlEvent& event, int32_t item) {
    if (IsExplorerMode()) return;
    const int32_t top = GetTopItem();
    if (event.value2 == -1) {
        if (top > 0) {
            ExtendRange(top - 1, -1);
        } else {
            ExtendRange(0, 0);
        }
    } else if (event.value2 == GetVisibleRows()) {
        // One row is taken per event: with top 10 and 5 rows, item 15 joins the range and the view
        // is asked to move to top 11.
        if (top + GetVisibleRows() <= lastIndex_) {
            ExtendRange(top + GetVisibleRows(), 1);
        } else {
            ExtendRange(lastIndex_, 0);
        }
    } else {
        ExtendRange(item < lastIndex_ ? item : lastIndex_, 0);
    }
}

void MultiSelectListBox::OnDragReleased(const ControlEvent& event) {
    const int32_t count = GetCount();
    if (IsExplorerMode()) {
        if (remembered_ >= 0 && remembered_ < count) GetOwner()->DispatchEvent(event);
        return;
    }
    int32_t a = remembered_ < dragEnd_ ? remembered_ : dragEnd_;
    int32_t b = remembered_ < dragEnd_ ? dragEnd_ : remembered_;
    if (b == count) b = count - 1;
    // A drag that never reached an item (an empty list, or only below the
    // items) has no range to make final.
    if (a > b || count == 0) return;
    // SetMarks has already shown this state during the drag, so only the final call is due.
    OnMarksChanged(a, b, dragMarkState_ != 0);
}

void MultiSelectListBox::ExtendRange(int32_t end, int32_t scroll) {
    const int32_t anchor = remembered_;
    const int32_t a0 = anchor < dragEnd_ ? anchor : dragEnd_, b0 = anchor < dragEnd_ ? dragEnd_ : anchor;
    const int32_t a1 = anchor < end ? anchor : end, b1 = anchor < end ? end : anchor;
    const bool state = dragMarkState_ != 0;
    // Only the difference between the old and new range is touched. With the fixed end at 5 and
    // the drag end going from 8 to 3, this line sets 3 to 4, and the next takes back 6 to 8 by
    // repeating the same state.
    if (a0 != a1) SetMarks(a0 < a1 ? a0 : a1, (a0 < a1 ? a1 : a0) - 1, state);
    if (b0 != b1) SetMarks((b0 < b1 ? b0 : b1) + 1, b0 < b1 ? b1 : b0, state);
    if (scroll) ScrollTo(GetTopItem() + scroll, 1);
    dragEnd_ = end;
}

void MultiSelectListBox::ToggleRangeBy(int32_t distance) {
    const int32_t count = GetCount();
    if (count == 0 || distance == 0) return;
    const int32_t current = GetCurrent();
    // distance counts the current item: from item 4, 3 covers 4 to 6, -3 covers 2 to 4, and 1
    // covers item 4 alone.
    int32_t other = distance > 0 ? current + distance - 1 : current + distance + 1;
    ClampInt(&other, 0, count - 1);
    InvertRuns(current < other ? current : other, current < other ? other : current);
}

void MultiSelectListBox::InvertRuns(int32_t first, int32_t last) {
    while (first <= last) {
        // The whole run is measured before Mark flips it. Items 0 to 3 marked on, on, off, on take
        // three calls: 0 to 1 off, 2 on, 3 off.
        const bool state = IsMarked(first);
        int32_t end = first;
        while (end < last && IsMarked(end + 1) == state) ++end;
        Mark(first, end, !state);
        first = end + 1;
    }
}

void MultiSelectListBox::TrackMouse(ControlHit* hit) {
    const int32_t item = GetTopItem() + hit->part;
    const uint32_t flags = GetMouseFlags();
    if (hit->actions == kActionDoubleClick && (flags & kActionClick) && (flags & kClickOptions) && item < GetCount()) {
        SetCurrent(item, false);
        Mark(item, item, !IsMarked(item));
    }
    ListBox::TrackMouse(hit);
}

void MultiSelectListBox::OnEvent(const ControlEvent& event) {
    if (event.id != GetId()) {
        ListBox::OnEvent(event);
        return;
    }
    const int32_t item = GetTopItem() + event.value2;
    switch (event.code) {
    case kActionClick:
        ClearTypeAhead();
        OnLeftClick(item);
        return;
    case kDragBegins:
        ClearTypeAhead();
        OnDragBegins(event, item);
        return;
    case kDragMoves:
        OnDragMoves(event, item);
        return;
    case kDragReleased:
        OnDragReleased(event);
        return;
    default:
        ListBox::OnEvent(event);
        return;
    }
}

bool MultiSelectListBox::MarkByKey(int32_t key) {
    const int32_t count = GetCount(), current = GetCurrent(), rows = GetVisibleRows();
    const bool any = count > 0;
    switch (key) {
    case '*':
    case kKeyInsert:
    case kKeyShiftInsert:
    case kKeyShiftPadMultiply:
        if (any) Mark(current, current, !IsMarked(current));
        ReleaseInputLoop();
        MoveCurrentBy(key == '*' || key == kKeyInsert ? 1 : -1);
        return true;
    case '+':
    case '-':
        // An item that already has the wanted mark causes no OnMarksChanged, but the current item
        // still moves on.
        if (any && IsMarked(current) != (key == '+')) Mark(current, current, key == '+');
        ReleaseInputLoop();
        MoveCurrentBy(1);
        return true;
    case kKeyShiftUp:
    case kKeyShiftDown:
        // Toggling comes before the move because ToggleRangeBy starts from the current item.
        ToggleRangeBy(key == kKeyShiftUp ? -1 : 1);
        ReleaseInputLoop();
        MoveCurrentBy(key == kKeyShiftUp ? -1 : 1);
        return true;
    case kKeyShiftHome:
    case kKeyShiftCtrlHome:
    case kKeyShiftCtrlPageUp:
        // This reaches item 0 itself: from item 4, distance -5 gives 4 - 5 + 1 = 0.
        ToggleRangeBy(-(current + 1));
        ReleaseInputLoop();
        SetCurrent(0, false);
        return true;
    case kKeyShiftEnd:
    case kKeyShiftCtrlEnd:
    case kKeyShiftCtrlPageDown:
        ToggleRangeBy(count - current);
        ReleaseInputLoop();
        SetCurrent(MaxInt(count - 1, 0), false);
        return true;
    case kKeyShiftPageUp:
        // The item landed on keeps its mark: with 8 rows, item 10 and distance -7 cover 10 down to
        // 4, and the current item becomes 3.
        ToggleRangeBy(1 - rows);
        ReleaseInputLoop();
        SetCurrent(MaxInt(current - rows + 1, 0), false);
        return true;
    case kKeyShiftPageDown:
        ToggleRangeBy(rows - 1);
        ReleaseInputLoop();
        // An empty list has no item to go to.
        if (any) SetCurrent(current + rows - 1 < count - 1 ? current + rows - 1 : count - 1, false);
        return true;
    case kKeyCtrlPadAdd:
    case kKeyCtrlPadSubtract:
        if (any) Mark(0, count - 1, key == kKeyCtrlPadAdd);
        ReleaseInputLoop();
        return true;
    case kKeyCtrlPadMultiply:
        InvertRuns(0, count - 1);
        ReleaseInputLoop();
        return true;
    default:
        return false;
    }
}

void MultiSelectListBox::OnKey(int32_t key) {
    if (MarkByKey(key)) {
        // A marking key skips the base OnKey, which drops the search text for other keys, so it is
        // dropped here.
        ClearTypeAhead();
        return;
    }
    ListBox::OnKey(key);
}
