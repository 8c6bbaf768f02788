#pragma once
#include <cstdint>

#include "ui/input/key_routing.h"
// Key codes of the key table that the scroll bars, lists and grids read
// beyond those the input loop itself interprets.
enum ListKeyCode : int32_t {
    kKeyShiftLeft = 321,
    kKeyCtrlLeft = 322,
    kKeyShiftRight = 325,
    kKeyCtrlRight = 326,
    kKeyShiftUp = 329,
    kKeyShiftDown = 333,
    kKeyHome = 336,
    kKeyCtrlHome = 337,
    kKeyEnd = 340,
    kKeyCtrlEnd = 341,
    kKeyPageUp = 344,
    kKeyShiftPageUp = 345,
    kKeyCtrlPageUp = 346,
    kKeyPageDown = 348,
    kKeyShiftPageDown = 349,
    kKeyCtrlPageDown = 350,
};
