/*
 * Picks an index from a list whose last element is topmost: serials {4, 7, 9} give 1 when starting
 * from 9 and 2 when starting from 4.
 */
#include "windows/other/other_window_choice.h"

int32_t ChooseOtherWindowIndex(const int32_t* serialsBottomFirst, int32_t count, int32_t startingSerial) {
    if (count <= 0) return kNoOtherWindow;
    const int32_t top = count - 1;
    if (count == 1) return serialsBottomFirst[top] == startingSerial ? kNoOtherWindow : top;
    if (startingSerial < 0 || serialsBottomFirst[top] == startingSerial) return top - 1;
    return top;
}
