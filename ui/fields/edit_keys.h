#pragma once
#include <cstdint>
// The key codes an edit field acts on, beyond those the input loop itself
// names (key_routing.h): values of the program's key table, characters
// 32 to 255 as typed.

enum EditKeyCode : int32_t {
    kKeyBackspace = 8,
    kKeyAltBackspace = 260,
    kKeyCtrlEnter = 274,
    kKeyApps = 283,
    kKeyDelete = 312,
    kKeyShiftDelete = 313,
    kKeyCtrlDelete = 314,
    kKeyShiftInsert = 317,
    kKeyCtrlInsert = 318,
    kKeyShiftLeft = 321,
    kKeyCtrlLeft = 322,
    kKeyShiftCtrlLeft = 323,
    kKeyShiftRight = 325,
    kKeyCtrlRight = 326,
    kKeyShiftCtrlRight = 327,
    kKeyShiftUp = 329,
    kKeyShiftDown = 333,
    kKeyHome = 336,
    kKeyShiftHome = 338,
    kKeyEnd = 340,
    kKeyShiftEnd = 342,
    kKeyPageUp = 344,
    kKeyPageDown = 348,
    kKeyCtrlC = 388,
    kKeyCtrlG = 392,
    kKeyCtrlS = 404,
    kKeyCtrlV = 407,
    kKeyCtrlX = 409,
    kKeyCtrlY = 410,
    kKeyCtrlZ = 411,
    kKeyF4 = 467,
    kKeyShiftF4 = 479,
    kKeyShiftF10 = 485,
    kKeyCtrlF4 = 491,
    kKeyAltF10 = 509,
};

// Typed characters: the codes of WM_CHAR the key table passes through.
constexpr int32_t kFirstTypedCharacter = 32;
constexpr int32_t kLastTypedCharacter = 255;
