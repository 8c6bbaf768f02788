/*
 * Exercises the memory manager through its allocation and free calls, then looks at the resulting
 * addresses, free lists, block count and chunk tags. The fixture puts a scripted heap under the
 * manager before InitMemory, and a test makes that heap fail by setting g_Heap. TearDown demands a
 * consistent pool without blocks before it calls ExitMemory, so a test has to free what it took.
 * Cases expected to end the process run as child cases, and tests in the parent judge them by exit
 * code and printed output.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/memory_layout.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "foundation/memory/memory_pool_checks.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/upcalls.h"
#include "tests/support/child_process.h"
#include "tests/support/question_script.h"

using namespace memlayout;

namespace {

typedef unsigned char Byte;

// Addresses must be multiples of this, for pool chunks and heap blocks alike.
constexpr size_t kAlignment = kIs32Bit ? 4 : 16;
// The last free list collects free chunks of kLargeChunk bytes and more, whatever their size; the
// lists before it hold one size each.
constexpr int kLargeList = kFreeLists - 1;

// A heap whose failures a test arranges.
struct HeapScript {
    size_t failFrom = SIZE_MAX;  // requests of this size or more fail...
    // Counts down with each refusal. At 1, the first large request fails and a retry succeeds; at
    // INT_MAX, retries fail as well.
    int failures = 0;            // ...this many times
    bool failReserve = false;    // requests for the emergency reserve fail
};
// Shared by the tests and ScriptedHeap. SetUp puts the defaults back, with which nothing fails.
HeapScript g_Heap;

void* ScriptedHeap(size_t size) {
    // The reserve is recognised by its size alone. Testing it first means that refusing it does
    // not use up one of the counted failures.
    if (g_Heap.failReserve && size == kEmergencyReserve) return nullptr;
    if (size >= g_Heap.failFrom && g_Heap.failures > 0) {
        --g_Heap.failures;
        return nullptr;
    }
    return malloc(size);
}

// Returned as an AssertionResult so that a failing expectation prints what the walker found wrong.
testing::AssertionResult PoolConsistent() {
    char message[300];
    if (CheckMemoryPools(nullptr, nullptr, message, sizeof message)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << message;
}

void CollectChunk(const PoolChunk& chunk, void* context) {
    static_cast<std::vector<PoolChunk>*>(context)->push_back(chunk);
}

// Lists the pool's chunks in the order the walker visits them. Tests that index the result rely on
// rising offsets within a block.
std::vector<PoolChunk> PoolChunks() {
    std::vector<PoolChunk> chunks;
    EXPECT_TRUE(CheckMemoryPools(CollectChunk, &chunks, nullptr, 0));
    return chunks;
}

std::vector<PoolChunk> FreeChunks() {
    std::vector<PoolChunk> free;
    for (const PoolChunk& chunk : PoolChunks())
        if (!chunk.inUse) free.push_back(chunk);
    return free;
}

// The chunk header ends where the caller's bytes begin, so stepping back by its size finds the
// start of the chunk.
const Byte* HeaderOf(const void* address) { return static_cast<const Byte*>(address) - kChunkHeader; }

// Below kLargeChunk there is one list per granule step: kMinChunk belongs to list 0 and kMinChunk
// + 2 * kGranule to list 2.
int ListOfFreeSize(size_t size) { return size < kLargeChunk ? int((size - kMinChunk) / kGranule) : kLargeList; }

class MemoryManagerTest : public testing::Test {
protected:
    void SetUp() override {
        g_Heap = HeapScript();
        // Has to come before InitMemory, which takes the emergency reserve from whatever allocator
        // is set at that moment.
        SetHeapAllocatorForTesting(ScriptedHeap);
        InitMemory();
        // InitMemory reports a reserve it could not get through the task error, so this and the
        // next check establish a normal start.
        ASSERT_EQ(TakeTaskError(1), kErrNone);
        ASSERT_TRUE(EmergencyReserveHeld());
        ASSERT_EQ(PoolBlockCount(), 0) << "an earlier test left pool chunks behind";
    }
    void TearDown() override {
        // Both checks must run before ExitMemory, while the manager is still in the state the test
        // left.
        EXPECT_TRUE(PoolConsistent());
        EXPECT_EQ(PoolBlockCount(), 0) << "pool chunks left behind";
        ExitMemory();
        SetHeapAllocatorForTesting(nullptr);
        ResetFoundationUpcalls();
        // Takes an error the test may have left behind, so that the check in the next SetUp sees
        // what InitMemory itself reports.
        TakeTaskError(1);
    }
};

TEST_F(MemoryManagerTest, SizesOfZeroOrBelowGiveNull) {
    // PTRDIFF_MIN is the sharpest case: read as an unsigned size it would be an enormous request
    // instead of a negative one.
    for (ptrdiff_t size : {ptrdiff_t(0), ptrdiff_t(-5), ptrdiff_t(PTRDIFF_MIN)}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(MemAlloc(size), nullptr);
        EXPECT_EQ(TryAllocMem(size), nullptr);
    }
    MemFree(nullptr);
    EXPECT_EQ(PoolBlockCount(), 0);
}

TEST_F(MemoryManagerTest, NewOfNothingGivesDistinctAddresses) {
    // C++ demands a usable, distinct address even for zero bytes, so operator new cannot pass on
    // the null that MemAlloc(0) returns.
    void* a = OperatorNew(0);
    void* b = OperatorNew(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    OperatorDelete(a);
    OperatorDelete(b);
}

// Each class's largest request fills its chunk to the last byte (the walker
// would see a trampled neighbour); one byte more takes the next class, and
// one byte above the largest pool request goes to the heap.
TEST_F(MemoryManagerTest, RequestsTakeTheSmallestFittingClass) {
    struct Case {
        size_t request;
        size_t chunk;  // 0: a heap block
    };
    std::vector<Case> cases = {{1, kMinChunk}};
    for (int k = 0; k < kSizeClasses; ++k) {
        size_t largest = ClassChunkSize(k) - kChunkHeader;
        // A class holds its chunk size less the header. With 32-bit chunks of 72 bytes and a
        // 4-byte header that is 68, so 69 already needs the heap.
        cases.push_back({largest, ClassChunkSize(k)});
        cases.push_back({largest + 1, k + 1 < kSizeClasses ? ClassChunkSize(k + 1) : 0});
    }
    if (kIs32Bit) {
        cases.push_back({68, 72});
        cases.push_back({69, 0});
    }
    // Nothing is freed until the whole table has run, so no chunk released by an earlier case
    // takes part in a later one.
    std::vector<void*> held;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Byte* p = static_cast<Byte*>(MemAlloc(ptrdiff_t(c.request)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolChunkSizeAt(p), c.chunk);
        if (c.chunk == 0) {
            // The header bytes of a heap block are zero, while the last header byte of a pool
            // chunk is at least kPoolStatusMin. That byte tells the two kinds apart.
            for (size_t i = 1; i <= kHeapHeader; ++i) {
                EXPECT_EQ(p[-ptrdiff_t(i)], 0) << "heap header byte " << i;
            }
        } else {
            EXPECT_GE(p[-1], kPoolStatusMin);
        }
        memset(p, 0xFF, c.request);
        held.push_back(p);
    }
    EXPECT_TRUE(PoolConsistent());
    for (void* p : held) MemFree(p);
}

// A block's free chunk holds kPoolFreeChunk / kMinChunk smallest chunks.
// With 12-byte chunks that is 47,976 / 12 = 3,998 exactly; with the 64-bit
// layout 47,984 / 32 = 1,499, the last one taking the 16 bytes that could
// not be a free chunk of their own. The request after them needs a new block.
TEST_F(MemoryManagerTest, SmallestRequestsFillABlockExactlyThenStartAnother) {
    const size_t perBlock = kPoolFreeChunk / kMinChunk;
    if (kIs32Bit) {
        EXPECT_EQ(perBlock, 3998u);
    }
    // Two more than one block holds, so the second block is in use when the freeing starts.
    const size_t total = perBlock + 2;

    enum Order { Forward, Backward, Shuffled };
    for (Order order : {Forward, Backward, Shuffled}) {
        SCOPED_TRACE(order);
        std::vector<void*> held;
        for (size_t i = 0; i < perBlock; ++i) held.push_back(MemAlloc(1));
        EXPECT_EQ(PoolBlockCount(), 1);
        std::vector<PoolChunk> chunks = PoolChunks();
        size_t used = 0;
        for (const PoolChunk& chunk : chunks) {
            EXPECT_TRUE(chunk.inUse) << "offset " << chunk.offset;
            used += chunk.size;
        }
        EXPECT_EQ(chunks.size(), perBlock);
        // The sizes must add up to the whole block. In the 64-bit layout 1,499 * 32 is 47,968, and
        // the last chunk's extra 16 bytes make it 47,984.
        EXPECT_EQ(used, kPoolFreeChunk);
        while (held.size() < total) held.push_back(MemAlloc(1));
        EXPECT_EQ(PoolBlockCount(), 2);

        if (order == Backward) {
            std::vector<void*> reversed(held.rbegin(), held.rend());
            held.swap(reversed);
        } else if (order == Shuffled) {
            // The fixed seed gives the same shuffle on each run, so a failure can be repeated.
            std::mt19937 random(20240607);
            for (size_t i = held.size() - 1; i > 0; --i) std::swap(held[i], held[random() % (i + 1)]);
        }
        for (size_t i = 0; i < held.size(); ++i) {
            MemFree(held[i]);
            // Walking the pool after each single free lets a failure name the first free that
            // damaged the tags.
            ASSERT_TRUE(PoolConsistent()) << "after freeing " << i + 1;
            // Allocation order: the first block goes back with its last chunk.
            if (order == Forward && i + 1 == perBlock) {
                EXPECT_EQ(PoolBlockCount(), 1);
            }
        }
        EXPECT_EQ(PoolBlockCount(), 0);
        // A block that goes back must take its free chunk off the lists, or a list would point
        // into memory the pool no longer has.
        for (int list = 0; list < kFreeLists; ++list) EXPECT_EQ(FreeListLength(list), 0) << "list " << list;
    }
}

// Chunks are cut from the high end, so successive requests lie downwards.
// Freeing the lowest, the highest and then the middle one of three
// neighbours leaves one free chunk of all three, small or large.
TEST_F(MemoryManagerTest, ThreeNeighboursFreedFirstThirdSecondMergeIntoOne) {
    for (size_t request : {size_t(1), kMaxPoolRequest}) {
        SCOPED_TRACE(request);
        // A request of 1 falls in the first class and kMaxPoolRequest in the last, which covers
        // both ends of the size range.
        const size_t size = ClassChunkSize(int(request <= kMinChunk - kChunkHeader ? 0 : kSizeClasses - 1));
        // The guards stay in use on both sides of the three chunks. Without guardLow, freeing the
        // first one would merge it with the block's remainder.
        void* guardHigh = MemAlloc(ptrdiff_t(request));
        void* third = MemAlloc(ptrdiff_t(request));
        void* second = MemAlloc(ptrdiff_t(request));
        void* first = MemAlloc(ptrdiff_t(request));
        void* guardLow = MemAlloc(ptrdiff_t(request));
        ASSERT_EQ(HeaderOf(second) + size, HeaderOf(third));
        ASSERT_EQ(HeaderOf(first) + size, HeaderOf(second));

        MemFree(first);
        MemFree(third);
        // The two freed chunks are still separated by the second one, so they sit unmerged on the
        // list of their size.
        EXPECT_EQ(FreeListLength(ListOfFreeSize(size)), 2);
        EXPECT_EQ(FreeChunks().size(), 3u);  // two and the block's remainder

        MemFree(second);
        std::vector<PoolChunk> free = FreeChunks();
        ASSERT_EQ(free.size(), 2u);
        // The block's remainder lies at the low end and comes first in the walk, so the merged
        // chunk is the second entry.
        const PoolChunk& merged = free[1];
        EXPECT_EQ(static_cast<const Byte*>(merged.block) + merged.offset, HeaderOf(first));
        EXPECT_EQ(merged.size, 3 * size);
        int mergedList = ListOfFreeSize(3 * size);
        for (int list = 0; list < kFreeLists; ++list) {
            // The comparisons count as 0 or 1. Three 12-byte chunks give 36 bytes with a list of
            // their own, so two lists hold one chunk each. Three 72-byte chunks give 216, which
            // joins the remainder on the large list and makes 2 there.
            int expected = (list == mergedList) + (list == kLargeList);
            EXPECT_EQ(FreeListLength(list), expected) << "list " << list;
        }
        MemFree(guardLow);
        MemFree(guardHigh);
        EXPECT_EQ(PoolBlockCount(), 0);
    }
}

// The largest class meets a free chunk of exactly kLargeChunk bytes at the
// head of the large list. With 12-byte steps the rest (12) is a chunk of its
// own; with the 64-bit layout the rest (16) is too small to be free, and the
// whole chunk cannot be handed out either (in-use chunks stay below
// kLargeChunk), so the request must come from the next large chunk.
TEST_F(MemoryManagerTest, LargestClassMeetsAFreeChunkJustAboveIt) {
    static_assert(kLargeChunk % kMinChunk == 0, "smallest chunks tile a large one");
    // In the 32-bit layout a large chunk is 72 + 12 = 84 bytes, so seven 12-byte chunks tile it.
    const size_t pieces = kLargeChunk / kMinChunk;
    void* guardHigh = MemAlloc(1);
    std::vector<void*> tile;
    for (size_t i = 0; i < pieces; ++i) tile.push_back(MemAlloc(1));
    void* guardLow = MemAlloc(1);
    // Lies between guardLow and the remainder. Freeing it later merges it with the remainder,
    // which is then linked into its list anew.
    void* lowest = MemAlloc(1);
    for (void* p : tile) MemFree(p);
    MemFree(lowest);  // the block's remainder moves behind the tile's chunk
    ASSERT_EQ(FreeListLength(kLargeList), 2);
    std::vector<PoolChunk> free = FreeChunks();
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(free[1].size, kLargeChunk);

    void* p = MemAlloc(ptrdiff_t(kMaxPoolRequest));
    // The chunk in use must have exactly the class size, wherever it was cut from; an oversized
    // one would break the limit for chunks in use.
    EXPECT_EQ(PoolChunkSizeAt(p), ClassChunkSize(kSizeClasses - 1));
    memset(p, 0xFF, kMaxPoolRequest);
    EXPECT_TRUE(PoolConsistent());
    MemFree(p);
    MemFree(guardLow);
    MemFree(guardHigh);
}

// Mixed sizes, pool and heap, in random order: the contents written survive
// until freed, addresses are aligned, and the tags stay consistent.
TEST_F(MemoryManagerTest, RandomAllocationsKeepContentsAndTags) {
    struct Held {
        Byte* address;
        size_t size;
        unsigned seed;
    };
    auto fill = [](const Held& h) {
        // The factor 7 makes neighbouring bytes differ, so contents shifted by a byte are noticed
        // as well as overwritten ones. The sum wraps to one byte, and the pattern repeats after
        // 256 bytes.
        for (size_t i = 0; i < h.size; ++i) h.address[i] = Byte(h.seed + i * 7);
    };
    auto intact = [](const Held& h) {
        for (size_t i = 0; i < h.size; ++i)
            if (h.address[i] != Byte(h.seed + i * 7)) return false;
        return true;
    };
    for (unsigned seed : {1u, 77u, 4099u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<Held> held;
        unsigned serial = 0;
        for (int step = 0; step < 4000; ++step) {
            // About 60 in 100 steps allocate up to step 2500 and 40 afterwards, so the pool first
            // grows by some 500 blocks and then shrinks. An empty list forces an allocation, which
            // also keeps the modulo below from dividing by zero.
            bool allocate = held.empty() || random() % 100 < (step < 2500 ? 60u : 40u);
            if (allocate) {
                // Some 85 in 100 requests lie in 1 to kMaxPoolRequest; the others are 1 to 500
                // bytes above it and go to the heap.
                size_t size = random() % 100 < 85 ? 1 + random() % kMaxPoolRequest
                                                  : kMaxPoolRequest + 1 + random() % 500;
                Held h = {static_cast<Byte*>(MemAlloc(ptrdiff_t(size))), size, ++serial * 13};
                ASSERT_NE(h.address, nullptr);
                ASSERT_EQ(uintptr_t(h.address) % kAlignment, 0u) << "size " << size;
                EXPECT_EQ(PoolChunkSizeAt(h.address) != 0, size <= kMaxPoolRequest);
                fill(h);
                held.push_back(h);
            } else {
                size_t index = random() % held.size();
                ASSERT_TRUE(intact(held[index])) << "step " << step;
                MemFree(held[index].address);
                // Filling the gap with the last element removes an entry without moving the
                // others; the order of held does not matter.
                held[index] = held.back();
                held.pop_back();
            }
            if (step % 100 == 0) {
                ASSERT_TRUE(PoolConsistent()) << "step " << step;
                for (const Held& h : held) ASSERT_TRUE(intact(h)) << "step " << step;
            }
        }
        for (const Held& h : held) {
            ASSERT_TRUE(intact(h));
            MemFree(h.address);
        }
        EXPECT_EQ(PoolBlockCount(), 0);
    }
}

TEST_F(MemoryManagerTest, HeapAddressesAreAligned) {
    for (ptrdiff_t size : {ptrdiff_t(1), ptrdiff_t(kMaxPoolRequest + 1), ptrdiff_t(1000), ptrdiff_t(100000)}) {
        SCOPED_TRACE(size);
        void* p = MemAlloc(size);
        // TryAllocMem gives a heap block even for one byte, where MemAlloc takes a pool chunk.
        void* q = TryAllocMem(size);
        EXPECT_EQ(uintptr_t(p) % kAlignment, 0u);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(uintptr_t(q) % kAlignment, 0u);
        EXPECT_EQ(PoolChunkSizeAt(q), 0u);
        MemFree(p);
        MemFree(q);
    }
}

TEST_F(MemoryManagerTest, FailedHeapWarnsOnceAndServesFromTheReserve) {
    // The answer has to be arranged beforehand, because the warning is asked from inside MemAlloc.
    Questions().Expect(QuestionKind::Message, 10, IDOK);
    g_Heap.failFrom = 1000;
    // The first request fails, the manager warns and gives up its reserve, and the repeated
    // request succeeds.
    g_Heap.failures = 1;
    void* p = MemAlloc(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Questions().Recorded().size(), 1u);
    EXPECT_FALSE(EmergencyReserveHeld());

    // While the reserve cannot be had again, memory stays low.
    g_Heap.failReserve = true;
    // Asking is also the attempt to get the reserve back. The second call shows that a failed
    // attempt does not make memory count as recovered.
    EXPECT_TRUE(IsMemoryLow());
    EXPECT_TRUE(IsMemoryLow());
    EXPECT_FALSE(EmergencyReserveHeld());

    g_Heap.failReserve = false;
    EXPECT_FALSE(IsMemoryLow());
    EXPECT_TRUE(EmergencyReserveHeld());
    MemFree(p);
}

int g_DropCalls = 0;
// Reports something dropped on the first call and nothing afterwards, so a manager that keeps
// asking would come to an end.
int DropOnce() { return ++g_DropCalls == 1 ? 1 : 0; }

TEST_F(MemoryManagerTest, DroppedUndoRecordsComeBeforeTheReserve) {
    g_DropCalls = 0;
    g_Upcalls.dropUndoRecords = DropOnce;
    g_Heap.failFrom = 1000;
    g_Heap.failures = 1;
    // The single failure is spent on the first attempt. Dropping undo records then leads to a
    // retry that succeeds, with neither a warning nor the reserve used.
    void* p = MemAlloc(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_DropCalls, 1);
    EXPECT_TRUE(EmergencyReserveHeld());
    EXPECT_TRUE(Questions().Recorded().empty());
    MemFree(p);
}

TEST_F(MemoryManagerTest, ReserveMissingAtStartSetsTheErrorAndRefusesLargeBuffers) {
    // SetUp already started the manager with a reserve, so it must be shut down and started again
    // under the failing script.
    ExitMemory();
    g_Heap.failReserve = true;
    InitMemory();
    EXPECT_EQ(TakeTaskError(1), kErrOutOfMemory);
    EXPECT_FALSE(EmergencyReserveHeld());
    EXPECT_TRUE(IsMemoryLow());
    // The scripted heap would grant these 1000 bytes. The refusal comes from the missing reserve
    // alone.
    EXPECT_EQ(TryAllocMem(1000), nullptr);

    g_Heap.failReserve = false;
    // The reserve can be had again, and this call regains it before serving the request.
    void* p = TryAllocMem(1000);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(EmergencyReserveHeld());
    MemFree(p);
}

TEST_F(MemoryManagerTest, TryAllocMemGivesNullWhenTheHeapFails) {
    g_Heap.failFrom = 1000;
    // With practically endless failures a retry cannot hide the result: null comes back without a
    // warning and without touching the reserve.
    g_Heap.failures = INT_MAX;
    EXPECT_EQ(TryAllocMem(1000), nullptr);
    EXPECT_TRUE(EmergencyReserveHeld());
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(MemoryManagerTest, EarlyHeapBlocksAndPoolChunksOutliveTheSwitch) {
    // Before InitMemory every request is a heap block...
    ExitMemory();
    void* early = MemAlloc(8);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(PoolChunkSizeAt(early), 0u);
    InitMemory();
    ASSERT_EQ(TakeTaskError(1), kErrNone);
    void* pooled = MemAlloc(8);
    EXPECT_NE(PoolChunkSizeAt(pooled), 0u);
    // This block predates InitMemory, so MemFree must judge it by its header and not by the
    // manager's present state. The block count below then covers the pooled chunk alone.
    MemFree(early);
    EXPECT_TRUE(PoolConsistent());
    EXPECT_EQ(PoolBlockCount(), 1);

    // ...and after ExitMemory pool chunks still go back to their block.
    ExitMemory();
    void* late = MemAlloc(8);
    EXPECT_EQ(PoolChunkSizeAt(late), 0u);
    MemFree(pooled);
    EXPECT_EQ(PoolBlockCount(), 0);
    MemFree(late);
    // Starts the manager again so that TearDown's ExitMemory finds it running.
    InitMemory();
}

// The walker must notice broken tags, or every test above proves nothing.
TEST_F(MemoryManagerTest, CheckFindsBrokenTags) {
    void* guard = MemAlloc(1);
    void* freed = MemAlloc(1);
    void* lowest = MemAlloc(1);
    MemFree(freed);  // a small free chunk between two in-use ones
    Byte* lowestHeader = const_cast<Byte*>(HeaderOf(lowest));
    Byte* freedHeader = const_cast<Byte*>(HeaderOf(freed));
    struct Case {
        const char* what;
        Byte* at;
        // Each case replaces one tag byte. Flipping kGranule in the low byte of a size makes it
        // disagree with the neighbouring chunk's true size.
        Byte value;
    } cases[] = {
        {"in-use status", lowestHeader + kChunkHeader - 1, 0x07},
        {"free status claims in use", freedHeader + kChunkHeader - 1, Byte(InUseStatus(kMinChunk))},
        {"previous size", lowestHeader, Byte(lowestHeader[0] ^ kGranule)},
        {"footer of the large free chunk", lowestHeader - 4, Byte(lowestHeader[-4] ^ kGranule)},
    };
    ASSERT_TRUE(PoolConsistent());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved and put back, so each case is judged alone and the frees at the end meet intact
        // tags.
        Byte saved = *c.at;
        *c.at = c.value;
        // Starts empty, so a non-empty message afterwards must have been written by the walker.
        char message[300] = "";
        EXPECT_FALSE(CheckMemoryPools(nullptr, nullptr, message, sizeof message));
        EXPECT_NE(message[0], '\0');
        *c.at = saved;
        EXPECT_TRUE(PoolConsistent());
    }
    MemFree(lowest);
    MemFree(guard);
}

// The copy runs from low to high addresses and reads bytes it has just written. In the first case
// byte 6 is taken from byte 3, which already holds the 'a' copied from byte 0. Counts of zero or
// less copy nothing.
TEST(CopyBytesTest, ForwardCopyRepeatsAnOverlappingPattern) {
    struct Case {
        const char* before;
        int to, from, count;
        const char* after;
    } cases[] = {
        {"abc.........", 3, 0, 9, "abcabcabcabc"},
        {"x.......", 1, 0, 7, "xxxxxxxx"},
        {"..abcdef", 0, 2, 6, "abcdefef"},
        {"abcd....", 4, 0, 4, "abcdabcd"},
        {"abcdefgh", 2, 0, 0, "abcdefgh"},
        {"abcdefgh", 2, 0, -3, "abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string buffer = c.before;
        CopyBytesForward(&buffer[c.to], &buffer[c.from], c.count);
        EXPECT_EQ(buffer, c.after);
    }
}

// In the first case a plain forward copy would give "abababab", because it reads bytes already
// overwritten; the move has to give "ababcdef".
TEST(CopyBytesTest, MoveKeepsOverlappingSourceIntact) {
    struct Case {
        const char* before;
        int to, from, count;
        const char* after;
    } cases[] = {
        {"abcdef..", 2, 0, 6, "ababcdef"},
        {"..abcdef", 0, 2, 6, "abcdefef"},
        {"abcdefgh", 2, 0, 0, "abcdefgh"},
        {"abcdefgh", 2, 0, -1, "abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string buffer = c.before;
        MoveBytes(&buffer[c.to], &buffer[c.from], c.count);
        EXPECT_EQ(buffer, c.after);
    }
}

// Cases that end the process

void* NoHeap(size_t size) { return size == kEmergencyReserve ? malloc(size) : nullptr; }

// Its line in the output proves that the process ended through exit, which runs such handlers.
void SayExitHandlerRan() { printf("EXIT HANDLER RAN\n"); }

VEL_CHILD_CASE(HeapStaysEmpty) {
    // The program builds its texts at start, long before memory runs out.
    BuildTextTable();
    SetHeapAllocatorForTesting(NoHeap);
    InitMemory();
    atexit(SayExitHandlerRan);
    MemAlloc(4096);
    // Reached only if MemAlloc came back; the parent test requires this line to be absent.
    printf("MemAlloc returned\n");
    return 0;
}

DWORD WINAPI AllocateSmall(void*) {
    MemAlloc(8);
    return 0;
}

DWORD WINAPI FreeParameter(void* address) {
    MemFree(address);
    return 0;
}

// The assertion is expected to end the process while the other thread runs. The line printed after
// the wait therefore marks a missed violation.
int RunOnOtherThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    printf("no assertion\n");
    return 0;
}

VEL_CHILD_CASE(PoolAllocationOffTheGuiThread) {
    InitMemory();
    return RunOnOtherThread(AllocateSmall, nullptr);
}

VEL_CHILD_CASE(PoolFreeOffTheGuiThread) {
    InitMemory();
    // The chunk is allocated here on the main thread, so the free is the only pool call made from
    // the other one.
    return RunOnOtherThread(FreeParameter, MemAlloc(8));
}

// The second free of a chunk that was merged into its free lower neighbour.
VEL_CHILD_CASE(MergedChunkFreedTwice) {
    InitMemory();
    // Keeps the block in use. Without it, freeing the two chunks would empty the block and return
    // it before the second free of upper.
    void* guard = MemAlloc(8);
    void* upper = MemAlloc(8);
    void* lower = MemAlloc(8);
    MemFree(lower);
    MemFree(upper);
    MemFree(upper);
    printf("no assertion %p\n", guard);
    return 0;
}

TEST(MemoryManagerEndTest, EmptyHeapWarnsThenEndsWithTheFatalBox) {
    ChildResult result = RunChildCase("HeapStaysEmpty");
    // The child's stdout is a text stream: line breaks arrive as CR LF.
    result.output.erase(std::remove(result.output.begin(), result.output.end(), '\r'), result.output.end());
    EXPECT_EQ(result.exitCode, 1u) << result.output;
    const std::string fatal =
        "QUESTION Fatal -1 Error|Memory expired! V.E.L. will exit now. Possibly files, archives anddisk images "
        "that are open at the moment cannot be closed. Please check\nthese files after rebooting!\n";
    // The positions of the three texts in the output prove their order: warning, fatal box, exit
    // handler.
    size_t warning = result.output.find("QUESTION Message 10 ");
    size_t box = result.output.find(fatal);
    size_t handler = result.output.find("EXIT HANDLER RAN");
    ASSERT_NE(warning, std::string::npos) << result.output;
    ASSERT_NE(box, std::string::npos) << result.output;
    ASSERT_NE(handler, std::string::npos) << result.output;
    EXPECT_LT(warning, box);
    EXPECT_LT(box, handler);
    EXPECT_EQ(result.output.find("MemAlloc returned"), std::string::npos);
    EXPECT_EQ(result.output.find("QUESTION Message 10 ", warning + 1), std::string::npos) << "warned twice";
}

TEST(MemoryManagerEndTest, BrokenInvariantsEndWithAnAssertion) {
    // The names select child cases at run time and must match the VEL_CHILD_CASE names above
    // exactly.
    for (const char* name : {"PoolAllocationOffTheGuiThread", "PoolFreeOffTheGuiThread", "MergedChunkFreedTwice"}) {
        SCOPED_TRACE(name);
        ChildResult result = RunChildCase(name);
        EXPECT_NE(result.exitCode, 0u) << result.output;
        EXPECT_NE(result.output.find("QUESTION Assertion"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("no assertion"), std::string::npos) << result.output;
    }
}

}  // namespace
