#include "hook/shell_cursors.h"

#include <windows.h>

#include "hook/shell_cursor_ids.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

void ShowShellCursor(int index) {
    HCURSOR cursor = LoadCursorA(reinterpret_cast<HINSTANCE>(&__ImageBase), MAKEINTRESOURCEA(kShellCursorResource + index));
    // The system's nearest cursor where an image is missing.
    if (!cursor) cursor = LoadCursorA(nullptr, index == kCursorNoDrop ? IDC_NO : IDC_ARROW);
    SetCursor(cursor);
}
