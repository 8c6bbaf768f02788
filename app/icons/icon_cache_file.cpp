#include "app/icons/icon_cache_file.h"

#include <windows.h>

#include "foundation/memory/memory_manager.h"
#include "foundation/text/file_name_string.h"
#include "foundation/system/later_calls.h"
#include "foundation/text/rc_string.h"
#include "fs/native/temp_files.h"
#include "ui/boxes/error_box.h"

namespace {

constexpr int kTextCacheUnreadable = 1918;
constexpr int kTextCacheNotReplaced = 1920;
constexpr int kTextOk = 1;
constexpr int kTextRetry = 5;
constexpr int kTextCancel = 2;
constexpr int kRetryButton = 1;
// Temporary names tried before a write gives up.
constexpr int kNewNameAttempts = 64;

// The folder part of a path, without its last separator; "." for a bare
// name, so that the temporary file stays beside the cache file.
RcString FolderOf(const char* path) {
    RcString full;
    full.InitCStr(path);
    int32_t cut = full.GetLength() - 1;
    while (cut >= 0 && full.CStr()[cut] != '\\' && full.CStr()[cut] != '/') --cut;
    RcString folder;
    if (cut < 0)
        folder.InitCStr(".");
    else
        folder = full.Mid(0, cut);
    full.Release();
    return folder;
}

// Writes the bytes into a new file of that name and flushes them; never
// opens a file that is there already. *taken tells that case apart.
bool WriteNewFlushed(const char* path, const uint8_t* bytes, size_t size, bool* taken) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return false;
    }
    *taken = false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size &&
                    FlushFileBuffers(file);
    const bool closed = CloseHandle(file) != 0;
    if (ok && closed) return true;
    DeleteFileA(path);
    return false;
}

// The bytes in a new file under a free temporary name beside the cache;
// empty when none could be made.
RcString WriteTemporaryBeside(const char* path, const uint8_t* bytes, size_t size) {
    AutoString folder(FolderOf(path));
    for (int attempt = 0; attempt < kNewNameAttempts; ++attempt) {
        FileNameString leaf = MakeTempFileName(kCaseUndecided);
        RcString temporary = ConcatStr(folder, leaf);
        leaf.Release();
        bool taken = false;
        if (WriteNewFlushed(temporary.CStr(), bytes, size, &taken)) return temporary;
        temporary.Release();
        if (!taken) break;
    }
    RcString none;
    none.InitCStr("");
    return none;
}

// The callers always ask to replace and write through, which the shared
// replacement does (by renames where the system has no replacing move).
int SystemMove(const char* from, const char* to, unsigned long) { return ReplaceFileWithNew(from, to) ? 1 : 0; }

}  // namespace

IconCacheFileHooks g_IconCacheFileHooks = {SystemMove};

CacheFileRead ReadIconCacheFile(const char* path, uint8_t** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return CacheFileRead::Missing;
        ShowErrorBox1(kTextCacheUnreadable, kTextOk);
        return CacheFileRead::Failed;
    }
    uint64_t length = 0;
    CacheFileRead result = CacheFileRead::Failed;
    if (QueryFileSize(file, &length) && length <= kMaxIconCacheFileBytes) {
        const size_t wanted = size_t(length);
        // Too little memory for the buffer reads as a file that cannot be
        // read: the program goes on without the cached icons.
        uint8_t* buffer = static_cast<uint8_t*>(TryAllocMem(ptrdiff_t(wanted ? wanted : 1)));
        DWORD read = 0;
        if (buffer && ReadFile(file, buffer, DWORD(wanted), &read, nullptr) && read == wanted) {
            *bytes = buffer;
            *size = wanted;
            result = CacheFileRead::Read;
        } else {
            MemFree(buffer);
        }
    }
    CloseHandle(file);
    if (result == CacheFileRead::Failed) ShowErrorBox1(kTextCacheUnreadable, kTextOk);
    return result;
}

bool ReplaceIconCacheFile(const char* path, const uint8_t* bytes, size_t size) {
    for (;;) {
        AutoString temporary(WriteTemporaryBeside(path, bytes, size));
        if (!temporary->IsEmpty()) {
            // A read-only old file would refuse the move.
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            if (g_IconCacheFileHooks.moveFile(temporary->CStr(), path,
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;
            DeleteFileA(temporary->CStr());
        }
        if (ShowErrorBox2(kTextCacheNotReplaced, kTextRetry, kTextCancel) != kRetryButton) return false;
    }
}
