#include "app/icons/icon_cache_file.h"

#include <windows.h>

#include <cstdlib>

#include "foundation/system/later_calls.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"

namespace {

constexpr int kTextCacheUnreadable = 1918;
constexpr int kTextCacheNotReplaced = 1920;
constexpr int kTextTemporarySuffix = 804;
constexpr int kTextOk = 1;
constexpr int kTextRetry = 5;
constexpr int kTextCancel = 2;
constexpr int kRetryButton = 1;

// The callers always ask to replace and write through, which the shared
// replacement does (by renames on Windows 95).
int SystemMove(const char* from, const char* to, unsigned long) { return ReplaceFileWithNew(from, to); }

// The path without its last character followed by the temporary suffix, so
// that it stays beside the file on the same volume.
RcString TemporaryPathOf(const char* path) {
    RcString full;
    full.InitCStr(path);
    AutoString kept(full.Mid(0, full.GetLength() - 1));
    full.Release();
    return ConcatStr(kept, GetText(kTextTemporarySuffix));
}

bool WriteFlushed(const char* path, const uint8_t* bytes, size_t size) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size &&
                    FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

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
        uint8_t* buffer = static_cast<uint8_t*>(malloc(wanted ? wanted : 1));
        DWORD read = 0;
        if (buffer && ReadFile(file, buffer, DWORD(wanted), &read, nullptr) && read == wanted) {
            *bytes = buffer;
            *size = wanted;
            result = CacheFileRead::Read;
        } else {
            free(buffer);
        }
    }
    CloseHandle(file);
    if (result == CacheFileRead::Failed) ShowErrorBox1(kTextCacheUnreadable, kTextOk);
    return result;
}

bool ReplaceIconCacheFile(const char* path, const uint8_t* bytes, size_t size) {
    AutoString temporary(TemporaryPathOf(path));
    for (;;) {
        // A read-only old file would refuse the move.
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (WriteFlushed(temporary.CStr(), bytes, size) &&
            g_IconCacheFileHooks.moveFile(temporary.CStr(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        if (ShowErrorBox2(kTextCacheNotReplaced, kTextRetry, kTextCancel) != kRetryButton) break;
    }
    DeleteFileA(temporary.CStr());
    return false;
}
