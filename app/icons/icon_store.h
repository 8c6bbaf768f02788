#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/tasks/task_lock.h"
// Every icon the program shows is named by a 32-bit id and kept here: the
// program's resource icons (loaded on first use), the system icons, and the
// icons taken from files and drives at run time, which are kept in the icon
// cache file beside the configuration when something saved refers to them.

constexpr int32_t kFirstResourceIconId = 9001;
constexpr int32_t kLastResourceIconId = 9076;
constexpr int32_t kFallbackIconId = 9029;
constexpr int32_t kClosedFolderIconId = 9037;
constexpr int32_t kOpenFolderIconId = 9038;
constexpr int32_t kDefaultDriveIconId = 9051;
constexpr int32_t kSharedDrivesIconId = 9073;
constexpr int32_t kFirstSystemIconId = 9090;
constexpr int32_t kLastSystemIconId = 9095;
constexpr int32_t kFirstDriveLetterIconId = 9101;
constexpr int32_t kLastDriveLetterIconId = 9126;
constexpr int32_t kFirstDesktopIconId = 9150;
constexpr int32_t kOtherDesktopIconId = 9154;
constexpr int32_t kLastDesktopIconId = 9157;
constexpr int32_t kFirstFurtherIconId = 9200;
constexpr int32_t kLastFurtherIconId = 9211;
// The resource ids the program's own icons may have; ids from the file start
// above.
constexpr int32_t kLastProgramIconId = 9999;
// An id given to a record before AddIcon numbers it.
constexpr int32_t kUnnumberedIconId = 0;

struct IconRecord {
    HICON largeIcon;  // null until loaded
    HICON smallIcon;  // null until needed
    int32_t id;
    int32_t width, height;  // the large size
    int32_t cacheOffset;    // of its block in the cache file; 0 = not there
    uint32_t hash;          // of its rendered pixels (file icons only)
    bool kept;              // something saved refers to it

    // Destroys both handles.
    void DestroyIcons();
    // Loads a cached or resource icon when not yet loaded; false when it
    // stays empty. It is called while windows paint, so it opens no box: a
    // damaged block (the record then stays empty) or a lack of resources
    // (the block stays for a later try) is shown once by a task afterwards.
    bool Load();
    // Draws at x, y in w × h: the large icon at its own size, the small one
    // at the small size, else a scaled copy.
    void Draw(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h);
};

// A record with icons for AddIcon; a missing small icon is scaled from the
// large one. The record takes over both handles.
IconRecord* NewIconRecord(HICON largeIcon, HICON smallIcon);
void DeleteIconRecord(IconRecord* record);

// The store's lock: callers of AddIcon take it around the call.
TaskLock& IconStoreLock();
// Adds a record with icons: an equal stored file icon's id (the new record
// is destroyed), else the next file icon id; -1 (record destroyed) when its
// pixels cannot be rendered.
int32_t AddIcon(IconRecord* record);
// The record of an id, null when the store has none.
IconRecord* FindIcon(int32_t id);
// The stored records in id order; read them under the store's lock.
int32_t StoredIconCount();
IconRecord* StoredIconAt(int32_t index);
// The small icon of an id (the fallback icon's for an id the store lacks or
// cannot load), made from the large one when needed; null when none loads.
HICON SmallIconOfId(int32_t id);
// Marks an icon as referenced by something saved / clears every mark (the
// end sequence, before the configuration is saved).
void KeepIcon(int32_t id);
void ClearKeptIcons();
// The icon id of a drive letter's icon, 0 for a drive that is absent.
int32_t DriveIconId(char letter);

// Start: the store and the cached icons' index (a damaged file is reported
// once and not used); false (task error 3) without an icon size.
bool LoadIconStore(const char* cachePath);
// Start: the system, drive and resource icons; false (task error 3) without
// a device context.
bool AddStandardIcons();
// End: drops what is not kept and, when the configuration is saved, writes
// the kept file icons to the cache unless the file already holds them.
void SaveIconStore(const char* cachePath);

// How a cached block becomes an icon; tests make it fail as exhausted GDI
// resources do.
struct IconStoreHooks {
    HICON (*iconFromPixels)(const uint8_t* pixels, int32_t pixelWidth, int32_t pixelHeight, int32_t width,
                            int32_t height);
};
extern IconStoreHooks g_IconStoreHooks;

// Where AddStandardIcons gets a path's shell icons (a folder's open picture
// when asked); until the shell namespace layer answers, none.
typedef bool (*ShellIconSource)(const char* path, bool open, HICON* largeIcon, HICON* smallIcon);
void SetShellIconSource(ShellIconSource source);
