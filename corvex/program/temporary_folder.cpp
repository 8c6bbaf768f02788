#include "corvex/program/temporary_folder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kAttempts = 100;
constexpr char kPrefix[] = "CVX";

}  // namespace

bool CreateTemporaryFolder(char* path, size_t capacity) {
    char base[MAX_PATH];
    DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length >= sizeof base) return false;
    DWORD seed = GetCurrentProcessId() ^ GetTickCount();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int written = snprintf(path, capacity, "%s%s%05lX\\", base, kPrefix,
                               static_cast<unsigned long>((seed + attempt) & 0xFFFFF));
        if (written <= 0 || static_cast<size_t>(written) >= capacity) return false;
        path[written - 1] = '\0';
        bool made = CreateDirectoryA(path, nullptr) != 0;
        path[written - 1] = '\\';
        if (made) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

void RemoveTemporaryFolder(const char* path) {
    char pattern[MAX_PATH + 4];
    snprintf(pattern, sizeof pattern, "%s*", path);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            char file[MAX_PATH * 2];
            snprintf(file, sizeof file, "%s%s", path, found.cFileName);
            SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%s", path);
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
    RemoveDirectoryA(folder);
}
