#include "ui/input/handed_over_block.h"

#include <cstring>
#include <vector>

#include "foundation/system/handle_kind.h"
#include "foundation/system/later_calls.h"
#include "ui/boxes/error_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

// Any thread may create a mapping; the pump reads the set.
struct OwnMappings {
    CRITICAL_SECTION lock;
    std::vector<HANDLE> handles;
    OwnMappings() { InitializeCriticalSection(&lock); }
};
OwnMappings& Mappings() {
    static OwnMappings mappings;
    return mappings;
}

bool g_RefusalBoxOpen;
int32_t g_RefusalsNotShown;

constexpr int kRefusedBlockText = 1728;
constexpr int kOkButtonText = 1;

// Where ntdll cannot tell a handle's type (Windows 95), the size and NUL
// checks of the mapped view are the only ones.
bool IsSectionHandle(HANDLE handle) { return KindOfHandle(handle, NtQueryObjectOrNull()) != kHandleOther; }

// The bytes the view really covers from its start.
size_t ViewBytes(const void* view) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(view, &region, sizeof(region)) != sizeof(region)) return 0;
    return region.RegionSize;
}

// Checks a block and, with a text to fill, takes it.
HandedOverVerdict ReadHandedOverBlock(WPARAM handleValue, LPARAM length, RcString* text) {
    if (handleValue == 0 || length == 0) return kBlockEmpty;
    HANDLE section = reinterpret_cast<HANDLE>(handleValue);
    if (IsOwnMapping(section)) return kBlockOwnMapping;
    if (!IsSectionHandle(section)) return kBlockNotASection;
    if (length < 0 || length > kMaxHandedOverLength) return kBlockBadLength;
    const size_t wanted = static_cast<size_t>(length) + 1;
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, wanted);
    if (!view) return kBlockShortView;
    HandedOverVerdict verdict = kBlockAccepted;
    const char* characters = static_cast<const char*>(view);
    if (ViewBytes(view) < wanted) verdict = kBlockShortView;
    else if (!std::memchr(characters, '\0', wanted)) verdict = kBlockUnterminated;
    if (verdict == kBlockAccepted && text) text->InitCStr(characters);
    UnmapViewOfFile(view);
    if (verdict == kBlockAccepted && text) CloseHandle(section);
    return verdict;
}

// A refusal box's loop gives hand-overs here: refused ones are counted,
// any other waits until the box is gone.
bool CountRefusalWhileBoxOpen(const MSG& message) {
    if (message.hwnd != nullptr || message.message != InstanceCommandLineMessage) return false;
    const HandedOverVerdict verdict = ReadHandedOverBlock(message.wParam, message.lParam, nullptr);
    if (verdict == kBlockAccepted || verdict == kBlockEmpty) return false;
    ++g_RefusalsNotShown;
    return true;
}

}  // namespace

void NoteOwnMapping(HANDLE mapping) {
    OwnMappings& own = Mappings();
    EnterCriticalSection(&own.lock);
    own.handles.push_back(mapping);
    LeaveCriticalSection(&own.lock);
}

void CloseOwnMapping(HANDLE mapping) {
    OwnMappings& own = Mappings();
    EnterCriticalSection(&own.lock);
    // Closed while still listed: the value is never open and unlisted.
    CloseHandle(mapping);
    for (size_t i = 0; i < own.handles.size(); ++i) {
        if (own.handles[i] != mapping) continue;
        own.handles.erase(own.handles.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    LeaveCriticalSection(&own.lock);
}

bool IsOwnMapping(HANDLE handle) {
    OwnMappings& own = Mappings();
    EnterCriticalSection(&own.lock);
    bool found = false;
    for (HANDLE mapping : own.handles) found = found || mapping == handle;
    LeaveCriticalSection(&own.lock);
    return found;
}

HandedOverVerdict TakeHandedOverBlock(WPARAM handleValue, LPARAM length, RcString* text) {
    return ReadHandedOverBlock(handleValue, length, text);
}

void ReceiveHandedOverCommandLine(WPARAM handleValue, LPARAM length) {
    AutoString text;
    RcString taken;
    const HandedOverVerdict verdict = TakeHandedOverBlock(handleValue, length, &taken);
    if (verdict == kBlockAccepted) text.Reset(taken);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
    if (verdict == kBlockAccepted || verdict == kBlockEmpty) {
        g_UiUpcalls.runHandedOverCommandLine(text);
        return;
    }
    // Anyone may post guesses: one box answers them all.
    if (g_RefusalBoxOpen) {
        ++g_RefusalsNotShown;
        return;
    }
    g_RefusalBoxOpen = true;
    bool (*const outerFilter)(const MSG&) = g_ErrorBoxThreadMessageFilter;
    g_ErrorBoxThreadMessageFilter = CountRefusalWhileBoxOpen;
    ShowErrorBox1(kRefusedBlockText, kOkButtonText);
    g_ErrorBoxThreadMessageFilter = outerFilter;
    g_RefusalBoxOpen = false;
}

int32_t HandedOverRefusalsNotShown() { return g_RefusalsNotShown; }
