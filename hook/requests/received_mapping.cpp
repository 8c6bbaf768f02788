#include "hook/requests/received_mapping.h"

#include "foundation/system/handle_kind.h"

namespace {

// Bound at run time: the 32-bit library must load where ntdll lacks it.
NtQueryObjectCall QueryObjectOrNull() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll) return nullptr;
    return reinterpret_cast<NtQueryObjectCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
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
    const HandleKind kind = KindOfHandle(handle_, QueryObjectOrNull());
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
