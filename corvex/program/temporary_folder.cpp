/*
 * Makes a folder for the run under the system's temporary path and later deletes it, contents
 * first. Deletion carries on past an entry that cannot be removed, so such an entry and the
 * folders around it stay behind.
 */
#include "corvex/program/temporary_folder.h"

#include "corvex/writer/run_directory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

bool CreateTemporaryFolder(char* path, size_t capacity) {
    char base[MAX_PATH];
    DWORD length = GetTempPathA(sizeof base, base);
    // When the buffer is too small, GetTempPathA returns the size it needs instead of the length
    // written.
    if (length == 0 || length >= sizeof base) return false;
    return MakeRunDirectory(base, path, static_cast<uint32_t>(capacity));
}

namespace {

// The conversion makes a folder of its own inside ours; nothing nests deeper.
constexpr int kMaxDepth = 4;

// The path must end in '\', because the pattern and the entry names are appended to it directly:
// "C:\T\" becomes "C:\T\*".
void RemoveFolderTree(const char* path, int depth) {
    char pattern[MAX_PATH + 4];
    snprintf(pattern, sizeof pattern, "%s*", path);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char* name = found.cFileName;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            char entry[MAX_PATH * 2];
            const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const int written = snprintf(entry, sizeof entry, folder ? "%s%s\\" : "%s%s", path, name);
            if (written <= 0 || static_cast<size_t>(written) >= sizeof entry) continue;
            if (folder) {
                if (depth < kMaxDepth) RemoveFolderTree(entry, depth + 1);
                continue;
            }
            // DeleteFileA refuses a read-only file, so the attribute is cleared first.
            SetFileAttributesA(entry, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(entry);
        } while (FindNextFileA(search, &found));
        // An open search can keep the folder itself from being removed, so it is closed before
        // that step.
        FindClose(search);
    }
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%s", path);
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
    RemoveDirectoryA(folder);
}

}  // namespace

void RemoveTemporaryFolder(const char* path) { RemoveFolderTree(path, 0); }
