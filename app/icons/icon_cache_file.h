#pragma once
#include <cstddef>
#include <cstdint>
// Reading and replacing the icon cache file as a whole: the file is small
// (a few kilobytes an icon), so it is read once at start and written in one
// go at the end.

enum class CacheFileRead { Missing, Failed, Read };

// Files larger than this are not read: no number of menu icons comes near it.
constexpr size_t kMaxIconCacheFileBytes = size_t(64) << 20;

// The whole file into a buffer the caller frees (MemFree); Missing when there
// is no such file, Failed when it cannot be read, is too large or memory is
// low.
CacheFileRead ReadIconCacheFile(const char* path, uint8_t** bytes, size_t* size);
// Writes the bytes into a new file under a free temporary name beside the
// file (never one that is there already), flushes them and moves them over
// the file in one step, so that the old file stays whole until the new one
// is complete. A failing write or move asks Retry or Cancel; on Cancel the
// old file is kept and the temporary one deleted. False when the file was
// not replaced.
bool ReplaceIconCacheFile(const char* path, const uint8_t* bytes, size_t size);
// Where the file is moved and deleted; tests make the move fail.
struct IconCacheFileHooks {
    int (*moveFile)(const char* from, const char* to, unsigned long flags);
};
extern IconCacheFileHooks g_IconCacheFileHooks;
