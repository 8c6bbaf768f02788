#pragma once
#include <windows.h>
// Whether an icon handle still stands for an icon (false once destroyed).
inline bool IconLives(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}
