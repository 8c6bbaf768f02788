/*
 * Puts every tip on one shared Win32 tool-tip control, which knows a tool by its window handle and
 * id together. CreateSharedToolTip must succeed first: without the control, adding, removing and
 * relaying return at once. The ring is separate bookkeeping, a circular list through a sentinel
 * head, and sends the control nothing, so callers must update both.
 */
#include "ui/controls/tool_tips.h"

#include <commctrl.h>

#include <cstddef>

HWND g_ToolTipControl;

HWND CreateSharedToolTip(HWND owner) {
    // Later calls get the existing control, and their owner is ignored.
    if (g_ToolTipControl) return g_ToolTipControl;
    InitCommonControls();
    g_ToolTipControl = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    return g_ToolTipControl;
}

void DestroySharedToolTip() {
    if (g_ToolTipControl) DestroyWindow(g_ToolTipControl);
    g_ToolTipControl = nullptr;
}

void ToolTipEntry::Init(uintptr_t id, int32_t paneIndex, const RcString& tipText) {
    next = prev = nullptr;
    toolId = id;
    pane = paneIndex;
    // The caller fills in the window, since RemoveSharedTool needs the same handle the tool was
    // added under.
    window = nullptr;
    text.InitCopy(tipText);
    text.RemoveAmpersands();
}

void ToolTipRing::Init() {
    // An empty ring points at itself, so linking needs no null checks; as entries hold the head's
    // address, the ring must stay where it is.
    head.next = head.prev = &head;
    head.toolId = 0;
    head.pane = 0;
    head.window = nullptr;
    head.text = {nullptr, 0};
}

void ToolTipRing::PushFront(ToolTipEntry* entry) {
    entry->next = head.next;
    entry->prev = &head;
    // The old first entry is reached through head.next, so this must precede the next line.
    head.next->prev = entry;
    head.next = entry;
}

ToolTipEntry* ToolTipRing::FindById(uintptr_t toolId) const {
    for (ToolTipEntry* entry = head.next; entry != &head; entry = entry->next)
        if (entry->toolId == toolId) return entry;
    return nullptr;
}

void ToolTipRing::Unlink(ToolTipEntry* entry) {
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    entry->next = entry->prev = nullptr;
}

namespace {

// The size the control is told: the record as this build lays it out (a
// fixed smaller size makes the control accept the message and add nothing).
// The 32-bit programs load with the common controls of Windows 95 and NT 4.0,
// which know the record up to lParam; the headers add a later field.
#ifdef _WIN64
constexpr UINT kToolInfoSize = sizeof(TTTOOLINFOA);
#else
// In 32-bit code lParam lies at offset 40, so the size is 44.
constexpr UINT kToolInfoSize = offsetof(TTTOOLINFOA, lParam) + sizeof(LPARAM);
#endif

TTTOOLINFOA ToolInfo(HWND window, uintptr_t toolId) {
    // Zeroed flags mean uId is a plain id and the control does not subclass the window, hence
    // RelayToolTipMessage.
    TTTOOLINFOA info = {};
    info.cbSize = kToolInfoSize;
    info.hwnd = window;
    info.uId = toolId;
    info.hinst = GetModuleHandleA(nullptr);
    return info;
}

}  // namespace

bool AddSharedTool(HWND window, uintptr_t toolId, const RECT& rect, const char* text) {
    if (!g_ToolTipControl || !window) return false;
    TTTOOLINFOA info = ToolInfo(window, toolId);
    info.rect = rect;
    info.lpszText = const_cast<char*>(text);
    return SendMessageA(g_ToolTipControl, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void RemoveSharedTool(HWND window, uintptr_t toolId) {
    if (!g_ToolTipControl || !window) return;
    TTTOOLINFOA info = ToolInfo(window, toolId);
    SendMessageA(g_ToolTipControl, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void RelayToolTipMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_ToolTipControl) return;
    MSG relayed = {};
    relayed.hwnd = window;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    // The casts keep the sign: a low word of 0xFFFB is -5, a point left of the client area.
    relayed.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &relayed.pt);
    SendMessageA(g_ToolTipControl, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
