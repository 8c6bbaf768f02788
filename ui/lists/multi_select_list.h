#pragma once
#include <cstdint>

#include "ui/lists/list_box.h"
// A list whose items carry marks: plain, Shift and Ctrl clicks, press-and-
// drag ranges, and the keys '*', '+', '-', Ins, Shift ranges and the Ctrl
// numeric-pad keys. The derived class keeps the marks: SetMarks shows a
// pending state and must undo itself when called again with the same state
// on an item (so rows a drag leaves behind look as before), OnMarksChanged
// makes a range final, and IsMarked answers the state shown.
//
// Explorer mode (the list's explorer-marking flag and the explorer-marking
// bit of the settings) marks as the system's file views do: a plain click
// marks only its item, Shift marks only the range, and a drag moves the
// marked items instead of marking.

// Word 8 of the numeric settings: explorer-compatible marking.
constexpr int32_t kExplorerMarkingBit = 0x800;

// Whether a modifier key (VK_SHIFT, VK_CONTROL) is held; tests replace the
// system's key state.
bool IsModifierHeld(int virtualKey);
void SetKeyStateSourceForTesting(short (*source)(int virtualKey));

class MultiSelectListBox : public ListBox {
public:
    MultiSelectListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                       int32_t helpContext);

    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;

    virtual void SetMarks(int32_t first, int32_t last, bool state) = 0;
    virtual void OnMarksChanged(int32_t first, int32_t last, bool state) = 0;

    // Moves the drag's end: items entering the range take the drag state,
    // items leaving it return to their look; scroll -1 or 1 moves one row.
    void ExtendRange(int32_t end, int32_t scroll);
    // Gives every run of equal marks between the current item and distance
    // items away the opposite mark.
    void ToggleRangeBy(int32_t distance);
    void SetExplorerMarking(bool on) { explorerMarking_ = on; }
    bool IsExplorerMode() const;

protected:
    // Redraws the items' rows that are in view (for SetMarks).
    void RedrawItems(int32_t first, int32_t last);

private:
    // Shows and makes final a range's state.
    void Mark(int32_t first, int32_t last, bool state);
    // Each run of equal marks in the range gets the opposite mark.
    void InvertRuns(int32_t first, int32_t last);
    void OnLeftClick(int32_t item);
    void OnDragBegins(const ControlEvent& event, int32_t item);
    void OnDragMoves(const ControlEvent& event, int32_t item);
    void OnDragReleased(const ControlEvent& event);
    // A key of the marking table; false for others.
    bool MarkByKey(int32_t key);

    int32_t dragEnd_;
    int32_t lastIndex_;
};
