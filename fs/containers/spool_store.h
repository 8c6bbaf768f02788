#pragma once
#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/tasks/task_lock.h"
#include "fs/file_system.h"
#include "fs/containers/spool_free_list.h"
// Spools: byte strings of unknown final length (the packed data of new
// archive members, kept header bytes) that an archive holds until it is
// written back. A spool of at most 128 bytes stays in memory; longer ones
// live in extents of one shared temporary file on the temporary drive,
// made on first need and deleted with the last spool. Freed space is
// reused, lowest regions first. A spool is named by its index (0 or more).
//
// One spool is accessed at a time, under the store's lock:
//   CreateSpool, WriteSpool..., EndSpoolAccess;
//   OpenSpool, ReadSpool..., EndSpoolAccess;
//   FreeSpool.
// A spool filled or read piece by piece while the caller does other work
// in between (decoding, writing a file) takes the lock for each piece only:
//   AppendSpool... to a spool made with CreateSpool and EndSpoolAccess;
//   StartSpoolCursor, ReadSpoolPiece....
// A call that returns 0 has already released the lock; the caller must not
// call EndSpoolAccess after it. A task that wants the store while another
// task accesses a spool waits in CreateSpool, OpenSpool or FreeSpool. Calls
// out of order (no matching access, or the task holding the store asking
// for it again, which would wait for ever) fail and leave the lock alone.

struct FileSet;

// Spools up to this many bytes never touch the disk.
constexpr int32_t kSpoolMemoryLimit = 128;
// Extents start at multiples of this and take their length rounded up to it.
constexpr int32_t kSpoolUnit = 128;
// The spool table starts with this many slots and doubles when full, so
// that an archive of many members spools in linear time.
constexpr int32_t kSpoolTableGrowth = 16;
// SpoolRecord::extentCount of a spool whose bytes are in memory.
constexpr int32_t kSpoolInMemory = -1;

struct SpoolRecord {
    int64_t totalLength;
    // kSpoolInMemory, or the number of extents in the file.
    int32_t extentCount;
    int32_t extentCapacity;
    // In memory: totalLength bytes (null while empty).
    uint8_t* memory;
    // In the file: (offset, data length) of each extent, in data order.
    SpoolRegion* extents;
};

enum SpoolAccess : int32_t {
    kSpoolIdle = 0,
    kSpoolWriting = 1,
    kSpoolReading = 2,
};

struct SpoolStore {
    TaskLock lock;
    // The spool file: its reservation, drive (the set holds the reference),
    // handle and path; fileSet null while there is none.
    FileSet* fileSet;
    FileSystem* fileSystem;
    FileHandle file;
    FileNameString path;
    // Records by index; a free slot is null.
    SpoolRecord** table;
    int32_t capacity;
    int32_t liveCount;
    // Every slot below this one is taken: the search for a free slot starts
    // here, and still hands out the lowest free index.
    int32_t freeHint;
    // The file is in use up to here: the end of the last extent at its end.
    int64_t fileEnd;
    SpoolFreeList freeList;

    // The one spool being written or read.
    SpoolAccess access;
    SpoolRecord* current;
    int32_t currentIndex;
    // Writing: the free pair being filled (node null: at the file end) and
    // the bytes put into the current extent so far.
    SpoolFreeCursor filling;
    int64_t extentBytes;
    // Reading: the extent and the position in it (in memory: in the block).
    int32_t readExtent;
    int64_t readPosition;
    // Writing: the extents the spool had complete before this access (an
    // append), given back should the access fail.
    int32_t keptExtents;
};

// A place in a spool for ReadSpoolPiece.
struct SpoolCursor {
    int32_t index;
    int32_t extent;
    int64_t position;
};

// Start-up: the lock, an empty path, the empty free list.
void InitSpoolStore();
// Exit: frees spools still left (their file is closed and deleted, so call
// it while the file-system layer still stands), the free list, the path.
void ShutdownSpoolStore();

// Takes the lock (held until EndSpoolAccess) and starts a new empty spool
// held in memory; its index. -1 only for a call out of order.
int32_t CreateSpool();
// Appends bytes to the spool being written: 1. The spool file is made when
// the first spool outgrows memory. 0 when it cannot be made (a message has
// been shown) or on a failed seek or write: the spool is dropped and the
// lock released; after a failed write at the file's end the file is cut
// back there and the task error cleared, otherwise the error stays.
int WriteSpool(const void* data, int32_t length);
// Ends writing or reading and releases the lock: 1. 0 when the padding of
// a written spool could not be written (the spool is dropped). The task
// error standing at entry is kept on success.
int EndSpoolAccess();
// Takes the lock and positions at the start of a spool for reading: 1.
// 0 (lock released) for an unknown index or a failed seek.
int OpenSpool(int32_t index);
// Reads the next length bytes of the open spool: 1 when all were read;
// 0 (lock released, the spool stays) when the data ends first or a read
// fails.
int ReadSpool(void* buffer, int32_t length);
// Appends bytes to a spool that no access holds, in one access of its own
// (the lock is taken and released again): 1. The bytes go to a new extent
// (the lowest free region, else the file end). 0 for an unknown index, a
// call out of order, or a failed write: then the whole spool is dropped
// and its space given back (its index is free again).
int AppendSpool(int32_t index, const void* data, int32_t length);
// A cursor at the start of a spool.
void StartSpoolCursor(SpoolCursor* cursor, int32_t index);
// Reads the next length bytes at the cursor in one access of its own: 1
// when all were read; 0 when the spool ends first or is gone, a read fails,
// or the call is out of order.
int ReadSpoolPiece(SpoolCursor* cursor, void* buffer, int32_t length);
// Deletes a spool and gives its space back; the file shrinks when the
// space lay at its end and goes with the last spool. An unknown index
// changes nothing. The task error is kept as it was.
void FreeSpool(int32_t index);

// The store as it stands, for checks and tests.
const SpoolStore& GetSpoolStore();
// The record of a live spool; null for an unknown index.
const SpoolRecord* GetSpoolRecord(int32_t index);
