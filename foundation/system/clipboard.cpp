/*
 * Moves line lists to and from the Windows clipboard. Each operation opens the clipboard through
 * OpenProgramClipboard, does its work and ends with CloseProgramClipboard, which also leaves the
 * no-switch region. Two window handles are shared state: the one handed in takes precedence over
 * the one made here on demand.
 */
#include "foundation/system/clipboard.h"

#include "foundation/containers/line_list.h"
#include "foundation/tasks/tasks.h"

namespace {

HWND g_ProgramWindow = nullptr;
HWND g_OwnWindow = nullptr;

// The clipboard's owner must be a window: with none, SetClipboardData fails.
HWND ClipboardWindow() {
    if (g_ProgramWindow) return g_ProgramWindow;
    if (!g_OwnWindow) {
        // A message-only window is enough, since it merely has to own the clipboard and is not
        // shown.
        g_OwnWindow = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    }
    return g_OwnWindow;
}

// Opens the clipboard inside a no-switch region; the region is left by
// CloseProgramClipboard, or here when opening fails.
bool OpenProgramClipboard() {
    EnterNoSwitch();
    HWND window = ClipboardWindow();
    if (window && OpenClipboard(window)) return true;
    LeaveNoSwitch();
    return false;
}

void CloseProgramClipboard() {
    CloseClipboard();
    LeaveNoSwitch();
}

}  // namespace

void SetClipboardWindow(HWND window) { g_ProgramWindow = window; }

// Leaves the handed-in window alone; a later clipboard call can make a new own window because the
// handle is cleared.
void FreeClipboardWindow() {
    if (g_OwnWindow) DestroyWindow(g_OwnWindow);
    g_OwnWindow = nullptr;
}

bool ClipboardHasFormat(UINT format) {
    if (!OpenProgramClipboard()) return false;
    bool available = IsClipboardFormatAvailable(format) != 0;
    CloseProgramClipboard();
    return available;
}

CountedList* ReadClipboardLines(bool oem, int32_t startColumn, int32_t maxColumn,
                                int32_t tabWidth) {
    if (!OpenProgramClipboard()) return nullptr;
    CountedList* lines = nullptr;
    HANDLE data = GetClipboardData(oem ? CF_OEMTEXT : CF_TEXT);
    // The data handle belongs to the clipboard, so the lines are built before closing and the
    // handle is not freed.
    if (data) lines = LinesFromTextBlock(data, startColumn, maxColumn, tabWidth);
    CloseProgramClipboard();
    return lines;
}

bool WriteClipboardLines(const CountedList* lines, bool oem, HGLOBAL dropBlock) {
    bool written = false;
    if (OpenProgramClipboard()) {
        // Built before the clipboard is emptied, so a failure keeps what was there.
        HGLOBAL text = LinesToTextBlock(lines, false, 0, nullptr);
        if (text) {
            if (EmptyClipboard() && SetClipboardData(oem ? CF_OEMTEXT : CF_TEXT, text)) {
                written = true;
                // On success the system owns the block; clearing the pointer keeps the GlobalFree
                // below from freeing it.
                if (dropBlock && SetClipboardData(CF_HDROP, dropBlock)) dropBlock = nullptr;
            } else {
                // The clipboard did not take the text block, so it is still ours to free.
                GlobalFree(text);
            }
        }
        CloseProgramClipboard();
    }
    // Reached with a block when opening, the text or CF_HDROP itself failed.
    if (dropBlock) GlobalFree(dropBlock);
    return written;
}
