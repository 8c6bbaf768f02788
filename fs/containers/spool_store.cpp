/*
 * Holds byte strings whose final length is unknown while they are written, first in a small memory
 * block and past kSpoolMemoryLimit in extents of one shared temporary file. One global store keeps
 * the slot table, the free list and the state of the single access in progress, and its lock spans
 * that whole access. Bytes pass from WriteSpool through MoveToFile into the free regions in turn
 * and then to the file end. The free list and fileEnd stay as they were until EndSpoolAccess
 * settles a write, so DropCurrent can abandon a failed one without undoing bookkeeping. Whenever a
 * spool goes, CloseSpoolFile decides whether the file and the table go too.
 */
#include "fs/containers/spool_store.h"

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/native/temp_files.h"

namespace {

SpoolStore g_Store;

// Seek and transfer failures are kept apart because a failed transfer at the file end may have
// left bytes there that must be cut off, while a failed seek wrote nothing.
enum IoResult {
    kIoDone,
    kIoSeekFailed,
    kIoFailed,
};

// Integer division drops the remainder: 0 stays 0, 1 gives 128, 128 stays 128 and 300 gives 427 /
// 128 = 3 units, so 384.
int64_t RoundUpToUnit(int64_t size) { return (size + kSpoolUnit - 1) / kSpoolUnit * kSpoolUnit; }

void ResetPath() {
    g_Store.path.Release();
    g_Store.path.InitCStr("", kCaseUndecided);
}

// Calling into the store again while holding its lock would wait for ever.
bool HeldByCurrentTask() { return g_Store.lock.count > 0 && g_Store.lock.owner == CurrentTask(); }

// Takes no lock itself. While the table is null the capacity is 0, so each index is refused before
// the table is touched; a free slot answers null as well.
SpoolRecord* Lookup(int32_t index) {
    if (index < 0 || index >= g_Store.capacity) return nullptr;
    return g_Store.table[index];
}

// The record owns both blocks. A spool in memory has no extent array and one in the file has no
// memory block, so at least one pointer is null here.
void FreeRecord(SpoolRecord* record) {
    MemFree(record->memory);
    MemFree(record->extents);
    delete record;
}

// Appends an extent with no data yet; its length grows as bytes are written. The array grows 4, 8,
// 16 and so on, and growing moves it, so a reference from CurrentExtent must be fetched again
// after this call.
void AddExtent(SpoolRecord* record, int64_t offset) {
    if (record->extentCount == record->extentCapacity) {
        const int32_t capacity = record->extentCapacity ? record->extentCapacity * 2 : 4;
        SpoolRegion* grown = static_cast<SpoolRegion*>(MemAlloc(ptrdiff_t(sizeof(SpoolRegion)) * capacity));
        // The first growth has a null array to copy from, which memcpy must not be given.
        if (record->extentCount > 0)
            std::memcpy(grown, record->extents, sizeof(SpoolRegion) * size_t(record->extentCount));
        MemFree(record->extents);
        record->extents = grown;
        record->extentCapacity = capacity;
    }
    record->extents[record->extentCount++] = SpoolRegion{offset, 0};
}

// Needs a current spool with at least one extent; the -1 of a spool in memory would index before
// the array.
SpoolRegion& CurrentExtent() { return g_Store.current->extents[g_Store.current->extentCount - 1]; }

// Each seek and its read or write happen under the drive's lock. A failure
// always leaves a task error.
IoResult TransferAt(int64_t position, const void* data, void* buffer, int32_t count) {
    FileSystem* drive = g_Store.fileSystem;
    IoResult result = kIoDone;
    drive->Lock();
    if (drive->SetFilePosition(g_Store.file, position) != position) {
        result = kIoSeekFailed;
        // An error the drive has already set says more than the general one, which is used when
        // none stands.
        if (TakeTaskError(0) == kErrNone) SetTaskError(kErrSeekFailed);
    } else if ((data ? drive->WriteFile(g_Store.file, data, count) : drive->ReadFile(g_Store.file, buffer, count)) !=
               count) {
        // A transfer that moves fewer bytes than asked counts as failed too, for instance 100 of
        // 128.
        result = kIoFailed;
        if (TakeTaskError(0) == kErrNone) SetTaskError(data ? kErrDiskFull : kErrShortRead);
    }
    drive->Unlock();
    return result;
}

// The data pointer must not be null, since TransferAt takes a null one as a request to read.
IoResult WriteAt(int64_t position, const void* data, int32_t count) {
    return TransferAt(position, data, nullptr, count);
}

IoResult ReadAt(int64_t position, void* buffer, int32_t count) { return TransferAt(position, nullptr, buffer, count); }

// Reserves a temporary file and opens it; 1 on success. The reservation
// has made the file, so the open finds this process's own file.
int MakeSpoolFile() {
    FileSet* set = nullptr;
    FileSystem* drive = nullptr;
    if (!CreateTempFileSet(&set, &drive, &g_Store.path)) {
        ResetPath();
        return 0;
    }
    drive->Lock();
    const FileHandle file = drive->OpenFile(g_Store.path, kFileOpenReadWrite);
    drive->Unlock();
    if (file == kInvalidFileHandle) {
        // The open error is taken before the clean-up, whose own calls could replace it, and set
        // again afterwards.
        const int32_t error = TakeTaskError(1);
        DeleteTempFile(set, drive, g_Store.path);
        ResetPath();
        SetTaskError(error != kErrNone ? error : kErrFileOpenFailed);
        return 0;
    }
    // The store learns of the file only once it is open, so a non-null fileSet also means a usable
    // handle.
    g_Store.fileSet = set;
    g_Store.fileSystem = drive;
    g_Store.file = file;
    g_Store.fileEnd = 0;
    return 1;
}

// The file goes once no spool lives in it; the table and the free list go
// with the last spool. The task error is kept.
void CloseSpoolFile() {
    // With no spool left no extent is in use, so the free list and the file end can be reset
    // outright, which lets the test below pass.
    if (g_Store.liveCount == 0) {
        g_Store.freeList.Clear();
        g_Store.fileEnd = 0;
        MemFree(g_Store.table);
        g_Store.table = nullptr;
        g_Store.capacity = 0;
        g_Store.freeHint = 0;
    }
    // This can pass while spools still live in memory: when the last extents have been given back
    // and the file has shrunk to 0, the file goes and the table stays.
    if (!g_Store.fileSet || g_Store.fileEnd != 0 || !g_Store.freeList.IsEmpty()) return;
    const int32_t error = TakeTaskError(1);
    FileSystem* drive = g_Store.fileSystem;
    drive->Lock();
    drive->CloseFile(g_Store.file, 0);
    drive->Unlock();
    DeleteTempFile(g_Store.fileSet, drive, g_Store.path);
    g_Store.fileSet = nullptr;
    g_Store.fileSystem = nullptr;
    g_Store.file = kInvalidFileHandle;
    ResetPath();
    SetTaskError(error);
}

// A slot becomes free: the search for the lowest free one must see it.
void ReleaseSlot(int32_t index) {
    // Clears the slot but leaves the record to the caller, who still has to free it.
    g_Store.table[index] = nullptr;
    if (index < g_Store.freeHint) g_Store.freeHint = index;
}

// The lowest free slot, the table doubled when every slot is taken.
int32_t TakeFreeSlot() {
    // With slots 0, 1 and 3 taken and the hint at 2, this returns 2 and sets the hint to 3; the
    // next call steps over 3 and returns 4 or a later slot.
    int32_t index = g_Store.freeHint;
    while (index < g_Store.capacity && g_Store.table[index]) ++index;
    if (index == g_Store.capacity) {
        const int32_t capacity = g_Store.capacity > 0 ? g_Store.capacity * 2 : kSpoolTableGrowth;
        SpoolRecord** table = static_cast<SpoolRecord**>(MemAlloc(ptrdiff_t(sizeof(SpoolRecord*)) * capacity));
        if (g_Store.capacity > 0) std::memcpy(table, g_Store.table, sizeof(SpoolRecord*) * size_t(g_Store.capacity));
        // Null marks a free slot, so the new half must be cleared before any search reads it.
        for (int32_t slot = g_Store.capacity; slot < capacity; ++slot) table[slot] = nullptr;
        MemFree(g_Store.table);
        g_Store.table = table;
        g_Store.capacity = capacity;
    }
    // This holds only if the caller fills the slot before the next search, as CreateSpool does.
    g_Store.freeHint = index + 1;
    return index;
}

void EndAccess() {
    g_Store.access = kSpoolIdle;
    g_Store.current = nullptr;
    g_Store.currentIndex = -1;
    // The lock goes last: a waiting task may begin its own access at once and must find the store
    // idle.
    g_Store.lock.Unlock();
}

// Nothing lives beyond the file end: a failed write there is cut off again.
void CutBackToFileEnd() {
    FileSystem* drive = g_Store.fileSystem;
    drive->Lock();
    drive->SetEndOfFile(g_Store.file, g_Store.fileEnd);
    drive->Unlock();
    SetTaskError(kErrNone);
}

// The first count extents of a spool become free space; the file shrinks
// when that space lies at its end.
void GiveBackExtents(const SpoolRecord* record, int32_t count) {
    // FreeSpool passes -1 for a spool in memory, and then the loop does not run.
    for (int32_t extent = 0; extent < count; ++extent) {
        const SpoolRegion& region = record->extents[extent];
        // The rounded length matches the space taken when the extent was written: 300 bytes at
        // offset 256 give back 256 to 640.
        g_Store.freeList.FreeSpoolExtent(region.offset, RoundUpToUnit(region.length));
    }
    int64_t newEnd = 0;
    if (g_Store.freeList.TakeRegionEndingAt(g_Store.fileEnd, &newEnd)) {
        // The region's start becomes the new end: with the file end at 640 and a free region from
        // 256 to 640, the file shrinks to 256.
        g_Store.fileEnd = newEnd;
        FileSystem* drive = g_Store.fileSystem;
        drive->Lock();
        drive->SetEndOfFile(g_Store.file, newEnd);
        drive->Unlock();
    }
}

// Drops the spool being written after a failure and releases the lock.
// The extents of this access in free regions stay free: the free list only
// changes when an access is complete; those of earlier accesses (an
// append) are given back. cutBack: a write at the file end failed.
int DropCurrent(bool cutBack) {
    // The cut comes before the give-back, which may lower fileEnd and shrink the file further.
    if (cutBack) CutBackToFileEnd();
    if (g_Store.keptExtents > 0) GiveBackExtents(g_Store.current, g_Store.keptExtents);
    ReleaseSlot(g_Store.currentIndex);
    FreeRecord(g_Store.current);
    --g_Store.liveCount;
    // Must follow the lowered liveCount, which decides whether table and file can go.
    CloseSpoolFile();
    EndAccess();
    return 0;
}

// The spool outgrows memory: its bytes go to the lowest free region, or to
// the file end when none is free.
int MoveToFile(SpoolRecord* record) {
    if (!g_Store.fileSet && !MakeSpoolFile()) return DropCurrent(false);
    g_Store.filling = g_Store.freeList.First();
    const bool atFileEnd = g_Store.filling.node == nullptr;
    const int64_t place =
        atFileEnd ? g_Store.fileEnd : g_Store.filling.node->pairs[g_Store.filling.index].offset;
    // At most kSpoolMemoryLimit bytes, which equals one unit, so the block fits a free region of a
    // single unit and is not split.
    const int32_t size = static_cast<int32_t>(record->totalLength);
    // A spool whose first write is over the limit arrives here empty, with no block to write.
    if (size > 0) {
        const IoResult result = WriteAt(place, record->memory, size);
        if (result != kIoDone) return DropCurrent(result == kIoFailed && atFileEnd);
    }
    MemFree(record->memory);
    record->memory = nullptr;
    // Turns -1 into a count of 0; AddExtent uses the count as its index and would otherwise write
    // before the array.
    record->extentCount = 0;
    AddExtent(record, place);
    CurrentExtent().length = size;
    g_Store.extentBytes = size;
    return 1;
}

// Reads length bytes of a spool from (extent, position) on and advances
// them: 1, or 0 when the spool ends first or a read fails.
int ReadFromRecord(const SpoolRecord* record, int32_t* extentAt, int64_t* position, void* buffer, int32_t length) {
    if (length < 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (record->extentCount == kSpoolInMemory) {
        // With 100 bytes in all and the position at 90, a request for 20 fails and copies nothing,
        // as 10 remain.
        if (*position < 0 || record->totalLength - *position < length) return 0;
        if (length > 0) std::memcpy(out, record->memory + *position, size_t(length));
        *position += length;
        return 1;
    }
    while (length > 0) {
        // In the file the cursor moves with each chunk, so a failing call may have filled part of
        // the buffer. With extents of 128 and 50 bytes, 150 bytes asked from position 100 deliver
        // 28 and 50, then fail.
        if (*extentAt < 0 || *extentAt >= record->extentCount) return 0;
        const SpoolRegion& extent = record->extents[*extentAt];
        const int64_t rest = extent.length - *position;
        if (rest <= 0) {
            ++*extentAt;
            *position = 0;
            continue;
        }
        const int32_t chunk = rest < length ? static_cast<int32_t>(rest) : length;
        if (ReadAt(extent.offset + *position, out, chunk) != kIoDone) return 0;
        *position += chunk;
        out += chunk;
        length -= chunk;
    }
    return 1;
}

}  // namespace

void InitSpoolStore() {
    g_Store.lock.Init(0);
    g_Store.fileSet = nullptr;
    g_Store.fileSystem = nullptr;
    g_Store.file = kInvalidFileHandle;
    g_Store.path.InitCStr("", kCaseUndecided);
    g_Store.table = nullptr;
    g_Store.capacity = 0;
    g_Store.liveCount = 0;
    g_Store.freeHint = 0;
    g_Store.fileEnd = 0;
    g_Store.freeList.Init();
    g_Store.access = kSpoolIdle;
    g_Store.current = nullptr;
    g_Store.currentIndex = -1;
    g_Store.filling = SpoolFreeCursor{nullptr, 0};
    g_Store.extentBytes = 0;
    g_Store.readExtent = 0;
    g_Store.readPosition = 0;
    g_Store.keptExtents = 0;
}

void ShutdownSpoolStore() {
    for (int32_t index = 0; index < g_Store.capacity; ++index) {
        if (!g_Store.table[index]) continue;
        FreeRecord(g_Store.table[index]);
        g_Store.table[index] = nullptr;
    }
    // A count of 0 makes CloseSpoolFile drop the table and the free list and delete the file,
    // although the extents were not given back one by one.
    g_Store.liveCount = 0;
    g_Store.access = kSpoolIdle;
    g_Store.current = nullptr;
    CloseSpoolFile();
    g_Store.path.Release();
}

int32_t CreateSpool() {
    if (HeldByCurrentTask()) return -1;
    g_Store.lock.Lock();
    const int32_t index = TakeFreeSlot();
    SpoolRecord* record = new SpoolRecord{0, kSpoolInMemory, 0, nullptr, nullptr};
    g_Store.table[index] = record;
    ++g_Store.liveCount;
    g_Store.access = kSpoolWriting;
    g_Store.current = record;
    g_Store.currentIndex = index;
    // EndAccess leaves the cursor of the last write standing, so each new write has to set it.
    g_Store.filling = SpoolFreeCursor{nullptr, 0};
    g_Store.extentBytes = 0;
    g_Store.readExtent = 0;
    g_Store.readPosition = -1;
    g_Store.keptExtents = 0;
    return index;
}

int WriteSpool(const void* data, int32_t length) {
    if (g_Store.access != kSpoolWriting || !HeldByCurrentTask()) return 0;
    // A bad argument ends the access like a failed write, so that 0 from the task holding the lock
    // means it has been released.
    if (length < 0 || (!data && length > 0)) {
        SetTaskError(kErrWriteFailed);
        return DropCurrent(false);
    }
    SpoolRecord* record = g_Store.current;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (record->extentCount == kSpoolInMemory) {
        // A spool of 100 bytes takes 28 more in memory; with 29 it moves to the file.
        if (record->totalLength + length <= kSpoolMemoryLimit) {
            if (length == 0) return 1;
            const int32_t total = static_cast<int32_t>(record->totalLength);
            uint8_t* block = static_cast<uint8_t*>(MemAlloc(total + length));
            if (total > 0) std::memcpy(block, record->memory, size_t(total));
            std::memcpy(block + total, bytes, size_t(length));
            MemFree(record->memory);
            record->memory = block;
            record->totalLength += length;
            return 1;
        }
        // On failure the record has already been freed and must not be touched again.
        if (!MoveToFile(record)) return 0;
    }
    while (length > 0) {
        // Fetched anew in each round, because AddExtent below may move the array.
        SpoolRegion& extent = CurrentExtent();
        int32_t chunk = length;
        const bool atFileEnd = g_Store.filling.node == nullptr;
        if (!atFileEnd) {
            const SpoolRegion& pair = g_Store.filling.node->pairs[g_Store.filling.index];
            const int64_t room = pair.length - g_Store.extentBytes;
            if (room <= 0) {
                // This free region is full: go on in the next one, else at the file end.
                g_Store.filling = g_Store.freeList.Next(g_Store.filling);
                const int64_t offset = g_Store.filling.node
                                           ? g_Store.filling.node->pairs[g_Store.filling.index].offset
                                           : g_Store.fileEnd;
                AddExtent(record, offset);
                g_Store.extentBytes = 0;
                // Nothing was written in this round. With 300 bytes and a free region of 256, the
                // first 256 go there and the other 44 to the next place.
                continue;
            }
            if (room < chunk) chunk = static_cast<int32_t>(room);
        }
        const IoResult result = WriteAt(extent.offset + g_Store.extentBytes, bytes, chunk);
        if (result != kIoDone) return DropCurrent(result == kIoFailed && atFileEnd);
        extent.length += chunk;
        g_Store.extentBytes += chunk;
        record->totalLength += chunk;
        bytes += chunk;
        length -= chunk;
    }
    return 1;
}

int EndSpoolAccess() {
    if (g_Store.access == kSpoolIdle || !HeldByCurrentTask()) return 0;
    // A read, or a spool still in memory, has taken no file space and has nothing to settle.
    if (g_Store.access == kSpoolWriting && g_Store.current->extentCount != kSpoolInMemory) {
        const int32_t error = TakeTaskError(0);
        const int64_t rounded = RoundUpToUnit(g_Store.extentBytes);
        if (!g_Store.filling.node) {
            // With 300 bytes in the last extent the rounded length is 384 and the padding 84; it
            // stays below one unit, so kZeros is long enough. A reused region needs none, as the
            // file already reaches past it.
            const int32_t padding = static_cast<int32_t>(rounded - g_Store.extentBytes);
            if (padding > 0) {
                static const uint8_t kZeros[kSpoolUnit] = {};
                const IoResult result = WriteAt(CurrentExtent().offset + g_Store.extentBytes, kZeros, padding);
                if (result != kIoDone) return DropCurrent(result == kIoFailed);
            }
            // The last extent began at the old file end, which stood still during the access.
            g_Store.fileEnd += rounded;
            // Writing at the end means every free region was used up on the way.
            g_Store.freeList.Clear();
        } else {
            g_Store.freeList.ConsumeUpTo(g_Store.filling, rounded);
        }
        SetTaskError(error);
    }
    EndAccess();
    return 1;
}

int OpenSpool(int32_t index) {
    if (HeldByCurrentTask()) return 0;
    g_Store.lock.Lock();
    SpoolRecord* record = Lookup(index);
    if (!record) {
        // No access state has been set yet, so the lock alone is released.
        g_Store.lock.Unlock();
        return 0;
    }
    g_Store.access = kSpoolReading;
    g_Store.current = record;
    g_Store.currentIndex = index;
    g_Store.readExtent = 0;
    g_Store.readPosition = 0;
    if (record->extentCount > 0) {
        FileSystem* drive = g_Store.fileSystem;
        drive->Lock();
        // A seek that fails here is reported early; later reads seek for themselves and do not
        // depend on this position.
        const int64_t position = drive->SetFilePosition(g_Store.file, record->extents[0].offset);
        drive->Unlock();
        if (position != record->extents[0].offset) {
            EndAccess();
            return 0;
        }
    }
    return 1;
}

int ReadSpool(void* buffer, int32_t length) {
    if (g_Store.access != kSpoolReading || !HeldByCurrentTask()) return 0;
    if (ReadFromRecord(g_Store.current, &g_Store.readExtent, &g_Store.readPosition, buffer, length)) return 1;
    EndAccess();
    return 0;
}

int AppendSpool(int32_t index, const void* data, int32_t length) {
    if (HeldByCurrentTask()) return 0;
    g_Store.lock.Lock();
    SpoolRecord* record = Lookup(index);
    if (!record) {
        g_Store.lock.Unlock();
        return 0;
    }
    g_Store.access = kSpoolWriting;
    g_Store.current = record;
    g_Store.currentIndex = index;
    g_Store.filling = SpoolFreeCursor{nullptr, 0};
    g_Store.extentBytes = 0;
    // Counted before the new extent is added: that one still lies in space the free list or the
    // file end calls unused, so giving it back would free it twice.
    g_Store.keptExtents = record->extentCount == kSpoolInMemory ? 0 : record->extentCount;
    if (record->extentCount != kSpoolInMemory) {
        // The new bytes start an extent of their own where free space is.
        g_Store.filling = g_Store.freeList.First();
        AddExtent(record, g_Store.filling.node ? g_Store.filling.node->pairs[g_Store.filling.index].offset
                                               : g_Store.fileEnd);
    }
    // WriteSpool has dropped the spool and released the lock when it fails.
    if (!WriteSpool(data, length)) return 0;
    return EndSpoolAccess();
}

void StartSpoolCursor(SpoolCursor* cursor, int32_t index) {
    cursor->index = index;
    cursor->extent = 0;
    cursor->position = 0;
}

int ReadSpoolPiece(SpoolCursor* cursor, void* buffer, int32_t length) {
    if (HeldByCurrentTask()) return 0;
    g_Store.lock.Lock();
    // The index is looked up for each piece, since the spool may have been freed while no lock was
    // held.
    SpoolRecord* record = Lookup(cursor->index);
    const int read = record && ReadFromRecord(record, &cursor->extent, &cursor->position, buffer, length);
    g_Store.lock.Unlock();
    return read;
}

void FreeSpool(int32_t index) {
    if (HeldByCurrentTask()) return;
    const int32_t error = TakeTaskError(0);
    g_Store.lock.Lock();
    SpoolRecord* record = Lookup(index);
    if (record) {
        // The extents are read from the record, so this comes before FreeRecord.
        GiveBackExtents(record, record->extentCount);
        ReleaseSlot(index);
        FreeRecord(record);
        --g_Store.liveCount;
        CloseSpoolFile();
    }
    g_Store.lock.Unlock();
    SetTaskError(error);
}

const SpoolStore& GetSpoolStore() { return g_Store; }

const SpoolRecord* GetSpoolRecord(int32_t index) { return Lookup(index); }
