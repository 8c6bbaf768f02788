#pragma once
#include <windows.h>
// The network provider library, MPR.DLL: loaded by name when a network
// dialog or the drive names first need it, kept while all five of its
// functions could be bound, freed when the user interface ends. Systems
// without it (or with an incomplete one) simply have no network here.

// True when the library is loaded with all five functions bound; loads and
// binds it on the first call. A library lacking one of them is freed again.
bool LoadNetworkLibrary();
// Frees the library and forgets its functions. Harmless when not loaded.
void FreeNetworkLibrary();

// The bound functions, each answering ERROR_NO_NETWORK while the library is
// not loaded.
DWORD NetworkConnectionDialog(HWND owner, DWORD resourceType);
DWORD NetworkDisconnectDialog(HWND owner, DWORD resourceType);
DWORD NetworkOpenEnum(DWORD scope, DWORD type, DWORD usage, NETRESOURCEA* resource, HANDLE* handle);
DWORD NetworkEnumResource(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize);
DWORD NetworkCloseEnum(HANDLE handle);

// How the library is reached: the system's calls unless a test replaces
// them (a null entry restores the system's).
struct NetworkLibraryAccess {
    HMODULE (*loadLibrary)(const char* name);
    FARPROC (*getProcAddress)(HMODULE library, const char* name);
    BOOL (*freeLibrary)(HMODULE library);
};
void SetNetworkLibraryAccessForTesting(const NetworkLibraryAccess& access);
