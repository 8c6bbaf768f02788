/*
 * Binds five functions of one system library at run time and forwards calls to them.
 * LoadNetworkLibrary resolves all the names into a local table through g_Access and publishes
 * table and handle together only when the set is complete. Each forwarding function tests its own
 * entry in g_Bound, so a call before loading or after freeing returns an error code instead of
 * jumping through null.
 */
#include "app/network/network_library.h"

namespace {

constexpr char kLibraryName[] = "MPR.DLL";

typedef DWORD(WINAPI* DialogFunction)(HWND, DWORD);
typedef DWORD(WINAPI* OpenEnumFunction)(DWORD, DWORD, DWORD, NETRESOURCEA*, HANDLE*);
typedef DWORD(WINAPI* EnumResourceFunction)(HANDLE, DWORD*, void*, DWORD*);
typedef DWORD(WINAPI* CloseEnumFunction)(HANDLE);

struct BoundFunctions {
    DialogFunction connectionDialog;
    DialogFunction disconnectDialog;
    OpenEnumFunction openEnum;
    EnumResourceFunction enumResource;
    CloseEnumFunction closeEnum;
};

HMODULE SystemLoadLibrary(const char* name) { return LoadLibraryA(name); }
FARPROC SystemGetProcAddress(HMODULE library, const char* name) { return GetProcAddress(library, name); }
BOOL SystemFreeLibrary(HMODULE library) { return FreeLibrary(library); }

constexpr NetworkLibraryAccess kSystemAccess = {SystemLoadLibrary, SystemGetProcAddress, SystemFreeLibrary};

NetworkLibraryAccess g_Access = kSystemAccess;
HMODULE g_NetworkLibrary = nullptr;
BoundFunctions g_Bound = {};

// Writes null to the caller's pointer when the name is missing, which is why LoadNetworkLibrary
// binds into a local table and not into g_Bound.
template <typename Function>
bool Bind(HMODULE library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(g_Access.getProcAddress(library, name)));
    return *function != nullptr;
}

}  // namespace

bool LoadNetworkLibrary() {
    // Only success is remembered: after a failed attempt the handle stays null and the next call
    // tries again from the start.
    if (g_NetworkLibrary) return true;
    HMODULE library = g_Access.loadLibrary(kLibraryName);
    if (!library) return false;
    BoundFunctions bound = {};
    // Every name is asked for, so that a missing one leaves nothing half bound.
    bool complete = Bind(library, "WNetConnectionDialog", &bound.connectionDialog);
    // Bind stands left of && so that it runs even when complete is already false; the other way
    // round, the first miss would skip the remaining names.
    complete = Bind(library, "WNetDisconnectDialog", &bound.disconnectDialog) && complete;
    complete = Bind(library, "WNetOpenEnumA", &bound.openEnum) && complete;
    complete = Bind(library, "WNetEnumResourceA", &bound.enumResource) && complete;
    complete = Bind(library, "WNetCloseEnum", &bound.closeEnum) && complete;
    if (!complete) {
        g_Access.freeLibrary(library);
        return false;
    }
    g_Bound = bound;
    g_NetworkLibrary = library;
    return true;
}

void FreeNetworkLibrary() {
    if (!g_NetworkLibrary) return;
    HMODULE library = g_NetworkLibrary;
    // The handle and the table are cleared before the library is freed, so no forwarding function
    // can still find an address in an unloaded module.
    g_NetworkLibrary = nullptr;
    g_Bound = BoundFunctions{};
    g_Access.freeLibrary(library);
}

DWORD NetworkConnectionDialog(HWND owner, DWORD resourceType) {
    return g_Bound.connectionDialog ? g_Bound.connectionDialog(owner, resourceType) : ERROR_NO_NETWORK;
}

DWORD NetworkDisconnectDialog(HWND owner, DWORD resourceType) {
    return g_Bound.disconnectDialog ? g_Bound.disconnectDialog(owner, resourceType) : ERROR_NO_NETWORK;
}

DWORD NetworkOpenEnum(DWORD scope, DWORD type, DWORD usage, NETRESOURCEA* resource, HANDLE* handle) {
    return g_Bound.openEnum ? g_Bound.openEnum(scope, type, usage, resource, handle) : ERROR_NO_NETWORK;
}

DWORD NetworkEnumResource(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize) {
    return g_Bound.enumResource ? g_Bound.enumResource(handle, count, buffer, bufferSize) : ERROR_NO_NETWORK;
}

DWORD NetworkCloseEnum(HANDLE handle) { return g_Bound.closeEnum ? g_Bound.closeEnum(handle) : ERROR_NO_NETWORK; }

// A library that is already loaded keeps its handle and bound functions; a later
// FreeNetworkLibrary passes that handle to the new freeLibrary.
void SetNetworkLibraryAccessForTesting(const NetworkLibraryAccess& access) {
    g_Access.loadLibrary = access.loadLibrary ? access.loadLibrary : kSystemAccess.loadLibrary;
    g_Access.getProcAddress = access.getProcAddress ? access.getProcAddress : kSystemAccess.getProcAddress;
    g_Access.freeLibrary = access.freeLibrary ? access.freeLibrary : kSystemAccess.freeLibrary;
}
