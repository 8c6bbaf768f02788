#pragma once
#include <cstdint>

#include "ui/lists/multi_select_list.h"
// The rows of a file window as plain names: one row per entry of the
// window's entry vector, marks kept in the entries through the window.

class FileWindow;

class PlainEntryList : public MultiSelectListBox {
public:
    PlainEntryList(FileWindow* window, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id,
                   int32_t helpContext);

    void GetItem(int32_t item, ListItem* out) override;
    bool IsMarked(int32_t item) override;
    // Enter opens the current entry and Esc closes the window: both reach
    // the window through the list, not the dialog buttons.
    bool WantsKey(int32_t key) override;
    // A range drag's pending marks go to the window (which tells the other
    // windows on the listing); the final state is written directly.
    void SetMarks(int32_t first, int32_t last, bool state) override;
    void OnMarksChanged(int32_t first, int32_t last, bool state) override;

private:
    FileWindow* window_;
};
