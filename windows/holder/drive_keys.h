#pragma once
#include <cstdint>

#include "ui/input/key_routing.h"
// The drive keys of file windows: Alt+letter goes to a drive, Alt+Shift+
// letter offers its remembered directories. Free of windows.

constexpr int32_t kDriveLetterCount = 26;
constexpr int32_t kFirstAltLetterKey = kKeyAltLetterFirst;            // Alt+A
constexpr int32_t kFirstAltShiftLetterKey = kKeyShiftAltLetterFirst;  // Alt+Shift+A

// The drive 0-25 (0 = A) of an Alt+letter or Alt+Shift+letter key; -1 for
// any other key.
inline int32_t DriveOfDriveKey(int32_t key) {
    if (key >= kFirstAltLetterKey && key < kFirstAltLetterKey + kDriveLetterCount) return key - kFirstAltLetterKey;
    if (key >= kFirstAltShiftLetterKey && key < kFirstAltShiftLetterKey + kDriveLetterCount)
        return key - kFirstAltShiftLetterKey;
    return -1;
}
inline bool IsAltShiftLetterKey(int32_t key) {
    return key >= kFirstAltShiftLetterKey && key < kFirstAltShiftLetterKey + kDriveLetterCount;
}
