#pragma once
#include <windows.h>

#include <cstdint>
// Calls that Windows 95 or NT 4.0 lack, bound through GetProcAddress on
// first use so the programs load on those systems, each with the plain
// fallback that does the same job there. The pointers are read once per
// process; a call that a system lacks stays null and takes the fallback.

// The file's size through GetFileSizeEx, else GetFileSize with its high word.
bool QueryFileSize(HANDLE file, uint64_t* size);

// Moves the file pointer through SetFilePointerEx, else SetFilePointer with
// its high word; *reached is the new position.
bool MoveFilePointer(HANDLE file, int64_t distance, DWORD method, uint64_t* reached);

// Starts a search that the file system may limit to directories
// (FindFirstFileExA), else a plain FindFirstFileA search; the caller still
// checks each entry's directory attribute.
HANDLE FindFirstPreferringDirectories(const char* pattern, WIN32_FIND_DATAA* found);

// The attributes, times and size of the entry at path through
// GetFileAttributesExA, one query where a search by the name costs several;
// false where the system lacks the call (Windows 95) or it fails, and the
// caller then searches.
bool QueryAttributeData(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data);

// Puts the complete file newPath in place of target (which may be missing)
// with MoveFileExA (replace, write through). Windows 95 exports MoveFileExA
// only as a stub that fails: there target is renamed aside, newPath renamed
// into place, and target restored when that fails, so one of the two
// complete files always holds the name; the aside copy is then deleted.
bool ReplaceFileWithNew(const char* newPath, const char* target);

// The fallbacks on their own: what the calls above do where the system
// lacks the later call.
bool QueryFileSizePlain(HANDLE file, uint64_t* size);
bool MoveFilePointerPlain(HANDLE file, int64_t distance, DWORD method, uint64_t* reached);
bool ReplaceFileByRenames(const char* newPath, const char* target);

// QueryDosDeviceA where the system has it, else 0 (no mapping known).
DWORD QueryDosDeviceIfPresent(const char* name, char* buffer, DWORD size);

// UTC to local time and back with the daylight-saving rule of the moment
// converted; where the system lacks those conversions, through today's
// offset (FileTimeToLocalFileTime / LocalFileTimeToFileTime).
bool UtcToLocalSystemTime(const SYSTEMTIME& utc, SYSTEMTIME* local);
bool LocalToUtcSystemTime(const SYSTEMTIME& local, SYSTEMTIME* utc);

// shell32's special folder path (IE 4 shell), false where the shell lacks it.
bool SpecialFolderPath(char* path, int folder);

// Bytes available to the caller and the drive's size for the drive holding
// root (null: the current drive), through GetDiskFreeSpaceExA where the
// system has it and allowLaterCall is set (it knows drives beyond 2 GB),
// else GetDiskFreeSpaceA's cluster counts.
bool QueryDriveSpace(const char* root, bool allowLaterCall, uint64_t* available, uint64_t* total);

// Shows or hides a window of another thread without waiting for that
// thread (ShowWindowAsync), else with ShowWindow where the system lacks it.
void ShowWindowWithoutWaiting(HWND window, int command);

// ntdll's NtQueryObject, null where ntdll lacks it (Windows 95).
typedef LONG(WINAPI* NtQueryObjectCall)(HANDLE, ULONG, void*, ULONG, ULONG*);
NtQueryObjectCall NtQueryObjectOrNull();

