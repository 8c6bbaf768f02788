#include "hook/received_mapping.h"

#include <winternl.h>

#include <cstring>

namespace {

enum HandleKind { kHandleSection, kHandleOther, kHandleKindUnknown };

typedef LONG(WINAPI* QueryObjectCall)(HANDLE, ULONG, void*, ULONG, ULONG*);

constexpr ULONG kObjectTypeInformation = 2;
// Room for the type record and its name.
constexpr ULONG kTypeInfoBytes = 512;
constexpr wchar_t kSectionTypeName[] = L"Section";

// Bound at run time: the 32-bit library must load where ntdll lacks it.
QueryObjectCall QueryObjectOrNull() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll) return nullptr;
    return reinterpret_cast<QueryObjectCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
}

HandleKind KindOfHandle(HANDLE handle) {
    const QueryObjectCall query = QueryObjectOrNull();
    if (!query) return kHandleKindUnknown;
    alignas(8) unsigned char buffer[kTypeInfoBytes];
    ULONG written = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof(buffer), &written) < 0) return kHandleOther;
    const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
    const size_t nameBytes = sizeof(kSectionTypeName) - sizeof(wchar_t);
    const bool section = info->TypeName.Buffer && info->TypeName.Length == nameBytes &&
                         std::memcmp(info->TypeName.Buffer, kSectionTypeName, nameBytes) == 0;
    return section ? kHandleSection : kHandleOther;
}

// The bytes the view really covers from its start.
uint64_t ViewBytes(const void* view) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(view, &region, sizeof(region)) != sizeof(region)) return 0;
    return region.RegionSize;
}

}  // namespace

ReceivedMapping::ReceivedMapping(HANDLE handle) : handle_(handle) {}

ReceivedMapping::~ReceivedMapping() {
    if (view_) UnmapViewOfFile(view_);
    if (closeable_) CloseHandle(handle_);
}

bool ReceivedMapping::MayMap() {
    if (!handle_ || view_) return false;
    const HandleKind kind = KindOfHandle(handle_);
    if (kind == kHandleOther) return false;
    // A known section is the request's to close even when it cannot be
    // mapped; where the kind is unknown only a handle that maps is one.
    closeable_ = kind == kHandleSection;
    return true;
}

const uint8_t* ReceivedMapping::MapWhole(uint64_t* viewBytes) {
    if (!MayMap()) return nullptr;
    void* view = MapViewOfFile(handle_, FILE_MAP_READ, 0, 0, 0);
    if (!view) return nullptr;
    view_ = view;
    closeable_ = true;
    *viewBytes = ViewBytes(view);
    return static_cast<const uint8_t*>(view);
}

const uint8_t* ReceivedMapping::Map(uint64_t bytes) {
    if (!MayMap() || bytes == 0 || bytes > SIZE_MAX) return nullptr;
    void* view = MapViewOfFile(handle_, FILE_MAP_READ, 0, 0, SIZE_T(bytes));
    if (!view) return nullptr;
    view_ = view;
    closeable_ = true;
    if (ViewBytes(view) < bytes) return nullptr;
    return static_cast<const uint8_t*>(view);
}
