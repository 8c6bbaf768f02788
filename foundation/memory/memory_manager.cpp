/*
 * Serves memory from two sources: while the pool is on, MemAlloc cuts requests up to
 * kMaxPoolRequest bytes from 48000-byte pool blocks, and the rest comes from the runtime heap. The
 * byte before a returned address names the source, so MemFree needs no size and still works after
 * ExitMemory. Free chunks hang in lists by size, and sizes can be read from both sides of a chunk
 * border, which lets PoolRelease merge neighbours. InitMemory turns the pool on and fixes the one
 * thread that may use it. When the heap fails, undo records and then a reserve are given up before
 * the program ends.
 */
#include "foundation/memory/memory_manager.h"

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/tasks/assert.h"
#include "foundation/memory/memory_layout.h"
#include "foundation/memory/memory_pool_checks.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/tasks/user_question.h"

using namespace memlayout;

namespace {

typedef unsigned char Byte;

constexpr size_t kStatusOffset = kChunkHeader - 1;
// A byte of the header without meaning; the pool check marks chunks there.
constexpr size_t kSpareOffset = 2;
constexpr size_t kFooterBytes = 4;
// Previous-size value of a chunk behind a large free chunk: the real size is
// the footer just before the header.
constexpr unsigned kPrevSizeInFooter = unsigned(kLargeChunk);
constexpr int kLargeList = kFreeLists - 1;
constexpr size_t kAddressAlignment = kIs32Bit ? 4 : 16;

constexpr int kLowMemoryTextId = 10;
constexpr int kOkButtonTextId = 1;

static_assert(kStatusOffset > kSpareOffset, "the spare byte lies between previous size and status");
static_assert(kLargeChunk < 0x10000 && kSentinelChunk < kLargeChunk, "previous sizes fit 16 bits");
static_assert(kPoolFreeChunk <= UINT32_MAX, "large sizes fit 32 bits");
static_assert(kHeapHeader % kAddressAlignment == 0, "heap addresses stay aligned");

// Requests of n bytes (1 to kMaxPoolRequest) take class kClassOf.of[n]; a
// small free chunk of size s lives in list kClassOf.of[s - kChunkHeader].
struct ClassTable {
    unsigned char of[kMaxPoolRequest + 1];
};

// n rises, so k can only move up, and it stops at the last class because kMaxPoolRequest is that
// class's capacity. In the 32-bit program 1 to 8 bytes give class 0 and 9 to 20 class 1; a free
// chunk of 24 bytes looks at index 20, again 1.
constexpr ClassTable MakeClassTable() {
    ClassTable table{};
    int k = 0;
    for (size_t n = 0; n <= kMaxPoolRequest; ++n) {
        while (ClassChunkSize(k) - kChunkHeader < n) ++k;
        table.of[n] = static_cast<unsigned char>(k);
    }
    return table;
}

constexpr ClassTable kClassOf = MakeClassTable();
static_assert(kClassOf.of[1] == 0 && kClassOf.of[kMaxPoolRequest] == kSizeClasses - 1, "class table");

// A list head looks like a free chunk's links, so that one set of link
// operations serves heads and chunks.
struct ListHead {
    Byte header[kChunkHeader];
    Byte* next;
    Byte* prev;
};
static_assert(offsetof(ListHead, next) == kNextLinkOffset && offsetof(ListHead, prev) == kPrevLinkOffset,
              "list heads match free chunks");

// Pool blocks are kept in a ring so that the check can find them; the links
// lie in front of each block, inside its heap block.
struct BlockLinks {
    BlockLinks* next;
    BlockLinks* prev;
};
constexpr size_t kBlockLinkBytes = (sizeof(BlockLinks) + kAddressAlignment - 1) / kAddressAlignment * kAddressAlignment;

void* RuntimeHeap(size_t size) { return malloc(size); }

ListHead g_Lists[kFreeLists];
BlockLinks g_Blocks = {&g_Blocks, &g_Blocks};
int g_BlockCount = 0;
// SetHeapAllocatorForTesting can replace this, but blocks go back through free, so a replacement
// must return null or memory that free accepts.
HeapAllocFunction g_HeapAlloc = RuntimeHeap;
void* g_Reserve = nullptr;
bool g_PoolOn = false;
DWORD g_GuiThreadId = 0;
bool g_InFatal = false;

// Field access goes through memcpy: the same bytes are links, sizes and
// user data at different times.
unsigned Status(const Byte* chunk) { return chunk[kStatusOffset]; }
void SetStatus(Byte* chunk, unsigned status) { chunk[kStatusOffset] = static_cast<Byte>(status); }

unsigned PrevSizeField(const Byte* chunk) {
    uint16_t value;
    memcpy(&value, chunk, sizeof value);
    return value;
}

void SetPrevSize(Byte* chunk, size_t size) {
    // From kLargeChunk up the field holds just a marker: in the 32-bit program a free chunk of
    // 47976 bytes is recorded as 84, and PrevChunkSize reads the real size from the footer.
    uint16_t value = static_cast<uint16_t>(size < kLargeChunk ? size : kPrevSizeInFooter);
    memcpy(chunk, &value, sizeof value);
}

uint32_t Load32(const Byte* at) {
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

void Store32(Byte* at, size_t value) {
    uint32_t narrow = static_cast<uint32_t>(value);
    memcpy(at, &narrow, sizeof narrow);
}

Byte* Link(const Byte* chunk, size_t offset) {
    Byte* link;
    memcpy(&link, chunk + offset, sizeof link);
    return link;
}

void SetLink(Byte* chunk, size_t offset, Byte* link) { memcpy(chunk + offset, &link, sizeof link); }

bool IsFreeStatus(unsigned status) { return status >= kFreeSmallBase; }
// In-use chunks stay below kLargeChunk, so their followers always hold
// their real size as previous size.
bool IsInUseStatus(unsigned status) {
    return status >= InUseStatus(kMinChunk) && status < InUseStatus(kLargeChunk);
}

// The inverse of InUseStatus: in the 32-bit program status 40 means 24 bytes; in the 64-bit one,
// which counts in units of 16, status 18 means 32.
size_t InUseChunkSize(const Byte* chunk) { return (Status(chunk) - kInUseBase) * kStatusUnit; }

size_t FreeChunkSize(const Byte* chunk) {
    unsigned status = Status(chunk);
    if (status == kFreeLargeStatus) return Load32(chunk + kLargeSizeOffset);
    return (status - kFreeSmallBase) * kStatusUnit;
}

size_t PrevChunkSize(const Byte* chunk) {
    unsigned field = PrevSizeField(chunk);
    return field == kPrevSizeInFooter ? Load32(chunk - kFooterBytes) : field;
}

int ListOf(size_t freeSize) { return freeSize < kLargeChunk ? kClassOf.of[freeSize - kChunkHeader] : kLargeList; }

Byte* Head(int list) { return reinterpret_cast<Byte*>(&g_Lists[list]); }
bool ListsReady() { return g_Lists[0].next != nullptr; }

// An empty list is a head linked to itself. Running this while pool blocks exist would lose their
// free chunks.
void ResetLists() {
    for (int list = 0; list < kFreeLists; ++list) {
        SetLink(Head(list), kNextLinkOffset, Head(list));
        SetLink(Head(list), kPrevLinkOffset, Head(list));
    }
}

// A neighbour may be a chunk or the head but not null, so first, last and sole entries need no
// special case. The chunk's own links stay stale.
void Unlink(Byte* chunk) {
    Byte* next = Link(chunk, kNextLinkOffset);
    Byte* prev = Link(chunk, kPrevLinkOffset);
    SetLink(prev, kNextLinkOffset, next);
    SetLink(next, kPrevLinkOffset, prev);
}

void AppendToList(int list, Byte* chunk) {
    Byte* head = Head(list);
    Byte* last = Link(head, kPrevLinkOffset);
    SetLink(chunk, kNextLinkOffset, head);
    SetLink(chunk, kPrevLinkOffset, last);
    SetLink(last, kNextLinkOffset, chunk);
    SetLink(head, kPrevLinkOffset, chunk);
}

// Marks a chunk free with its boundary tags and appends it to its list.
void PutFree(Byte* chunk, size_t size) {
    // The chunk must be in no list and have no free neighbour. Something follows it in any case,
    // if only the end sentinel, so its previous size can be written without a bounds test.
    Byte* follower = chunk + size;
    SetPrevSize(follower, size);
    if (size < kLargeChunk) {
        SetStatus(chunk, FreeSmallStatus(size));
    } else {
        SetStatus(chunk, kFreeLargeStatus);
        Store32(chunk + kLargeSizeOffset, size);
        Store32(follower - kFooterBytes, size);
    }
    AppendToList(ListOf(size), chunk);
}

void AssertGuiThread() { VEL_ASSERT(GetCurrentThreadId() == g_GuiThreadId); }

// The heap path of MemAlloc: warns and finally ends the program when the
// heap stays empty.
Byte* HeapAllocOrEnd(size_t size) {
    // A failure gives up undo records or the reserve and tries again; at 0 nothing is left, and
    // FatalOutOfMemory does not return. Callers therefore need no null test. The bracket covers
    // the heap call alone, since ReleaseEmergencyMemory may show a box.
    for (;;) {
        EnterNoSwitch();
        void* raw = g_HeapAlloc(size + kHeapHeader);
        LeaveNoSwitch();
        if (raw) {
            memset(raw, 0, kHeapHeader);
            return static_cast<Byte*>(raw) + kHeapHeader;
        }
        if (ReleaseEmergencyMemory() == 0) FatalOutOfMemory();
    }
}

// raw holds the ring links, then the block. In the 32-bit program the start sentinel takes bytes 0
// to 11 of the block, one free chunk the next 47976, and the end sentinel starts at 47988.
void AddPoolBlock(Byte* raw) {
    BlockLinks* links = reinterpret_cast<BlockLinks*>(raw);
    links->next = &g_Blocks;
    links->prev = g_Blocks.prev;
    g_Blocks.prev->next = links;
    g_Blocks.prev = links;
    ++g_BlockCount;

    Byte* block = raw + kBlockLinkBytes;
    Byte* first = block + kSentinelChunk;
    Byte* end = block + kEndSentinelOffset;
    memset(block, 0, kChunkHeader);
    memset(first, 0, kChunkHeader);
    memset(end, 0, kChunkHeader);
    // Both sentinels read as in use, so merging in PoolRelease stops at the edges of the block.
    SetStatus(block, InUseStatus(kSentinelChunk));
    SetStatus(end, InUseStatus(kSentinelChunk));
    SetPrevSize(first, kSentinelChunk);
    PutFree(first, kPoolFreeChunk);
}

// The block's chunks must be out of the free lists before this. The links start the heap block's
// user area, so MemFree finds the 0 before them and takes its heap path. Its no-switch bracket
// then lies inside that of the outer MemFree, so the brackets have to nest.
void ReleasePoolBlock(Byte* block) {
    BlockLinks* links = reinterpret_cast<BlockLinks*>(block - kBlockLinkBytes);
    links->prev->next = links->next;
    links->next->prev = links->prev;
    --g_BlockCount;
    MemFree(links);
}

// The first chunk that can serve a chunk of size s of class k.
Byte* FindFreeChunk(int k, size_t s) {
    for (int list = k; list < kLargeList; ++list) {
        Byte* head = Head(list);
        Byte* chunk = Link(head, kNextLinkOffset);
        if (chunk != head) return chunk;
    }
    Byte* head = Head(kLargeList);
    // For s = 112 in the 64-bit program a chunk of 128 would leave 16 bytes, less than the
    // smallest chunk of 32, so it is passed over. In the 32-bit program the first entry serves.
    for (Byte* chunk = Link(head, kNextLinkOffset); chunk != head; chunk = Link(chunk, kNextLinkOffset)) {
        // Where a granule is smaller than a chunk (64-bit), a large chunk one
        // granule above s can neither be cut nor handed out whole.
        if (kGranule >= kMinChunk || FreeChunkSize(chunk) - s >= kMinChunk) return chunk;
    }
    return nullptr;
}

// request must be 1 to kMaxPoolRequest. In the 32-bit program 10 bytes take class 1, a chunk of
// 24; cut from a fresh block's 47976 bytes it lies at the high end, and the free chunk shrinks to
// 47952 without leaving the large list.
void* PoolAlloc(size_t request) {
    int k = kClassOf.of[request];
    size_t size = ClassChunkSize(k);
    EnterNoSwitch();
    Byte* found = FindFreeChunk(k, size);
    if (!found) {
        // Outside the bracket: the heap path may ask the user.
        LeaveNoSwitch();
        Byte* raw = HeapAllocOrEnd(kBlockLinkBytes + kPoolBlockSize);
        EnterNoSwitch();
        AddPoolBlock(raw);
        found = FindFreeChunk(k, size);
        VEL_ASSERT(found != nullptr);
    }
    size_t foundSize = FreeChunkSize(found);
    size_t rest = foundSize - size;
    Byte* chunk;
    if (rest < kMinChunk) {
        // An exact fit, or (64-bit) a rest too small to be a free chunk.
        VEL_ASSERT(foundSize < kLargeChunk);
        // The follower already records foundSize as its previous size, so only the status is left
        // to set. size takes over the whole foundSize, or the spare granule would belong to no
        // chunk.
        Unlink(found);
        chunk = found;
        size = foundSize;
    } else {
        // Cut from the high end: a large rest keeps its place in its list.
        chunk = found + rest;
        // The cut makes new neighbours: this chunk now follows rest bytes, and the one behind it
        // follows size bytes instead of foundSize. A stale value would send PrevChunkSize to a
        // wrong header.
        SetPrevSize(chunk, rest);
        SetPrevSize(chunk + size, size);
        // A large rest needs its two size fields renewed and keeps its status. A rest that becomes
        // small changes status and list: 96 bytes less 24 leaves 72, which in the 32-bit program
        // belongs in the last small list.
        if (rest >= kLargeChunk) {
            Store32(found + kLargeSizeOffset, rest);
            Store32(chunk - kFooterBytes, rest);
        } else {
            Unlink(found);
            SetStatus(found, FreeSmallStatus(rest));
            AppendToList(ListOf(rest), found);
        }
    }
    SetStatus(chunk, InUseStatus(size));
    LeaveNoSwitch();
    return chunk + kChunkHeader;
}

// Merges the chunk with free neighbours on both sides. In the 32-bit program a chunk of 36 bytes
// between free ones of 24 and 48 becomes one of 108 at the lower neighbour's address; both
// neighbours leave their lists, as the result is listed afresh.
void PoolRelease(Byte* chunk) {
    size_t size = InUseChunkSize(chunk);
    Byte* start = chunk;
    Byte* next = chunk + size;
    if (IsFreeStatus(Status(next))) {
        size += FreeChunkSize(next);
        Unlink(next);
    }
    // Works for the first chunk of a block too: its previous size leads to the start sentinel,
    // which is in use.
    Byte* prev = chunk - PrevChunkSize(chunk);
    if (IsFreeStatus(Status(prev))) {
        size += FreeChunkSize(prev);
        Unlink(prev);
        start = prev;
        // The absorbed header must not pass for an in-use chunk if freed again.
        SetStatus(chunk, kFreeLargeStatus);
    }
    // Free neighbours are unlinked by now, so no list points into the block when it goes back to
    // the heap.
    if (size == kPoolFreeChunk) {
        ReleasePoolBlock(start - kSentinelChunk);
        return;
    }
    PutFree(start, size);
}

// The pool block whose chunks contain address, or null.
Byte* BlockHolding(const Byte* address) {
    for (BlockLinks* links = g_Blocks.next; links != &g_Blocks; links = links->next) {
        Byte* block = reinterpret_cast<Byte*>(links) + kBlockLinkBytes;
        if (address >= block + kSentinelChunk && address < block + kEndSentinelOffset) return block;
    }
    return nullptr;
}

}  // namespace

// With the pool on, the thread is checked for large requests too. A size of 0 or less gives null;
// a lack of memory does not, it ends the program.
void* MemAlloc(ptrdiff_t size) {
    if (size <= 0) return nullptr;
    if (g_PoolOn) {
        AssertGuiThread();
        if (size_t(size) <= kMaxPoolRequest) return PoolAlloc(size_t(size));
    }
    return HeapAllocOrEnd(size_t(size));
}

// The byte before the address decides: 0 is a heap block, 1 to 15 is neither kind, and from 16 up
// it is a pool chunk, which must carry an in-use status. Heap blocks are released without a thread
// check, pool chunks with one. g_PoolOn is not consulted, so chunks handed out before ExitMemory
// still return to their block.
void MemFree(void* address) {
    if (!address) return;
    Byte* user = static_cast<Byte*>(address);
    unsigned mark = user[-1];
    if (mark == 0) {
        EnterNoSwitch();
        free(user - kHeapHeader);
        LeaveNoSwitch();
        return;
    }
    VEL_ASSERT(mark >= kPoolStatusMin);
    AssertGuiThread();
    VEL_ASSERT(IsInUseStatus(mark));
    EnterNoSwitch();
    PoolRelease(user - kChunkHeader);
    LeaveNoSwitch();
}

// Asks the heap even for small sizes and reports failure with null instead of warning or ending
// the program.
void* TryAllocMem(ptrdiff_t size) {
    if (size <= 0) return nullptr;
    if (g_PoolOn) AssertGuiThread();
    EnterNoSwitch();
    Byte* raw = static_cast<Byte*>(g_HeapAlloc(size_t(size) + kHeapHeader));
    LeaveNoSwitch();
    if (!raw) return nullptr;
    memset(raw, 0, kHeapHeader);
    // Asked after the allocation, so success means that the reserve is held besides the new block;
    // otherwise the block goes back.
    if (IsMemoryLow()) {
        EnterNoSwitch();
        free(raw);
        LeaveNoSwitch();
        return nullptr;
    }
    return raw + kHeapHeader;
}

void* OperatorNew(size_t size) {
    // Beyond PTRDIFF_MAX the cast below would turn negative and MemAlloc would answer null, which
    // a plain new must not return.
    if (size > size_t(PTRDIFF_MAX)) FatalOutOfMemory();
    // A new of nothing still needs an address of its own.
    return MemAlloc(size == 0 ? 1 : ptrdiff_t(size));
}

void OperatorDelete(void* address) { MemFree(address); }

// More than a query: it tries to refill a reserve that ReleaseEmergencyMemory has given up. Too
// many tasks also count as low memory.
bool IsMemoryLow() {
    if (g_PoolOn) AssertGuiThread();
    EnterNoSwitch();
    if (!g_Reserve) g_Reserve = g_HeapAlloc(kEmergencyReserve);
    bool held = g_Reserve != nullptr;
    LeaveNoSwitch();
    return !held || TooManyTasks();
}

void InitMemory() {
    // The calling thread becomes the one that AssertGuiThread accepts, so this has to run on the
    // thread that will allocate.
    g_GuiThreadId = GetCurrentThreadId();
    // Chunks of blocks that are still alive stay listed.
    if (g_BlockCount == 0) ResetLists();
    g_PoolOn = true;
    EnterNoSwitch();
    if (!g_Reserve) g_Reserve = g_HeapAlloc(kEmergencyReserve);
    bool held = g_Reserve != nullptr;
    LeaveNoSwitch();
    if (!held) SetTaskError(kErrOutOfMemory);
}

void ExitMemory() {
    EnterNoSwitch();
    free(g_Reserve);
    g_Reserve = nullptr;
    LeaveNoSwitch();
    // Later requests go to the heap; pool chunks still find their way back
    // by their status byte.
    g_PoolOn = false;
}

// Returns 0 when nothing could be given up, else a positive number. When dropUndoRecords returns
// nonzero, the reserve is kept for a later failure.
ptrdiff_t ReleaseEmergencyMemory() {
    if (g_Upcalls.dropUndoRecords() != 0) return 1;
    EnterNoSwitch();
    void* reserve = g_Reserve;
    g_Reserve = nullptr;
    free(reserve);
    LeaveNoSwitch();
    if (!reserve) return 0;
    // Shown after the reserve is freed, so that its 65536 bytes are available while the box is up.
    g_Upcalls.showErrorBox1(kLowMemoryTextId, kOkButtonTextId);
    return ptrdiff_t(kEmergencyReserve);
}

void FatalOutOfMemory() {
    // A second call while the box or the exit handlers run ends at once.
    if (g_InFatal) std::_Exit(1);
    g_InFatal = true;
    UserQuestion question = {QuestionKind::Fatal, -1, "Error",
                             "Memory expired! V.E.L. will exit now. Possibly files, archives and"
                             "disk images that are open at the moment cannot be closed. Please check\n"
                             "these files after rebooting!",
                             MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL};
    AskUser(question);
    exit(1);
}

// The rising order is part of the result: where the destination overlaps the source from above,
// bytes just written are read again. With "ab" at 0, copying 4 bytes from 0 to 2 gives "ababab",
// which memmove would not.
void CopyBytesForward(void* destination, const void* source, ptrdiff_t count) {
    Byte* to = static_cast<Byte*>(destination);
    const Byte* from = static_cast<const Byte*>(source);
    for (ptrdiff_t i = 0; i < count; ++i) to[i] = from[i];
}

void MoveBytes(void* destination, const void* source, ptrdiff_t count) {
    // A negative count would become a huge size_t, so it is filtered out first. The areas may
    // overlap in either direction.
    if (count > 0) memmove(destination, source, size_t(count));
}

void SetHeapAllocatorForTesting(HeapAllocFunction allocator) {
    g_HeapAlloc = allocator ? allocator : RuntimeHeap;
}

// Pool checks

namespace {

// WalkBlock puts the first mark on free chunks, CheckList demands it and changes it to the second,
// and ClearMarks demands the second and writes 0. An entry listed twice is thus met with the
// second mark already set.
constexpr Byte kMarkUnlisted = 0xA5;
constexpr Byte kMarkListed = 0x5A;

struct CheckReport {
    char* message;
    size_t messageSize;

    bool Fail(const char* format, ...) {
        if (message && messageSize > 0) {
            va_list arguments;
            va_start(arguments, format);
            vsnprintf(message, messageSize, format, arguments);
            va_end(arguments);
            message[messageSize - 1] = '\0';
        }
        return false;
    }
};

unsigned long Offset(const Byte* chunk, const Byte* block) { return static_cast<unsigned long>(chunk - block); }

// Walks one block's chunks, marks its free chunks as not yet found in a
// list and counts them per list.
bool WalkBlock(Byte* block, int* freeCounts, PoolChunkVisitor visitor, void* context, CheckReport& report) {
    if (Status(block) != InUseStatus(kSentinelChunk))
        return report.Fail("block %p: start sentinel status %u", static_cast<void*>(block), Status(block));
    if (Status(block + kEndSentinelOffset) != InUseStatus(kSentinelChunk))
        return report.Fail("block %p: end sentinel status %u", static_cast<void*>(block),
                           Status(block + kEndSentinelOffset));
    size_t offset = kSentinelChunk;
    size_t prevSize = kSentinelChunk;
    bool prevFree = false;
    for (;;) {
        Byte* chunk = block + offset;
        unsigned field = PrevSizeField(chunk);
        unsigned expected = prevSize < kLargeChunk ? unsigned(prevSize) : kPrevSizeInFooter;
        if (field != expected)
            return report.Fail("block %p offset %lu: previous size %u, expected %u", static_cast<void*>(block),
                               Offset(chunk, block), field, expected);
        if (field == kPrevSizeInFooter && Load32(chunk - kFooterBytes) != prevSize)
            return report.Fail("block %p offset %lu: footer %lu, previous chunk has %lu", static_cast<void*>(block),
                               Offset(chunk, block), static_cast<unsigned long>(Load32(chunk - kFooterBytes)),
                               static_cast<unsigned long>(prevSize));
        // Comes after the tag tests, so the last chunk's size as recorded in the end sentinel is
        // verified too.
        if (offset == kEndSentinelOffset) return true;

        unsigned status = Status(chunk);
        size_t size;
        bool free;
        if (IsInUseStatus(status)) {
            size = InUseChunkSize(chunk);
            free = false;
        } else if (status >= FreeSmallStatus(kMinChunk) && status < FreeSmallStatus(kLargeChunk)) {
            size = FreeChunkSize(chunk);
            free = true;
        } else if (status == kFreeLargeStatus) {
            size = FreeChunkSize(chunk);
            free = true;
            if (size < kLargeChunk)
                return report.Fail("block %p offset %lu: large free chunk of %lu bytes", static_cast<void*>(block),
                                   Offset(chunk, block), static_cast<unsigned long>(size));
        } else {
            return report.Fail("block %p offset %lu: bad status %u", static_cast<void*>(block), Offset(chunk, block),
                               status);
        }
        // Accepted statuses give at least the smallest chunk, so the walk moves forward, and it
        // cannot pass the end sentinel. In the 32-bit program status 29 would mean 13 bytes and
        // fails the granule test.
        if (size % kGranule != 0 || size > kEndSentinelOffset - offset)
            return report.Fail("block %p offset %lu: bad size %lu", static_cast<void*>(block), Offset(chunk, block),
                               static_cast<unsigned long>(size));
        // PoolRelease merges free neighbours and hands back a wholly free block, so this state and
        // the next mean a damaged pool.
        if (free && prevFree)
            return report.Fail("block %p offset %lu: two free chunks side by side", static_cast<void*>(block),
                               Offset(chunk, block));
        if (free && size == kPoolFreeChunk)
            return report.Fail("block %p: wholly free but kept", static_cast<void*>(block));
        if (free) {
            ++freeCounts[ListOf(size)];
            chunk[kSpareOffset] = kMarkUnlisted;
        }
        // Called in mid-walk: a visitor that takes from the pool or frees to it would change
        // chunks the walk is still reading.
        if (visitor) visitor(PoolChunk{block, offset, size, !free}, context);
        prevSize = size;
        prevFree = free;
        offset += size;
    }
}

bool CheckList(int list, int freeChunks, CheckReport& report) {
    Byte* head = Head(list);
    Byte* prev = head;
    int count = 0;
    for (Byte* chunk = Link(head, kNextLinkOffset); chunk != head; prev = chunk, chunk = Link(chunk, kNextLinkOffset)) {
        // The count stops a list that runs in a circle, and the block lookup comes before the
        // entry's fields are read, so a stray link is reported instead of followed.
        if (++count > freeChunks)
            return report.Fail("list %d: more entries than the %d free chunks of its size", list, freeChunks);
        Byte* block = BlockHolding(chunk);
        if (!block) return report.Fail("list %d: entry %p outside every pool block", list, static_cast<void*>(chunk));
        if (Link(chunk, kPrevLinkOffset) != prev)
            return report.Fail("list %d: broken back link at %p", list, static_cast<void*>(chunk));
        if (chunk[kSpareOffset] != kMarkUnlisted)
            return report.Fail("list %d: entry at block %p offset %lu is no free chunk or listed twice", list,
                               static_cast<void*>(block), Offset(chunk, block));
        if (ListOf(FreeChunkSize(chunk)) != list)
            return report.Fail("list %d: chunk of %lu bytes in the wrong list", list,
                               static_cast<unsigned long>(FreeChunkSize(chunk)));
        chunk[kSpareOffset] = kMarkListed;
    }
    if (Link(head, kPrevLinkOffset) != prev) return report.Fail("list %d: head's back link is wrong", list);
    if (count != freeChunks)
        return report.Fail("list %d: %d entries for %d free chunks of its size", list, count, freeChunks);
    return true;
}

// Every free chunk must have been met in its list; the marks are cleared.
bool ClearMarks(Byte* block, CheckReport& report) {
    // Goes on after a missing entry so that the marks of later chunks are cleared too; the first
    // finding in the block is the one reported.
    bool ok = true;
    for (size_t offset = kSentinelChunk; offset < kEndSentinelOffset;) {
        Byte* chunk = block + offset;
        size_t size;
        if (IsFreeStatus(Status(chunk))) {
            size = FreeChunkSize(chunk);
            if (chunk[kSpareOffset] != kMarkListed && ok)
                ok = report.Fail("block %p offset %lu: free chunk in no list", static_cast<void*>(block),
                                 Offset(chunk, block));
            chunk[kSpareOffset] = 0;
        } else {
            size = InUseChunkSize(chunk);
        }
        offset += size;
    }
    return ok;
}

}  // namespace

// The steps build on each other: walking the blocks marks and counts the free chunks, the lists
// are then compared with marks and counts, and the marks are cleared last. message is empty on
// success. An early return leaves marks behind, which the next walk writes afresh on free chunks.
bool CheckMemoryPools(PoolChunkVisitor visitor, void* context, char* message, size_t messageSize) {
    CheckReport report = {message, messageSize};
    if (message && messageSize > 0) message[0] = '\0';
    int freeCounts[kFreeLists] = {};
    int blocks = 0;
    for (BlockLinks* links = g_Blocks.next; links != &g_Blocks; links = links->next) {
        // Bounds the loop when a damaged ring does not lead back to its head.
        if (++blocks > g_BlockCount) return report.Fail("more blocks in the ring than the %d counted", g_BlockCount);
        if (links->next->prev != links) return report.Fail("block ring broken after block %d", blocks);
        // ReleasePoolBlock relies on this 0; with another value MemFree would not take its heap
        // path.
        if (reinterpret_cast<Byte*>(links)[-1] != 0) return report.Fail("block %d is no heap block", blocks);
        if (!WalkBlock(reinterpret_cast<Byte*>(links) + kBlockLinkBytes, freeCounts, visitor, context, report))
            return false;
    }
    if (blocks != g_BlockCount) return report.Fail("%d blocks in the ring, %d counted", blocks, g_BlockCount);
    // Before InitMemory there are no lists to check, which is right as long as there are no
    // blocks.
    if (!ListsReady()) return blocks == 0 ? true : report.Fail("pool blocks without free lists");
    for (int list = 0; list < kFreeLists; ++list) {
        if (!CheckList(list, freeCounts[list], report)) return false;
    }
    bool ok = true;
    for (BlockLinks* links = g_Blocks.next; links != &g_Blocks; links = links->next) {
        if (!ClearMarks(reinterpret_cast<Byte*>(links) + kBlockLinkBytes, report)) ok = false;
    }
    return ok;
}

int PoolBlockCount() { return g_BlockCount; }

int FreeListLength(int list) {
    // -1 for a list number out of range, 0 before InitMemory has set up the heads.
    if (list < 0 || list >= kFreeLists) return -1;
    if (!ListsReady()) return 0;
    int count = 0;
    for (Byte* chunk = Link(Head(list), kNextLinkOffset); chunk != Head(list); chunk = Link(chunk, kNextLinkOffset))
        ++count;
    return count;
}

bool EmergencyReserveHeld() { return g_Reserve != nullptr; }

// Counts the whole chunk with its header, 0 for a heap block: in the 32-bit program a chunk given
// for 10 bytes is reported as 24. address must be one handed out and not yet freed.
size_t PoolChunkSizeAt(const void* address) {
    const Byte* user = static_cast<const Byte*>(address);
    if (user[-1] == 0) return 0;
    return InUseChunkSize(user - kChunkHeader);
}
