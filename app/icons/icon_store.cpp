/*
 * Holds the program's icons as records sorted by id and gives equal file icons one shared id.
 * LoadIconStore comes first: it turns the cache index into records without handles, which Load
 * fills from the cache bytes or the program's resources on first use. AddStandardIcons then adds
 * the built-in ids, and AddIcon numbers new pictures as they arrive through the hooks.
 * SaveIconStore ends the run by dropping what was not kept, writing the cache if it changed and
 * freeing the state. All of it shares g_Store, whose lock AddIcon and FindIcon leave to their
 * callers.
 */
#include "app/icons/icon_store.h"

#include <cstring>

#include "app/icons/icon_cache_file.h"
#include "app/icons/icon_cache_records.h"
#include "app/icons/icon_pixels.h"
#include "foundation/config/config_file.h"
#include "foundation/config/file_types.h"
#include "fs/drives/drive_rescan.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/boxes/error_box.h"

namespace {

constexpr int kTextCacheDamaged = 1917;
constexpr int kTextOk = 1;
constexpr int kTextEmpty = 0;
constexpr int kDriveLetters = 26;
constexpr const char* kNoResourcesForIconsText =
    "Windows has no resources left to make an icon, so some icons are not shown. Close other programs or "
    "windows; Velwin shows the icons again once Windows can make them.";

// Faults of a lazy load, noted where they happen (often while a window
// paints) and shown later by a task of their own.
enum IconFault : uint32_t {
    kFaultCacheDamaged = 1,
    kFaultNoResources = 2,
};

// cacheBytes must live as long as records with a cacheOffset, since their pixels are read from it
// on demand. storedCount and lastStoredId describe the index as it was read and are compared with
// the records again at the end. A drive letter without an icon has 0 in driveIconIds.
struct IconStoreState {
    SortedVector records;  // owning, by id
    TaskLock lock;
    uint8_t* cacheBytes;   // the file read at start, null when none
    size_t cacheSize;
    RcString cachePath;    // as read at start
    int32_t storedCount;
    int32_t lastStoredId;
    int32_t nextFileIconId;
    int32_t largeWidth, largeHeight;
    int32_t driveIconIds[kDriveLetters];
    bool started;
    uint32_t notedFaults;     // IconFault bits waiting to be shown
    uint32_t shownFaults;     // shown and not to be shown again yet
    bool reportScheduled;     // the task that shows them is on its way
};

IconStoreState g_Store;

bool NoShellIcons(const char*, bool, HICON*, HICON*) { return false; }
ShellIconSource g_ShellIcons = NoShellIcons;

constexpr OrderComparator kById = CompareFirstInts<IconRecord, &IconRecord::id>;
constexpr KeyComparator kWithId = CompareFirstIntKey<IconRecord, &IconRecord::id>;

void DestroyRecord(void* record) { DeleteIconRecord(static_cast<IconRecord*>(record)); }

// The zero fill stands in for a constructor: no handles, not kept, and a cacheOffset of 0, which
// means no block in the file. The size is the large icon size, at which PixelsOf renders icons
// handed over as handles.
IconRecord* NewEmptyRecord(int32_t id) {
    IconRecord* record = static_cast<IconRecord*>(OperatorNew(sizeof(IconRecord)));
    memset(record, 0, sizeof(IconRecord));
    record->id = id;
    record->width = g_Store.largeWidth;
    record->height = g_Store.largeHeight;
    return record;
}

void InsertRecord(IconRecord* record) {
    if (record) g_Store.records.Insert(record);
}

// The shell's folder picture of a directory under a resource id; the
// resource stays when the shell gives none.
void InsertShellFolderIcon(const char* directory, bool open, int32_t id) {
    HICON large = nullptr, small = nullptr;
    if (!g_ShellIcons(directory, open, &large, &small)) return;
    // The record owns both handles from here, and NewIconRecord destroys them itself if it cannot
    // make one.
    IconRecord* record = NewIconRecord(large, small);
    if (!record) return;
    record->id = id;
    InsertRecord(record);
}

// These records carry only an id; Load fetches the resource when the icon is first needed. An id
// that is already stored keeps its record.
void InsertEmptyRange(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; ++id)
        if (!FindIcon(id)) InsertRecord(NewEmptyRecord(id));
}

// The original stays valid and the caller owns the copy.
HICON ScaledCopy(HICON icon, int32_t width, int32_t height) {
    return static_cast<HICON>(CopyImage(icon, IMAGE_ICON, width, height, 0));
}

int32_t SmallWidth() { return GetSystemMetrics(SM_CXSMICON); }
int32_t SmallHeight() { return GetSystemMetrics(SM_CYSMICON); }

// Pixels of a record in the cache layout (MemFree them): from the file read
// at start when it is there, else rendered. Null when neither gives them.
uint8_t* PixelsOf(IconRecord* record, IconCacheBlockHeader* size) {
    const uint8_t* cached = nullptr;
    if (record->cacheOffset &&
        ReadIconCacheBlock(g_Store.cacheBytes, g_Store.cacheSize, record->cacheOffset, size, &cached)) {
        // A copy instead of a pointer into the cache bytes, so that callers free the result in the
        // same way whichever source gave it.
        const size_t bytes = IconPixelBytes(size->width, size->height);
        uint8_t* copy = static_cast<uint8_t*>(MemAlloc(ptrdiff_t(bytes)));
        memcpy(copy, cached, bytes);
        return copy;
    }
    if (!record->Load()) return nullptr;
    *size = {record->width, record->height};
    uint8_t* pixels = static_cast<uint8_t*>(MemAlloc(ptrdiff_t(IconPixelBytes(record->width, record->height))));
    if (!RenderIconPixels(record->largeIcon, record->width, record->height, pixels)) {
        MemFree(pixels);
        return nullptr;
    }
    return pixels;
}

// Equal hashes do not prove equal pictures, so the bytes decide. The sizes are compared first
// because memcmp reads as many bytes from both.
bool SamePixels(IconRecord* a, const uint8_t* pixels, const IconCacheBlockHeader& size) {
    IconCacheBlockHeader otherSize;
    uint8_t* other = PixelsOf(a, &otherSize);
    const bool same = other && otherSize.width == size.width && otherSize.height == size.height &&
                      memcmp(other, pixels, IconPixelBytes(size.width, size.height)) == 0;
    MemFree(other);
    return same;
}

void ReportDamagedCache() { ShowErrorBox1(kTextCacheDamaged, kTextOk); }

void ShowIconFault(uint32_t fault) {
    if (fault == kFaultCacheDamaged) {
        ReportDamagedCache();
    } else {
        // A plain text: it has no id of its own.
        const int buttons[] = {kTextOk};
        ShowComposedErrorBox(kTextEmpty, kNoResourcesForIconsText, buttons, 1);
    }
}

// Shows what was noted, each fault once: a damaged cache for the run, a
// lack of resources until an icon could be made again. Notes that arrive
// while a box is open (its paints load icons too) join the shown ones.
void ShowNotedIconFaults() {
    while (uint32_t pending = g_Store.notedFaults & ~g_Store.shownFaults) {
        // Keeps the lowest set bit: 3 gives 3 & (~3 + 1) = 1, so the damaged cache is shown first
        // and the 2 follows in the next round.
        const uint32_t fault = pending & (~pending + 1);
        // Marked before the box opens, so that a paint under it that fails in the same way returns
        // early from NoteIconFault.
        g_Store.shownFaults |= fault;
        ShowIconFault(fault);
    }
    g_Store.notedFaults = 0;
    // Cleared only after the loop: a fault noted while a box is open then starts no second task,
    // and the loop condition picks it up.
    g_Store.reportScheduled = false;
}

void IconFaultTask(void*) { ShowNotedIconFaults(); }

// A load fails where no box may open (a window's paint, whose box would
// paint and fail again): the fault is noted and a task shows it once the
// message is handled. Without tasks nothing paints, so it is shown at once.
void NoteIconFault(IconFault fault) {
    if (g_Store.shownFaults & fault) return;
    g_Store.notedFaults |= fault;
    if (g_Store.reportScheduled) return;
    // Set before the call below, because ShowNotedIconFaults clears it at its end. Set afterwards,
    // it would stay on in the case without tasks and no later fault would be shown.
    g_Store.reportScheduled = true;
    if (TaskSystemRunning())
        CreateTask(IconFaultTask, nullptr, kTaskOrdinary);
    else
        ShowNotedIconFaults();
}

// The index of a checked file as records without icons; placeholders carry
// nothing and are left out.
void InsertCachedRecords(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const IconCacheEntry entry = ReadIconCacheEntry(g_Store.cacheBytes, i);
        if (entry.id == kPlaceholderIconId) continue;
        IconRecord* record = NewEmptyRecord(entry.id);
        if (!record) continue;
        record->cacheOffset = entry.offset;
        record->hash = entry.hash;
        InsertRecord(record);
        ++g_Store.storedCount;
        g_Store.lastStoredId = entry.id;
        // CheckIconCache has made sure that file ids ascend, so the last one seen is the highest:
        // 10000 and 10004 leave 10005 as the next id.
        g_Store.nextFileIconId = entry.id + 1;
    }
}

void ForgetCacheBytes() {
    MemFree(g_Store.cacheBytes);
    g_Store.cacheBytes = nullptr;
    g_Store.cacheSize = 0;
}

void ReadCache(const char* cachePath) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // A missing file and one that cannot be read are treated alike: the store starts without
    // stored icons and no box opens.
    if (ReadIconCacheFile(cachePath, &bytes, &size) != CacheFileRead::Read) return;
    // The store owns the buffer from here until ForgetCacheBytes.
    g_Store.cacheBytes = bytes;
    g_Store.cacheSize = size;
    uint32_t count = 0;
    if (CheckIconCache(bytes, size, &count) != IconCacheFault::None) {
        // The box is opened directly here, so the bit is set to keep NoteIconFault from showing
        // the same fault again in this run.
        g_Store.shownFaults |= kFaultCacheDamaged;
        ReportDamagedCache();
        // No record has been made from these bytes yet, so nothing still points into them.
        ForgetCacheBytes();
        return;
    }
    InsertCachedRecords(count);
}

// Goes backwards because a removal shifts the items behind it. The program's own ids go even when
// kept, so only file icons are left, as CacheIsUpToDate and ComposeCache need.
void DropUnkeptRecords() {
    for (int32_t i = g_Store.records.Count() - 1; i >= 0; --i) {
        IconRecord* record = static_cast<IconRecord*>(g_Store.records.GetAt(i));
        if (!record->kept || record->id < kFirstFileIconId) RemoveVectorItemWith(&g_Store.records, i, DestroyRecord);
    }
}

// Compares no pixels. New icons get ids above the stored ones, so one that stays changes the last
// id, and a dropped one that nothing replaces lowers the count. With 5 icons stored up to 10004,
// dropping one and adding one keeps the count at 5 but makes the last id 10005.
bool CacheIsUpToDate(const char* cachePath) {
    const int32_t count = g_Store.records.Count();
    if (strcmp(cachePath, g_Store.cachePath.CStr()) != 0 || count != g_Store.storedCount) return false;
    if (count == 0) return true;
    return static_cast<IconRecord*>(g_Store.records.GetAt(count - 1))->id == g_Store.lastStoredId;
}

// The new file in one buffer that doubles as it fills; running low on
// memory fails the write and keeps the old file.
struct GrowingFile {
    uint8_t* bytes;
    size_t size;
    size_t capacity;
    bool failed;

    // Gives the start of the added bytes, which are not cleared. A call may move the buffer, so
    // pointers from earlier calls must not be used after it. Once one call has failed, later ones
    // give null too.
    uint8_t* Extend(size_t more) {
        if (failed) return nullptr;
        if (size + more > capacity) {
            // With 4000 bytes used and 1032 more wanted, 4096 is too small for 5032 and doubles
            // once to 8192.
            size_t wanted = capacity ? capacity : 4096;
            while (wanted < size + more) wanted *= 2;
            uint8_t* grown = static_cast<uint8_t*>(TryAllocMem(ptrdiff_t(wanted)));
            if (!grown) {
                // The old buffer stays in bytes, where WriteCache still finds and frees it.
                failed = true;
                return nullptr;
            }
            if (size) memcpy(grown, bytes, size);
            MemFree(bytes);
            bytes = grown;
            capacity = wanted;
        }
        size += more;
        return bytes + size - more;
    }
};

// The new file in memory: the index, then each kept icon's block in id
// order; an icon without pixels keeps its place as a placeholder.
bool ComposeCache(GrowingFile* file) {
    const uint32_t count = uint32_t(g_Store.records.Count());
    // The whole index is reserved before the first block, since an entry's offset is known only
    // when its block is appended.
    uint8_t* index = file->Extend(size_t(IconCacheIndexBytes(count)));
    if (!index) return false;
    memset(index, 0, file->size);
    WriteIconCacheCount(file->bytes, count);
    for (uint32_t i = 0; i < count; ++i) {
        IconRecord* record = static_cast<IconRecord*>(g_Store.records.GetAt(int32_t(i)));
        IconCacheBlockHeader size;
        uint8_t* pixels = PixelsOf(record, &size);
        // Exactly the form CheckEntry accepts for a placeholder: offset and hash both 0.
        IconCacheEntry entry = {kPlaceholderIconId, 0, 0};
        if (pixels) {
            const size_t bytes = IconPixelBytes(size.width, size.height);
            const size_t offset = file->size;
            uint8_t* block = file->Extend(kIconCacheBlockHeaderSize + bytes);
            if (block) {
                WriteIconCacheBlockHeader(block, size);
                memcpy(block + kIconCacheBlockHeaderSize, pixels, bytes);
                // For two icons of 32 by 32 the index ends at 28, so the first block lies at 28
                // and the second at 28 + 8 + 4096 = 4132.
                entry = {record->id, int32_t(offset), HashIconPixels(pixels, bytes)};
            }
            MemFree(pixels);
        }
        // Low memory gives up the whole file; going on would store a placeholder for an icon whose
        // pixels were there.
        if (file->failed) return false;
        // Goes through file->bytes, not index, which dangles once Extend has moved the buffer.
        WriteIconCacheEntry(file->bytes, i, entry);
    }
    return true;
}

void WriteCache(const char* cachePath) {
    GrowingFile file = {nullptr, 0, 0, false};
    if (ComposeCache(&file)) ReplaceIconCacheFile(cachePath, file.bytes, file.size);
    MemFree(file.bytes);
}

// Gives up both handles in every case: they end in the store or are destroyed. A result of -1
// means that no icon was added.
int32_t AddIconPairLocked(HICON large, HICON small) {
    g_Store.lock.Lock();
    const int32_t id = AddIcon(NewIconRecord(large, small));
    g_Store.lock.Unlock();
    return id;
}

// The file-type layer hands its handles over in every case.
int32_t AddFileTypeIcon(HICON large, HICON small) { return AddIconPairLocked(large, small); }

// The drive rescan destroys its handles itself when no id comes back, so the
// store works on copies and frees the originals only once it took the icon.
int32_t AddDriveIcon(HICON small, HICON large) {
    // The hook passes the small icon first, AddIconPairLocked takes the large one first.
    const int32_t id = AddIconPairLocked(CopyIcon(large), small ? CopyIcon(small) : nullptr);
    if (id >= 0) {
        DestroyIcon(large);
        if (small) DestroyIcon(small);
    }
    return id;
}

}  // namespace

IconStoreHooks g_IconStoreHooks = {IconFromPixels};

// The handles are set to null so that a later Load makes the icon again instead of using dead
// ones.
void IconRecord::DestroyIcons() {
    if (largeIcon) DestroyIcon(largeIcon);
    if (smallIcon) DestroyIcon(smallIcon);
    largeIcon = smallIcon = nullptr;
}

// Makes the large icon once and keeps it, so later calls return at once. A cache block takes
// precedence over a resource, and false always leaves largeIcon null.
bool IconRecord::Load() {
    if (largeIcon) return true;
    if (cacheOffset) {
        IconCacheBlockHeader size;
        const uint8_t* pixels = nullptr;
        if (!ReadIconCacheBlock(g_Store.cacheBytes, g_Store.cacheSize, cacheOffset, &size, &pixels)) {
            // The record stays empty for good before anyone hears of it.
            cacheOffset = 0;
            hash = 0;
            NoteIconFault(kFaultCacheDamaged);
            return false;
        }
        // The block may have been written at another icon size, so the result takes the current
        // large size and the pixels are centred or cut to fit.
        largeIcon = g_IconStoreHooks.iconFromPixels(pixels, size.width, size.height, g_Store.largeWidth,
                                                    g_Store.largeHeight);
        if (!largeIcon) {
            // The block is sound: it stays, and a later load tries again.
            NoteIconFault(kFaultNoResources);
            return false;
        }
        // A success arms the warning again, so that the next shortage is reported too.
        g_Store.shownFaults &= ~uint32_t(kFaultNoResources);
        width = g_Store.largeWidth;
        height = g_Store.largeHeight;
        return true;
    }
    if (id < kFirstResourceIconId || id > kLastProgramIconId) return false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    largeIcon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, g_Store.largeWidth, g_Store.largeHeight, 0));
    if (!largeIcon) return false;
    // A small icon that fails to load is no error: Draw and SmallIconOfId scale one from the large
    // icon when they need it.
    smallIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, SmallWidth(), SmallHeight(), 0));
    width = g_Store.largeWidth;
    height = g_Store.largeHeight;
    return true;
}

void IconRecord::Draw(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!Load()) return;
    // DrawIcon takes no size and draws at the system's large icon size, which is what width and
    // height hold. The small size is scaled once and kept in the record.
    if (w == width && h == height) {
        DrawIcon(dc, x, y, largeIcon);
    } else if (w == SmallWidth() && h == SmallHeight()) {
        if (!smallIcon) smallIcon = ScaledCopy(largeIcon, w, h);
        DrawIconEx(dc, x, y, smallIcon, w, h, 0, nullptr, DI_NORMAL);
    } else {
        // Other sizes are scaled anew for every call and freed again, so the record holds at most
        // two handles.
        HICON scaled = ScaledCopy(largeIcon, w, h);
        DrawIconEx(dc, x, y, scaled, w, h, 0, nullptr, DI_NORMAL);
        if (scaled) DestroyIcon(scaled);
    }
}

// Takes over both handles even when it returns null. The record has no number yet; the caller sets
// an id or lets AddIcon choose one.
IconRecord* NewIconRecord(HICON largeIcon, HICON smallIcon) {
    IconRecord* record = NewEmptyRecord(kUnnumberedIconId);
    if (!record) {
        if (largeIcon) DestroyIcon(largeIcon);
        if (smallIcon) DestroyIcon(smallIcon);
        return nullptr;
    }
    record->largeIcon = largeIcon;
    record->smallIcon = smallIcon ? smallIcon : ScaledCopy(largeIcon, SmallWidth(), SmallHeight());
    return record;
}

void DeleteIconRecord(IconRecord* record) {
    if (!record) return;
    record->DestroyIcons();
    OperatorDelete(record);
}

TaskLock& IconStoreLock() { return g_Store.lock; }

IconRecord* FindIcon(int32_t id) {
    return static_cast<IconRecord*>(g_Store.records.Search(kWithId, &id));
}

int32_t StoredIconCount() { return g_Store.records.Count(); }

IconRecord* StoredIconAt(int32_t index) { return static_cast<IconRecord*>(g_Store.records.GetAt(index)); }

// Takes the record over in every case, so the caller must go on with the returned id and not with
// the pointer; -1 means failure. The caller holds the store's lock.
int32_t AddIcon(IconRecord* record) {
    if (!record) return -1;
    if (record->id != kUnnumberedIconId) {
        // The store keeps its own record; the one handed over is freed.
        IconRecord* stored = FindIcon(record->id);
        if (stored) {
            // Read before the record may be freed on the next line.
            const int32_t id = record->id;
            // Handing over the stored record itself must not delete it.
            if (stored != record) DeleteIconRecord(record);
            return id;
        }
    }
    // Each way out below has to call LeaveNoSwitch once.
    EnterNoSwitch();
    IconCacheBlockHeader size;
    uint8_t* pixels = PixelsOf(record, &size);
    if (!pixels) {
        LeaveNoSwitch();
        DeleteIconRecord(record);
        SetTaskError(kErrSystemResource);
        return -1;
    }
    record->hash = HashIconPixels(pixels, IconPixelBytes(size.width, size.height));
    // File icons have the highest ids and so stand at the end of the sorted records; the first id
    // below 10000 ends the search.
    for (int32_t i = g_Store.records.Count() - 1; i >= 0; --i) {
        IconRecord* stored = static_cast<IconRecord*>(g_Store.records.GetAt(i));
        if (stored->id < kFirstFileIconId) break;
        // The cheap tests come first, because SamePixels may have to copy or render the stored
        // icon.
        if (stored->hash != record->hash || stored->width != size.width || stored->height != size.height) continue;
        if (SamePixels(stored, pixels, size)) {
            MemFree(pixels);
            LeaveNoSwitch();
            DeleteIconRecord(record);
            return stored->id;
        }
    }
    MemFree(pixels);
    // Numbers run upwards and are not reused after a removal, which CacheIsUpToDate relies on.
    record->id = g_Store.nextFileIconId++;
    InsertRecord(record);
    LeaveNoSwitch();
    return record->id;
}

// The handle still belongs to the record, so the caller must not destroy it. An unknown id or a
// failed load gives the fallback icon, and null if that cannot be loaded either.
HICON SmallIconOfId(int32_t id) {
    IconRecord* record = FindIcon(id);
    if (!record || !record->Load()) record = FindIcon(kFallbackIconId);
    if (!record || !record->Load()) return nullptr;
    if (!record->smallIcon) record->smallIcon = ScaledCopy(record->largeIcon, SmallWidth(), SmallHeight());
    return record->smallIcon;
}

// The mark carries a file icon through DropUnkeptRecords into the next cache file. An unknown id
// is ignored.
void KeepIcon(int32_t id) {
    g_Store.lock.Lock();
    if (IconRecord* record = FindIcon(id)) record->kept = true;
    g_Store.lock.Unlock();
}

// Starts a new round of marking: file icons that KeepIcon does not name again before SaveIconStore
// are dropped there.
void ClearKeptIcons() {
    g_Store.lock.Lock();
    for (int32_t i = 0; i < g_Store.records.Count(); ++i) static_cast<IconRecord*>(g_Store.records.GetAt(i))->kept = false;
    g_Store.lock.Unlock();
}

int32_t DriveIconId(char letter) {
    // Setting 0x20 folds capitals to small letters: 'C' (0x43) becomes 'c' (0x63), index 2. What
    // is not a letter falls outside 0 to 25 and gives 0.
    const int index = (letter | 0x20) - 'a';
    return index >= 0 && index < kDriveLetters ? g_Store.driveIconIds[index] : 0;
}

// Null brings NoShellIcons back, so g_ShellIcons can be called without a test.
void SetShellIconSource(ShellIconSource source) { g_ShellIcons = source ? source : NoShellIcons; }

bool LoadIconStore(const char* cachePath) {
    g_Store.records.Init(0, kById);
    g_Store.lock.Init(0);
    g_Store.cacheBytes = nullptr;
    g_Store.cacheSize = 0;
    g_Store.storedCount = 0;
    g_Store.lastStoredId = g_Store.nextFileIconId = kFirstFileIconId;
    memset(g_Store.driveIconIds, 0, sizeof g_Store.driveIconIds);
    g_Store.cachePath.InitCStr(cachePath);
    // Set before the check that can fail, so that SaveIconStore also frees a half-loaded store.
    // With the same path it then finds 0 icons against 0 stored and leaves the file alone.
    g_Store.started = true;
    g_Store.notedFaults = g_Store.shownFaults = 0;
    g_Store.reportScheduled = false;
    g_Store.largeWidth = GetSystemMetrics(SM_CXICON);
    g_Store.largeHeight = GetSystemMetrics(SM_CYICON);
    if (!g_Store.largeWidth || !g_Store.largeHeight) {
        SetTaskError(kErrSystemResource);
        return false;
    }
    // Needs the large size set above, which NewEmptyRecord copies into each record.
    ReadCache(cachePath);
    // Hooked up last, so that icons arrive only once nextFileIconId lies above the stored ids.
    g_FileTypeServices.addIcon = AddFileTypeIcon;
    g_DriveRescanHooks.addIcon = AddDriveIcon;
    return true;
}

bool AddStandardIcons() {
    // The picture at i gets the id kFirstSystemIconId + i, so order and length must match the id
    // constants.
    static const LPCSTR kSystemIcons[] = {IDI_APPLICATION, IDI_ASTERISK, IDI_EXCLAMATION,
                                          IDI_HAND,        IDI_QUESTION, IDI_WINLOGO};
    for (int32_t i = 0; i <= kLastSystemIconId - kFirstSystemIconId; ++i) {
        // The system shares this handle and it must not be destroyed; the record destroys its
        // icons, so it gets a copy.
        HICON shared = LoadIconA(nullptr, kSystemIcons[i]);
        IconRecord* record = NewIconRecord(static_cast<HICON>(CopyImage(shared, IMAGE_ICON, 0, 0, 0)), nullptr);
        if (!record) continue;
        record->id = kFirstSystemIconId + i;
        InsertRecord(record);
    }
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < kDriveLetters; ++letter) {
        // Bit 0 stands for A, so drive C is bit 2, the value 4.
        if (!(drives & (1u << letter))) continue;
        const char root[] = {char('A' + letter), ':', 0};
        HICON large = nullptr, small = nullptr;
        int32_t id = -1;
        if (g_ShellIcons(root, false, &large, &small)) id = AddIcon(NewIconRecord(large, small));
        // Drives with equal pictures get the same id from AddIcon. Without a shell picture, or
        // when AddIcon fails, id is -1 and the default drive icon is used.
        g_Store.driveIconIds[letter] = id > 0 ? id : kDefaultDriveIconId;
    }
    char windowsDirectory[MAX_PATH];
    if (GetWindowsDirectoryA(windowsDirectory, MAX_PATH)) {
        InsertShellFolderIcon(windowsDirectory, false, kClosedFolderIconId);
        InsertShellFolderIcon(windowsDirectory, true, kOpenFolderIconId);
    }
    // Filled after the shell's folder icons, which would otherwise find their ids already taken by
    // empty records.
    InsertEmptyRange(kFirstResourceIconId, kLastResourceIconId);
    InsertEmptyRange(kFirstDriveLetterIconId, kLastDriveLetterIconId);
    InsertEmptyRange(kFirstDesktopIconId, kLastDesktopIconId);
    InsertEmptyRange(kFirstFurtherIconId, kLastFurtherIconId);
    return true;
}

void SaveIconStore(const char* cachePath) {
    // A second call, or one without LoadIconStore before it, does nothing.
    if (!g_Store.started) return;
    // Comes before the comparison with the stored index, which counts only the icons that remain.
    DropUnkeptRecords();
    if (SaveConfigChosen && !CacheIsUpToDate(cachePath)) WriteCache(cachePath);
    ClearVectorWith(&g_Store.records, DestroyRecord);
    g_Store.records.FreeArray();
    // Must follow WriteCache, which copies the pixels of earlier stored icons out of these bytes.
    ForgetCacheBytes();
    g_Store.cachePath.Release();
    g_Store.started = false;
}
