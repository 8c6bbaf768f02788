#pragma once
// The wizard's option buttons: one row of buttons per option key, one
// button of a row set at a time. The option word is read from the set
// buttons (each button sets its bit; the "off" buttons have none) and the
// buttons are set from a word.

#include <cstdint>

struct OptionButton {
    int id;
    uint32_t bit;  // 0 for the button of the cleared state
};

struct OptionRow {
    OptionButton buttons[3];
    int count;
};

// Every row of the wizard, in the order of the option keys.
const OptionRow* OptionRows(int* count);

// The row that holds the button id, or null.
const OptionRow* RowOfButton(int id);

// Every bit any row can set.
uint32_t OptionButtonBits();

// The button of the row that a word sets: the first whose bit is set,
// else the row's button without a bit.
int ButtonForOptions(const OptionRow& row, uint32_t options);
