#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// The tool tips of the program's windows. One shared tool-tip control
// shows them all; each window keeps a ring of its tips (newest first) so
// that a layout can take them all away again and a tip can be removed by
// its tool id.

// The shared tool-tip control, owned by the hidden main window; null until
// made.
extern HWND g_ToolTipControl;
// Makes the shared control (always shown on request, topmost, a tool
// window); the control or null when it cannot be made.
HWND CreateSharedToolTip(HWND owner);
void DestroySharedToolTip();

struct ToolTipEntry {
    ToolTipEntry* next;
    ToolTipEntry* prev;
    uintptr_t toolId;
    int32_t pane;
    HWND window;  // the system window the tool belongs to
    RcString text;  // without '&' marks; empty for a tip asked for when shown

    void Init(uintptr_t id, int32_t paneIndex, const RcString& tipText);
    void Release() { text.Release(); }
};

struct ToolTipRing {
    ToolTipEntry head;

    void Init();
    bool IsEmpty() const { return head.next == &head; }
    void PushFront(ToolTipEntry* entry);
    ToolTipEntry* FindById(uintptr_t toolId) const;
    void Unlink(ToolTipEntry* entry);
};

// Hands the tool a mouse message of its window (point in client
// coordinates of that window), so that the control can show the tip.
void RelayToolTipMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Adds a tool to the shared control; the text is LPSTR_TEXTCALLBACK for a
// tip asked for when shown. False when the control refused it.
bool AddSharedTool(HWND window, uintptr_t toolId, const RECT& rect, const char* text);
void RemoveSharedTool(HWND window, uintptr_t toolId);
