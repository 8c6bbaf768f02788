#pragma once
#include <windows.h>

#include <cstdint>
// The system's font and colour dialogs run on a thread of their own: they
// need an owner window of that thread, made hidden off the screen (popup
// windows titled "FontParent", "ColorParent"), so that they stay in front
// while the program's windows stay usable. Meanwhile the calling task
// yields as a modal activity and an empty information window over the
// owner keeps input away from it.

class WindowBase;

// The dialog call, on the dialog's thread with its hidden owner.
typedef BOOL (*SystemDialogCall)(HWND parent, void* job);

// Runs call(parent, job) that way and answers what it answered.
BOOL RunSystemDialogOnOwnThread(WindowBase* owner, const char* parentTitle, int activityTextId,
                                SystemDialogCall call, void* job);
