/*
 * Wraps Windows functions that are not present on every system, looking them up at run time
 * instead of importing them. The first use of Later fills one table of pointers, and a missing
 * function leaves a null there. The wrappers test their pointer and otherwise take an older route
 * or report failure. File replacement works differently: it tries the call and falls back to
 * renames when the system says it is not implemented.
 */
#include "foundation/system/later_calls.h"

#include <cstring>

namespace {

// These types must match the exported functions exactly, calling convention included, because the
// cast in Bind hides any mismatch from the compiler.
typedef BOOL(WINAPI* GetFileSizeExCall)(HANDLE, LARGE_INTEGER*);
typedef BOOL(WINAPI* SetFilePointerExCall)(HANDLE, LARGE_INTEGER, LARGE_INTEGER*, DWORD);
typedef HANDLE(WINAPI* FindFirstFileExCall)(const char*, FINDEX_INFO_LEVELS, void*, FINDEX_SEARCH_OPS, void*, DWORD);
typedef DWORD(WINAPI* QueryDosDeviceCall)(const char*, char*, DWORD);
typedef BOOL(WINAPI* TimeZoneCall)(void*, const SYSTEMTIME*, SYSTEMTIME*);
typedef BOOL(WINAPI* SpecialFolderCall)(HWND, char*, int, BOOL);
typedef BOOL(WINAPI* DiskFreeSpaceExCall)(const char*, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
typedef BOOL(WINAPI* AttributesExCall)(const char*, GET_FILEEX_INFO_LEVELS, void*);
typedef BOOL(WINAPI* ShowWindowCall)(HWND, int);

struct LaterCalls {
    GetFileSizeExCall getFileSizeEx;
    SetFilePointerExCall setFilePointerEx;
    FindFirstFileExCall findFirstFileEx;
    QueryDosDeviceCall queryDosDevice;
    TimeZoneCall systemTimeToTzSpecificLocalTime;
    TimeZoneCall tzSpecificLocalTimeToSystemTime;
    NtQueryObjectCall ntQueryObject;
    DiskFreeSpaceExCall getDiskFreeSpaceEx;
    AttributesExCall getFileAttributesEx;
    ShowWindowCall showWindowAsync;
};

// A missing module and a missing export both give null, the one value the wrappers test for.
template <typename Call>
void Bind(HMODULE module, const char* name, Call* call) {
    *call = module ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

LaterCalls BindLaterCalls() {
    LaterCalls calls = {};
    // Both are mapped into every process of the systems that have them, so
    // the handles stay valid without a reference of our own.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    HMODULE ntdll = GetModuleHandleA("NTDLL.DLL");
    Bind(kernel, "GetFileSizeEx", &calls.getFileSizeEx);
    Bind(kernel, "SetFilePointerEx", &calls.setFilePointerEx);
    Bind(kernel, "FindFirstFileExA", &calls.findFirstFileEx);
    Bind(kernel, "QueryDosDeviceA", &calls.queryDosDevice);
    Bind(kernel, "SystemTimeToTzSpecificLocalTime", &calls.systemTimeToTzSpecificLocalTime);
    Bind(kernel, "TzSpecificLocalTimeToSystemTime", &calls.tzSpecificLocalTimeToSystemTime);
    Bind(ntdll, "NtQueryObject", &calls.ntQueryObject);
    Bind(kernel, "GetDiskFreeSpaceExA", &calls.getDiskFreeSpaceEx);
    Bind(kernel, "GetFileAttributesExA", &calls.getFileAttributesEx);
    // If USER32 is not loaded in the process at this moment, the entry stays null for good, since
    // the table is built once.
    Bind(GetModuleHandleA("USER32.DLL"), "ShowWindowAsync", &calls.showWindowAsync);
    return calls;
}

// The table is built on the first call and is constant afterwards, so testing a pointer and then
// calling it in a second call of Later sees the same value.
const LaterCalls& Later() {
    static const LaterCalls calls = BindLaterCalls();
    return calls;
}

bool ToSystemTime(const FILETIME& fileTime, SYSTEMTIME* time) { return FileTimeToSystemTime(&fileTime, time) != 0; }

}  // namespace

// The size is written on success only. A failure of the newer call is final; the older route is
// for systems without it.
bool QueryFileSize(HANDLE file, uint64_t* size) {
    if (Later().getFileSizeEx) {
        LARGE_INTEGER value = {};
        if (!Later().getFileSizeEx(file, &value)) return false;
        *size = uint64_t(value.QuadPart);
        return true;
    }
    return QueryFileSizePlain(file, size);
}

bool QueryFileSizePlain(HANDLE file, uint64_t* size) {
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // A size of 4 GiB minus 1 byte also has a low word of all ones, so the last error must
    // separate it from a failure.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = (uint64_t(high) << 32) | low;
    return true;
}

bool MoveFilePointer(HANDLE file, int64_t distance, DWORD method, uint64_t* reached) {
    if (Later().setFilePointerEx) {
        LARGE_INTEGER move;
        move.QuadPart = distance;
        LARGE_INTEGER position = {};
        if (!Later().setFilePointerEx(file, move, &position, method)) return false;
        *reached = uint64_t(position.QuadPart);
        return true;
    }
    return MoveFilePointerPlain(file, distance, method, reached);
}

bool MoveFilePointerPlain(HANDLE file, int64_t distance, DWORD method, uint64_t* reached) {
    // The distance is split into two words that together stay signed: -1 becomes a high word of -1
    // and a low word of 0xFFFFFFFF. The call then replaces the high word with that of the new
    // position.
    LONG high = LONG(distance >> 32);
    // A low word of all ones is a valid position: only the error code tells.
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file, LONG(uint32_t(distance)), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    *reached = (uint64_t(uint32_t(high)) << 32) | low;
    return true;
}

// The directory limit is a hint that a file system may ignore, so callers must still check the
// attributes of what is found.
HANDLE FindFirstPreferringDirectories(const char* pattern, WIN32_FIND_DATAA* found) {
    if (Later().findFirstFileEx)
        return Later().findFirstFileEx(pattern, FindExInfoStandard, found, FindExSearchLimitToDirectories, nullptr, 0);
    return FindFirstFileA(pattern, found);
}

bool ReplaceFileWithNew(const char* newPath, const char* target) {
    if (MoveFileExA(newPath, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // Only a system without MoveFileExA goes on to the renames; any other error is a real failure
    // and is reported as such.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    return ReplaceFileByRenames(newPath, target);
}

// Moves the target aside, moves the new file into its place and then deletes the old one. The old
// content is kept until the new file has its name, so a failed second rename can be undone.
bool ReplaceFileByRenames(const char* newPath, const char* target) {
    // With no target there is nothing to set aside, and one rename is enough.
    if (GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES) return MoveFileA(newPath, target) != 0;
    // A free name beside the target (same volume, so the renames stay renames).
    char directory[MAX_PATH];
    // Finds the part after the last separator. For "C:\data\a.txt" the leaf is "a.txt" and the
    // directory "C:\data\", 8 characters with its closing backslash.
    const char* leaf = target;
    for (const char* at = target; *at; ++at)
        if (*at == '\\' || *at == '/' || *at == ':') leaf = at + 1;
    const size_t directoryLength = size_t(leaf - target);
    // Equality is refused too, because the terminating NUL needs the last byte.
    if (directoryLength >= sizeof directory) return false;
    memcpy(directory, target, directoryLength);
    directory[directoryLength] = 0;
    char aside[MAX_PATH];
    // An empty directory part means the current directory, hence ".". With a unique number of 0
    // the call also creates an empty file under the name it picks.
    if (!GetTempFileNameA(directoryLength ? directory : ".", "VEL", 0, aside)) return false;
    // MoveFileA does not replace an existing file, so the placeholder has to go before the target
    // can take its name.
    DeleteFileA(aside);
    if (!MoveFileA(target, aside)) return false;
    if (!MoveFileA(newPath, target)) {
        // Puts the old file back under its own name; the result is false whether or not this
        // works.
        MoveFileA(aside, target);
        return false;
    }
    DeleteFileA(aside);
    return true;
}

// A missing function gives 0, the same as a failed query, so callers need just one check.
DWORD QueryDosDeviceIfPresent(const char* name, char* buffer, DWORD size) {
    return Later().queryDosDevice ? Later().queryDosDevice(name, buffer, size) : 0;
}

// The null zone means the system's current one. The older route shifts by the offset in force now,
// not the one for the given date, so the two can differ by the daylight saving hour.
bool UtcToLocalSystemTime(const SYSTEMTIME& utc, SYSTEMTIME* local) {
    if (Later().systemTimeToTzSpecificLocalTime)
        return Later().systemTimeToTzSpecificLocalTime(nullptr, &utc, local) != 0;
    FILETIME utcFile, localFile;
    return SystemTimeToFileTime(&utc, &utcFile) && FileTimeToLocalFileTime(&utcFile, &localFile) &&
           ToSystemTime(localFile, local);
}

// Mirrors UtcToLocalSystemTime, with the same difference between the two routes.
bool LocalToUtcSystemTime(const SYSTEMTIME& local, SYSTEMTIME* utc) {
    if (Later().tzSpecificLocalTimeToSystemTime)
        return Later().tzSpecificLocalTimeToSystemTime(nullptr, &local, utc) != 0;
    FILETIME localFile, utcFile;
    return SystemTimeToFileTime(&local, &localFile) && LocalFileTimeToFileTime(&localFile, &utcFile) &&
           ToSystemTime(utcFile, utc);
}

// The path buffer must hold MAX_PATH characters, as no size is passed on. The final FALSE means a
// missing folder is not created.
bool SpecialFolderPath(char* path, int folder) {
    // Loaded once and kept for the process, like an import.
    static const HMODULE shell = LoadLibraryA("SHELL32.DLL");
    SpecialFolderCall call = nullptr;
    Bind(shell, "SHGetSpecialFolderPathA", &call);
    return call && call(nullptr, path, folder, FALSE);
}

// Null where ntdll does not offer the query; KindOfHandle turns that into kHandleKindUnknown.
NtQueryObjectCall NtQueryObjectOrNull() { return Later().ntQueryObject; }


// False can mean a failed query or a missing function; there is no older route here.
bool QueryAttributeData(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    return Later().getFileAttributesEx && Later().getFileAttributesEx(path, GetFileExInfoStandard, data);
}

// With allowLaterCall false the cluster route is taken directly. It also serves when the newer
// call is present but fails.
bool QueryDriveSpace(const char* root, bool allowLaterCall, uint64_t* available, uint64_t* total) {
    if (allowLaterCall && Later().getDiskFreeSpaceEx) {
        ULARGE_INTEGER availableBytes, totalBytes, freeBytes;
        // The first figure is what the calling user may use, which a quota can hold below the free
        // space of the whole drive; that last figure is not passed on.
        if (Later().getDiskFreeSpaceEx(root, &availableBytes, &totalBytes, &freeBytes)) {
            *available = availableBytes.QuadPart;
            *total = totalBytes.QuadPart;
            return true;
        }
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return false;
    // Widened before multiplying, since the products outgrow 32 bits: 64 sectors of 512 bytes make
    // 32,768, and 200,000 such clusters make 6,553,600,000 bytes.
    const uint64_t clusterBytes = uint64_t(sectorsPerCluster) * bytesPerSector;
    *available = clusterBytes * freeClusters;
    *total = clusterBytes * totalClusters;
    return true;
}

// The newer call does not wait for the thread that owns the window. The fallback ShowWindow can
// wait when that is another thread.
void ShowWindowWithoutWaiting(HWND window, int command) {
    if (Later().showWindowAsync)
        Later().showWindowAsync(window, command);
    else
        ShowWindow(window, command);
}
