#include "platform/velwin95.h"

#include <windows.h>

#include <cstring>

uint64_t GetCompFileSize(const char* path) {
    if (path == nullptr) return 0;
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetCompressedFileSizeA(path, &high);
    // INVALID_FILE_SIZE is also a valid low half; only the error tells.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}

int HasSubDirs(const char* oemPattern) {
    if (oemPattern == nullptr) return 0;
    size_t length = strlen(oemPattern);
    if (length >= kVelwin95PathBuffer) return 0;
    char pattern[kVelwin95PathBuffer];
    OemToCharBuffA(oemPattern, pattern, static_cast<DWORD>(length));
    pattern[length] = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int result = 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
        result = 1;
        break;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return result;
}

int GetSubst(char* buffer, uint32_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) return 0;
    char device[3] = {buffer[0], ':', 0};
    buffer[0] = 0;
    if (device[0] == 0) return 0;
    // Bound here: not every system of the Windows 95 family exports it.
    typedef DWORD(WINAPI * QueryDosDeviceCall)(const char*, char*, DWORD);
    const auto query = reinterpret_cast<QueryDosDeviceCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "QueryDosDeviceA")));
    if (!query) return 0;
    char target[1024];
    DWORD written = query(device, target, sizeof(target));
    if (written == 0) return 0;
    // A SUBST drive points at "\??\" and a path on another drive; anything
    // else (a device, a network redirector) is no SUBST drive.
    static const char kPrefix[] = "\\??\\";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    if (strncmp(target, kPrefix, prefixLength) != 0) return 0;
    const char* path = target + prefixLength;
    if (path[0] == 0 || path[1] != ':') return 0;
    size_t length = strlen(path);
    // "C:\" stays a root; any other trailing '\' is dropped.
    if (length > 3 && path[length - 1] == '\\') --length;
    if (length + 1 > bufferSize) return 0;
    CharToOemBuffA(path, buffer, static_cast<DWORD>(length));
    buffer[length] = 0;
    return 1;
}

void FormatEnd() {
    // The stand-in formats nothing on its own, so no session is ever open.
}

int GetFreeResources(int32_t* percentages) {
    if (!percentages) return 0;
    percentages[0] = kStandInFreeSystemResources;
    percentages[1] = kStandInFreeGdiResources;
    percentages[2] = kStandInFreeUserResources;
    return 1;
}
