#include "hook/taskbar/shell_cursors.h"

#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Resource id of image 0 (velwin32.rc); image i has this id plus i.
constexpr int kShellCursorResource = 100;

}  // namespace

void ShowShellCursor(int index) {
    HCURSOR cursor =
        LoadCursorA(reinterpret_cast<HINSTANCE>(&__ImageBase), MAKEINTRESOURCEA(kShellCursorResource + index));
    // The system's nearest cursor where an image is missing.
    if (!cursor) cursor = LoadCursorA(nullptr, index == kCursorNoDrop ? IDC_NO : IDC_ARROW);
    SetCursor(cursor);
}
