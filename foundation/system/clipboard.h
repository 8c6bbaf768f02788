#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/counted_list.h"
// Exchange of line lists with the clipboard. The clipboard is opened for the
// program's hidden main window, which the window framework hands over with
// SetClipboardWindow at start-up; until then (tools, tests) a hidden window
// of this unit is made on first use. The clipboard is opened and closed
// inside a no-switch region, so no other task runs while it is open.
// Clipboard contents come from other programs: lengths are taken from the
// block, never from a terminating NUL.

// The window the clipboard is opened for; null goes back to the unit's own.
void SetClipboardWindow(HWND window);
// Destroys the unit's own window, if one was made.
void FreeClipboardWindow();

// Whether the clipboard holds the format; false when it cannot be opened.
bool ClipboardHasFormat(UINT format);

// The clipboard's CF_OEMTEXT (with oem) or CF_TEXT as a line list laid out
// as LinesFromTextBlock does; null when the clipboard cannot be opened or
// holds no such text. The caller frees the list with DeleteStringList.
CountedList* ReadClipboardLines(bool oem, int32_t startColumn, int32_t maxColumn,
                                int32_t tabWidth);

// Puts the lines (CR LF separated) on the clipboard as CF_OEMTEXT (with oem)
// or CF_TEXT, and then the drop block, when given, as CF_HDROP. The drop
// block is always taken over: the clipboard keeps it or it is freed. The
// clipboard's former contents are left alone when the text block cannot be
// made. True when the text was put on the clipboard.
bool WriteClipboardLines(const CountedList* lines, bool oem, HGLOBAL dropBlock);
