#include "ui/input/handed_over_block.h"

#include <winternl.h>

#include <cstring>

#include "foundation/system/later_calls.h"
#include "ui/boxes/error_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kRefusedBlockText = 1728;
constexpr int kOkButtonText = 1;
// Room for the type record and its name.
constexpr ULONG kTypeInfoBytes = 512;
constexpr OBJECT_INFORMATION_CLASS kObjectTypeInformation = static_cast<OBJECT_INFORMATION_CLASS>(2);
constexpr wchar_t kSectionTypeName[] = L"Section";

// Where ntdll cannot tell a handle's type (Windows 95), the size and NUL
// checks of the mapped view are the only ones.
bool IsSectionHandle(HANDLE handle) {
    const NtQueryObjectCall query = NtQueryObjectOrNull();
    if (!query) return true;
    alignas(8) unsigned char buffer[kTypeInfoBytes];
    ULONG written = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof(buffer), &written) < 0) return false;
    const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
    const size_t nameBytes = sizeof(kSectionTypeName) - sizeof(wchar_t);
    return info->TypeName.Buffer && info->TypeName.Length == nameBytes &&
           std::memcmp(info->TypeName.Buffer, kSectionTypeName, nameBytes) == 0;
}

// The bytes the view really covers from its start.
size_t ViewBytes(const void* view) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(view, &region, sizeof(region)) != sizeof(region)) return 0;
    return region.RegionSize;
}

}  // namespace

HandedOverVerdict TakeHandedOverBlock(WPARAM handleValue, LPARAM length, RcString* text) {
    if (handleValue == 0 || length == 0) return kBlockEmpty;
    HANDLE section = reinterpret_cast<HANDLE>(handleValue);
    if (!IsSectionHandle(section)) return kBlockNotASection;
    if (length < 0 || length > kMaxHandedOverLength) return kBlockBadLength;
    const size_t wanted = static_cast<size_t>(length) + 1;
    const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, wanted);
    if (!view) return kBlockShortView;
    HandedOverVerdict verdict = kBlockAccepted;
    const char* characters = static_cast<const char*>(view);
    if (ViewBytes(view) < wanted) verdict = kBlockShortView;
    else if (!std::memchr(characters, '\0', wanted)) verdict = kBlockUnterminated;
    if (verdict == kBlockAccepted) text->InitCStr(characters);
    UnmapViewOfFile(view);
    if (verdict == kBlockAccepted) CloseHandle(section);
    return verdict;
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
    ShowErrorBox1(kRefusedBlockText, kOkButtonText);
}
