// The spool store on an in-memory temporary drive: where spools live, how
// freed space is reused and given back, failures, and the store's lock.
#include "fs/containers/spool_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_table.h"
#include "fs/native/temp_files.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"

namespace {

// An offset and a length in bytes. Extents of a spool carry the exact length stored, free regions
// carry whole units of 128, so a freed extent 0+200 shows up as region 0+256.
typedef std::pair<int64_t, int64_t> Pair;
typedef std::vector<Pair> Pairs;

// Contents that can be made again from count and seed for comparison. The i >> 8 term shifts the
// pattern every 256 bytes, so two swapped blocks of 256 are noticed, and the seed tells one
// spool's bytes from another's.
std::string Bytes(size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return bytes;
}

// A temporary drive that holds only so many bytes: a write that does not
// fit writes what fits and reports the carrier full, like a real drive.
class SmallDrive : public MemoryFileSystem {
public:
    SmallDrive() : MemoryFileSystem("T:", 1) {}
    int64_t capacity = INT64_MAX;
    // Mirrors the file position for the capacity check. Seeks and writes move it but reads do not,
    // so it is right only if a seek comes between a read and the next write.
    int64_t position = 0;

    int64_t SetFilePosition(FileHandle handle, int64_t to) override {
        const int64_t result = MemoryFileSystem::SetFilePosition(handle, to);
        // A failed seek leaves the mirrored position alone.
        if (result >= 0) position = result;
        return result;
    }
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override {
        // Clamped to 0, since a test may lower the capacity below the current position.
        const int64_t room = std::max<int64_t>(0, capacity - position);
        if (room >= count) {
            const int32_t written = MemoryFileSystem::WriteFile(handle, buffer, count);
            position += written;
            return written;
        }
        const int32_t written = MemoryFileSystem::WriteFile(handle, buffer, int32_t(room));
        position += written;
        SetTaskError(kErrDiskFull);
        return written;
    }
};

// Runs the store in a task system with an in-memory temporary drive. The order matters: tasks
// first, then the drive, then the store. Tests go through the public calls and look at the store's
// records, its free list and the bytes on the drive to judge the result.
class SpoolStoreTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        UseDrive(MemoryFileSystem::Create("T:", 1, true));
        InitSpoolStore();
    }
    void TearDown() override {
        // The store goes first, while its drive still exists, because shutting down deletes the
        // spool file there. The temporary drive is then unset before the drive itself is released.
        ShutdownSpoolStore();
        SetTempDrive(nullptr);
        drive_->Lock();
        drive_->Release(1);
        TaskSystemTest::TearDown();
    }
    // Also swaps in a special drive during a test. That must happen before any spool has gone to
    // the file, because the previous drive is released here.
    void UseDrive(MemoryFileSystem* drive) {
        if (drive_) {
            drive_->Lock();
            drive_->Release(1);
        }
        drive_ = drive;
        SetTempDrive(drive_);
    }

    // Writes a spool in chunks of at most chunk bytes; its index, or -1.
    int32_t Make(const std::string& bytes, size_t chunk = 4096) {
        const int32_t index = CreateSpool();
        if (index < 0) return -1;
        // Empty contents skip the loop, so the spool is created and closed without any write.
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            const size_t count = std::min(chunk, bytes.size() - at);
            // Returns without EndSpoolAccess because a failed write has already dropped the spool
            // and given up the lock.
            if (!WriteSpool(bytes.data() + at, int32_t(count))) return -1;
        }
        return EndSpoolAccess() ? index : -1;
    }
    // Reads a whole spool back (chunk bytes at a time); "<failed>" when a
    // call fails.
    std::string Read(int32_t index, size_t length, size_t chunk = 4096) {
        if (!OpenSpool(index)) return "<failed>";
        std::string bytes(length, '\0');
        for (size_t at = 0; at < length; at += chunk) {
            const size_t count = std::min(chunk, length - at);
            // As with writing, a failed read has already ended the access, so nothing is left to
            // close.
            if (!ReadSpool(&bytes[at], int32_t(count))) return "<failed>";
        }
        EndSpoolAccess();
        return bytes;
    }

    // An index without a live spool has no record and gives an empty list, which lets callers walk
    // the whole table including its unused slots.
    static Pairs Extents(int32_t index) {
        Pairs extents;
        const SpoolRecord* record = GetSpoolRecord(index);
        for (int32_t i = 0; record && i < record->extentCount; ++i)
            extents.emplace_back(record->extents[i].offset, record->extents[i].length);
        return extents;
    }
    static Pairs FreeRegions() {
        Pairs regions;
        const SpoolFreeList& list = GetSpoolStore().freeList;
        for (SpoolFreeNode* node = list.FirstNode(); node; node = list.NextNode(node))
            for (int32_t i = 0; i < node->count; ++i) regions.emplace_back(node->pairs[i].offset, node->pairs[i].length);
        return regions;
    }
    // Any temporary file on the drive (the name counter moves on with every
    // new spool file).
    bool SpoolFileExists() const {
        for (const std::string& name : drive_->Names(""))
            if (name.compare(0, 4, "VEL_") == 0) return true;
        return false;
    }
    std::string SpoolFileBytes() const { return drive_->FileBytes(GetSpoolStore().path.CStr()); }
    int64_t SpoolFileSize() const { return int64_t(SpoolFileBytes().size()); }
    static bool StoreLocked() { return GetSpoolStore().lock.count != 0; }

    // Every 128-byte unit below the file end is either free or used by
    // exactly one live spool, and the file is exactly that long.
    void ExpectSpaceAccountedFor() {
        // Call this between accesses only: a spool still being written has not been padded to
        // whole units yet.
        const SpoolStore& store = GetSpoolStore();
        ASSERT_EQ(store.fileEnd % kSpoolUnit, 0);
        // One entry per unit: -1 not seen yet, -2 free, otherwise the index of the spool using it.
        // Each unit must be claimed exactly once.
        std::vector<int32_t> owner(size_t(store.fileEnd / kSpoolUnit), -1);
        for (const Pair& region : FreeRegions()) {
            ASSERT_EQ(region.first % kSpoolUnit, 0);
            // Checked before the loop below, which would otherwise index past the end of owner.
            ASSERT_LE(region.first + region.second, store.fileEnd);
            for (int64_t unit = region.first / kSpoolUnit; unit < (region.first + region.second) / kSpoolUnit; ++unit) {
                ASSERT_EQ(owner[size_t(unit)], -1) << "free twice at unit " << unit;
                owner[size_t(unit)] = -2;
            }
        }
        for (int32_t index = 0; index < store.capacity; ++index) {
            for (const Pair& extent : Extents(index)) {
                ASSERT_EQ(extent.first % kSpoolUnit, 0);
                // Rounds the end up to a whole unit, as the padding belongs to the spool too. An
                // extent 512+44 ends at 640 here, not at 556.
                const int64_t end = extent.first + (extent.second + kSpoolUnit - 1) / kSpoolUnit * kSpoolUnit;
                ASSERT_LE(end, store.fileEnd);
                for (int64_t unit = extent.first / kSpoolUnit; unit < end / kSpoolUnit; ++unit) {
                    ASSERT_EQ(owner[size_t(unit)], -1) << "spool " << index << " overlaps at unit " << unit;
                    owner[size_t(unit)] = index;
                }
            }
        }
        // A unit still at -1 is neither free nor used, which means its space would never be handed
        // out again.
        for (size_t unit = 0; unit < owner.size(); ++unit) ASSERT_NE(owner[unit], -1) << "lost unit " << unit;
        if (store.fileSet) {
            EXPECT_EQ(SpoolFileSize(), store.fileEnd);
        } else {
            EXPECT_EQ(store.fileEnd, 0);
            EXPECT_FALSE(SpoolFileExists());
        }
    }

    MemoryFileSystem* drive_ = nullptr;
};

TEST_F(SpoolStoreTest, SpoolOf128BytesStaysInMemoryAndOneMoreByteMovesAllToTheFile) {
    struct Case {
        size_t size;
        size_t chunk;
        bool inFile;
    };
    // The last two cases cross the limit differently. In chunks of 100 the second write of 29
    // bytes takes the spool over 128, while in chunks of 128 memory is exactly full before the
    // last single byte moves everything.
    const Case cases[] = {{0, 1, false}, {128, 128, false}, {128, 100, false},
                          {129, 129, true}, {129, 100, true},  {129, 128, true}};
    for (const Case& c : cases) {
        const std::string bytes = Bytes(c.size, unsigned(c.chunk));
        const int32_t index = Make(bytes, c.chunk);
        ASSERT_GE(index, 0);
        const SpoolRecord* record = GetSpoolRecord(index);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->totalLength, int64_t(c.size));
        EXPECT_EQ(SpoolFileExists(), c.inFile) << c.size << " in chunks of " << c.chunk;
        if (c.inFile) {
            EXPECT_EQ(Extents(index), Pairs({{0, 129}}));
            EXPECT_EQ(SpoolFileSize(), 256);  // padded to whole units
            EXPECT_EQ(SpoolFileBytes().substr(0, 129), bytes);
        } else {
            EXPECT_EQ(record->extentCount, kSpoolInMemory);
        }
        EXPECT_EQ(Read(index, c.size, 7), bytes);
        FreeSpool(index);
        EXPECT_FALSE(SpoolFileExists());
        EXPECT_FALSE(StoreLocked());
    }
}

TEST_F(SpoolStoreTest, FreedSpaceIsFilledLowestFirstBeforeTheFileGrows) {
    const std::string first = Bytes(200, 1), second = Bytes(200, 2), third = Bytes(300, 3);
    const int32_t a = Make(first);
    const int32_t b = Make(second);
    EXPECT_EQ(Extents(a), Pairs({{0, 200}}));
    // The second spool starts at 256, not 200, because the first is padded to two units.
    EXPECT_EQ(Extents(b), Pairs({{256, 200}}));
    EXPECT_EQ(SpoolFileSize(), 512);

    FreeSpool(a);
    EXPECT_EQ(FreeRegions(), Pairs({{0, 256}}));
    // The freed space lies in front of the second spool, so the file cannot be shortened.
    EXPECT_EQ(SpoolFileSize(), 512);
    const int32_t c = Make(third, 50);
    EXPECT_EQ(c, a);  // the freed table slot is used again
    // The 300 bytes fill the free 256 first and the other 44 go to the old file end at 512. Padded
    // to one unit they move the end to 640.
    EXPECT_EQ(Extents(c), Pairs({{0, 256}, {512, 44}}));
    EXPECT_EQ(FreeRegions(), Pairs());
    EXPECT_EQ(GetSpoolStore().fileEnd, 640);
    EXPECT_EQ(Read(b, 200), second);
    EXPECT_EQ(Read(c, 300, 100), third);
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, ShortSpoolTakesTheStartOfAFreeRegionAndLeavesTheRest) {
    int32_t spools[4];
    for (int32_t& index : spools) index = Make(Bytes(256, 9));
    FreeSpool(spools[0]);
    FreeSpool(spools[1]);
    FreeSpool(spools[2]);
    ASSERT_EQ(FreeRegions(), Pairs({{0, 768}}));
    const int32_t small = Make(Bytes(300, 4));
    EXPECT_EQ(Extents(small), Pairs({{0, 300}}));
    // 300 bytes need three units, 384 bytes, so the region of 768 keeps its upper half. The fourth
    // spool behind it prevents the file from shrinking.
    EXPECT_EQ(FreeRegions(), Pairs({{384, 384}}));
    EXPECT_EQ(Read(small, 300), Bytes(300, 4));
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, SpoolRunsThroughEveryFreeRegionThenOnAtTheFileEnd) {
    int32_t spools[5];
    for (int32_t& index : spools) index = Make(Bytes(256, 5));
    FreeSpool(spools[0]);
    FreeSpool(spools[2]);
    const std::string bytes = Bytes(700, 6);
    // Chunks of 333 do not match the regions of 256, so the first write alone has to fill one
    // region and go on with 77 bytes in the next.
    const int32_t index = Make(bytes, 333);
    // The spools lay at 0, 256, 512, 768 and 1024. The new one gets the two freed places and 700 -
    // 512 = 188 bytes at the old end 1280, which padding takes to 1536.
    EXPECT_EQ(Extents(index), Pairs({{0, 256}, {512, 256}, {1280, 188}}));
    EXPECT_EQ(FreeRegions(), Pairs());
    EXPECT_EQ(GetSpoolStore().fileEnd, 1536);
    EXPECT_EQ(Read(index, 700, 1000), bytes);
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, FreeingAtTheFileEndShrinksTheFileAndTheLastSpoolDeletesIt) {
    const int32_t a = Make(Bytes(200, 1));
    const int32_t b = Make(Bytes(200, 2));
    const int32_t c = Make(Bytes(200, 3));
    FreeSpool(b);
    // The third spool still lies behind the freed one, so the size stays at 3 * 256.
    EXPECT_EQ(SpoolFileSize(), 768);
    // The end region takes the free one before it along.
    FreeSpool(c);
    EXPECT_EQ(FreeRegions(), Pairs());
    EXPECT_EQ(GetSpoolStore().fileEnd, 256);
    EXPECT_EQ(SpoolFileSize(), 256);
    EXPECT_EQ(Read(a, 200), Bytes(200, 1));
    FreeSpool(a);
    EXPECT_FALSE(SpoolFileExists());
    EXPECT_TRUE(GetSpoolStore().path.IsEmpty());
    // With the last spool gone the table is given up as well, not just the file.
    EXPECT_EQ(GetSpoolStore().capacity, 0);
    EXPECT_EQ(drive_->OpenHandleCount(), 0);
}

TEST_F(SpoolStoreTest, FourAdjacentSpoolsFreedFirstThirdSecondLeaveOneRegion) {
    int32_t spools[4];
    for (int32_t& index : spools) index = Make(Bytes(256, 7));
    FreeSpool(spools[0]);
    FreeSpool(spools[2]);
    EXPECT_EQ(FreeRegions(), Pairs({{0, 256}, {512, 256}}));
    // The middle spool touches free space on both sides, so three regions of 256 must come out as
    // one.
    FreeSpool(spools[1]);
    EXPECT_EQ(FreeRegions(), Pairs({{0, 768}}));
    EXPECT_EQ(SpoolFileSize(), 1024);  // the fourth keeps the file at its size
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, MemorySpoolsLeaveNoFileBehindWhenTheFileSpoolsGo) {
    const int32_t small = Make(Bytes(50, 1));
    const int32_t large = Make(Bytes(500, 2));
    EXPECT_TRUE(SpoolFileExists());
    FreeSpool(large);
    // The small spool is still alive, but it lives in memory, and the file is kept only while a
    // spool has bytes in it.
    EXPECT_FALSE(SpoolFileExists());
    EXPECT_EQ(Read(small, 50), Bytes(50, 1));
    // The file comes back when it is needed again.
    const int32_t again = Make(Bytes(500, 3));
    // Offset 0 shows that the new file starts empty, with nothing carried over from the deleted
    // one.
    EXPECT_EQ(Extents(again), Pairs({{0, 500}}));
    EXPECT_EQ(Read(again, 500), Bytes(500, 3));
}

// Indexes are handed out lowest free first, also after frees far below the
// last one taken and after a spool dropped by a failure; the table doubles.
TEST_F(SpoolStoreTest, NewSpoolsTakeTheLowestFreeIndexAndTheTableDoubles) {
    std::vector<int32_t> made;
    // Eight bytes stay in memory, so this test exercises the index table without needing the file.
    for (int32_t i = 0; i < 40; ++i) made.push_back(Make(Bytes(8, unsigned(i))));
    for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(made[size_t(i)], i);
    EXPECT_EQ(GetSpoolStore().capacity, 64);
    struct Step {
        std::vector<int32_t> freed;
        std::vector<int32_t> next;  // indexes of the spools made after the frees
    } steps[] = {
        {{17, 5, 30}, {5, 17, 30, 40}},
        {{0, 39}, {0, 39, 41}},
        {{2, 3, 4}, {2, 3}},
        {{}, {4, 42}},
    };
    // The steps build on each other. The third frees 2, 3 and 4 but makes only two spools, so 4 is
    // left for the fourth step, which then goes on with 42, the first index never used.
    for (const Step& step : steps) {
        for (int32_t index : step.freed) FreeSpool(index);
        for (int32_t expected : step.next) EXPECT_EQ(Make(Bytes(8, 99)), expected);
    }
    // A spool dropped by a failed write gives its index back at once.
    const int32_t dropped = CreateSpool();
    EXPECT_EQ(dropped, 43);
    SetTaskError(kErrNone);
    // The null buffer makes the write fail, which drops the spool and frees index 43.
    EXPECT_EQ(0, WriteSpool(nullptr, 5));
    SetTaskError(kErrNone);
    FreeSpool(10);
    EXPECT_EQ(Make(Bytes(8, 1)), 10);
    // Index 10 was the lower free one and is gone, so the dropped 43 comes next, before 44 is
    // touched.
    EXPECT_EQ(Make(Bytes(8, 2)), 43);
    for (int32_t i = 44; i < 70; ++i) EXPECT_EQ(Make(Bytes(8, 3)), i);
    EXPECT_EQ(GetSpoolStore().capacity, 128);
    // Spool 20 dates from the first loop, where the seed equals the index. Its contents must
    // survive the table growing from 64 to 128.
    EXPECT_EQ(Read(20, 8), Bytes(8, 20));
}

TEST_F(SpoolStoreTest, ReadingPastTheEndFailsAndLeavesTheStoreFree) {
    const int32_t inMemory = Make(Bytes(100, 1));
    const int32_t inFile = Make(Bytes(300, 2));
    struct Case {
        int32_t index;
        int32_t first;
        int32_t second;
    };
    // A second value of 0 means a single read that is too long. Otherwise the first read succeeds
    // and the second goes one byte past the end: 60 + 41 = 101 of 100, and 256 + 45 = 301 of 300.
    const Case cases[] = {{inMemory, 101, 0}, {inMemory, 60, 41}, {inFile, 301, 0}, {inFile, 256, 45}};
    for (const Case& c : cases) {
        ASSERT_EQ(OpenSpool(c.index), 1);
        std::string buffer(400, '\0');
        if (c.second > 0) {
            ASSERT_EQ(ReadSpool(&buffer[0], c.first), 1);
        }
        EXPECT_EQ(ReadSpool(&buffer[0], c.second > 0 ? c.second : c.first), 0);
        EXPECT_FALSE(StoreLocked());
        EXPECT_EQ(EndSpoolAccess(), 0);  // nothing is open any more
    }

    // Another task gets the store at once.
    static int32_t created;
    // The value -2 means that the task has not run yet, as CreateSpool itself reports failure with
    // -1. The variable is static because a lambda passed as a plain function cannot capture.
    created = -2;
    CreateTask([](void*) {
        created = CreateSpool();
        if (created >= 0) EndSpoolAccess();
    }, nullptr, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([] { return created != -2; }, 1000));
    EXPECT_GE(created, 0);
    // The spools are still there.
    EXPECT_EQ(Read(inFile, 300), Bytes(300, 2));
    EXPECT_EQ(Read(inMemory, 100), Bytes(100, 1));
}

TEST_F(SpoolStoreTest, SecondTaskWaitsForTheStoreUntilTheAccessEnds) {
    const int32_t mine = CreateSpool();
    ASSERT_GE(mine, 0);
    static int32_t theirs;
    theirs = -2;
    CreateTask([](void*) {
        theirs = CreateSpool();
        WriteSpool("xyz", 3);
        EndSpoolAccess();
    }, nullptr, kTaskOrdinary);
    // Gives the other task many turns. It must still be waiting inside CreateSpool, as this task
    // holds the lock from its own CreateSpool on.
    for (int i = 0; i < 50; ++i) YieldTask();
    EXPECT_EQ(theirs, -2);
    ASSERT_EQ(WriteSpool("abc", 3), 1);
    ASSERT_EQ(EndSpoolAccess(), 1);
    // The other task sets theirs before it writes, so waiting for the lock to be free as well
    // makes sure its spool is finished before it is read.
    ASSERT_TRUE(RunUntil([] { return theirs != -2 && !StoreLocked(); }, 1000));
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(Read(mine, 3), "abc");
    EXPECT_EQ(Read(theirs, 3), "xyz");
}

TEST_F(SpoolStoreTest, CallsOutOfOrderFailWithoutTouchingTheLock) {
    EXPECT_EQ(WriteSpool("abc", 3), 0);
    char buffer[4];
    EXPECT_EQ(ReadSpool(buffer, 1), 0);
    EXPECT_EQ(EndSpoolAccess(), 0);
    EXPECT_EQ(OpenSpool(5), 0);
    EXPECT_EQ(OpenSpool(-1), 0);
    EXPECT_FALSE(StoreLocked());
    FreeSpool(3);  // unknown: nothing happens

    // Asking for the store again while holding it would wait for ever.
    const int32_t index = CreateSpool();
    ASSERT_GE(index, 0);
    // The holder is refused at once instead of waiting for itself. The refusal does not disturb
    // the open access, as the later write shows.
    EXPECT_EQ(CreateSpool(), -1);
    EXPECT_EQ(OpenSpool(index), 0);
    // Freeing the spool that is open for writing is ignored: the write below still succeeds and
    // the contents can be read back.
    FreeSpool(index);
    // Unlike a read past the end, this refusal does not end the access.
    EXPECT_EQ(ReadSpool(buffer, 1), 0);  // writing, not reading
    EXPECT_EQ(WriteSpool("abc", 3), 1);
    EXPECT_EQ(EndSpoolAccess(), 1);
    EXPECT_EQ(Read(index, 3), "abc");
}

TEST_F(SpoolStoreTest, FailedWriteAtTheFileEndDropsTheSpoolAndCutsTheFileBack) {
    SmallDrive* drive = new SmallDrive;
    RegisterFileSystem(drive);
    UseDrive(drive);
    const int32_t kept = Make(Bytes(200, 1));
    ASSERT_EQ(SpoolFileSize(), 256);
    // The kept spool ends at 256, so 344 bytes of room remain for a spool that needs 1100.
    drive->capacity = 600;

    const int32_t index = CreateSpool();
    // These 100 bytes still fit in memory, so the drive is first touched by the large write that
    // fails.
    ASSERT_EQ(WriteSpool(Bytes(100, 2).data(), 100), 1);
    SetTaskError(kErrNone);
    EXPECT_EQ(WriteSpool(Bytes(1000, 3).data(), 1000), 0);
    // The drive reported kErrDiskFull, but after this failure at the file end no error is left
    // standing. A failed write inside a free region differs: there kErrWriteFailed remains.
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_FALSE(StoreLocked());
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    EXPECT_EQ(GetSpoolStore().liveCount, 1);
    EXPECT_EQ(SpoolFileSize(), 256);  // the partial write is cut off
    EXPECT_EQ(Read(kept, 200), Bytes(200, 1));
    ExpectSpaceAccountedFor();
    FreeSpool(kept);
    EXPECT_FALSE(SpoolFileExists());
}

TEST_F(SpoolStoreTest, AppendsAndPieceReadsTakeTheLockForEachPieceOnly) {
    struct Case {
        const char* what;
        size_t first;  // written at creation
        size_t piece;  // each append
        int pieces;
    };
    // The first case ends at 120 bytes and never leaves memory. The second crosses 128 with its
    // first append, at 160. The third grows from 300 to 1100 bytes, all of it in the file.
    const Case cases[] = {{"in memory throughout", 0, 40, 3},
                          {"from memory into the file", 100, 60, 3},
                          {"in the file from the start", 300, 200, 4}};
    for (const Case& c : cases) {
        const int32_t before = GetSpoolStore().liveCount;
        std::string all = Bytes(c.first, 1);
        const int32_t index = Make(all);
        ASSERT_GE(index, 0) << c.what;
        const int32_t other = Make(Bytes(300, 2));  // lies behind, so appends go elsewhere
        for (int i = 0; i < c.pieces; ++i) {
            const std::string piece = Bytes(c.piece, unsigned(10 + i));
            EXPECT_EQ(AppendSpool(index, piece.data(), int32_t(piece.size())), 1) << c.what;
            EXPECT_FALSE(StoreLocked()) << c.what;
            all += piece;
        }
        EXPECT_EQ(GetSpoolRecord(index)->totalLength, int64_t(all.size())) << c.what;
        // The cursor keeps the reading place between calls, which is needed because the store is
        // unlocked after each piece and other tasks may use it.
        SpoolCursor cursor;
        StartSpoolCursor(&cursor, index);
        std::string read(all.size(), '\0');
        // Pieces of 70 do not line up with the appended pieces of 40, 60 or 200, so reads run
        // across the joins between them.
        for (size_t at = 0; at < all.size(); at += 70) {
            const int32_t count = int32_t(std::min<size_t>(70, all.size() - at));
            ASSERT_EQ(ReadSpoolPiece(&cursor, &read[at], count), 1) << c.what << " at " << at;
            EXPECT_FALSE(StoreLocked()) << c.what;
        }
        EXPECT_EQ(read, all) << c.what;
        char more = 0;
        // The cursor stands exactly at the end, so one more byte must be refused.
        EXPECT_EQ(ReadSpoolPiece(&cursor, &more, 1), 0) << c.what;
        EXPECT_EQ(Read(index, all.size(), 33), all) << c.what;
        ExpectSpaceAccountedFor();
        FreeSpool(index);
        FreeSpool(other);
        EXPECT_EQ(GetSpoolStore().liveCount, before) << c.what;
        EXPECT_FALSE(SpoolFileExists()) << c.what;
    }
}

TEST_F(SpoolStoreTest, FailedAppendDropsTheWholeSpoolAndGivesItsSpaceBack) {
    const int32_t index = Make(Bytes(300, 1));
    const int32_t kept = Make(Bytes(200, 2));
    // This append succeeds and gives the spool space in a second place, behind the kept one. The
    // failure below therefore has more than one stretch to give back.
    ASSERT_EQ(AppendSpool(index, Bytes(200, 3).data(), 200), 1);
    drive_->FailNext(MemOp::WriteFile);
    EXPECT_EQ(AppendSpool(index, Bytes(200, 4).data(), 200), 0);
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    EXPECT_FALSE(StoreLocked());
    SetTaskError(kErrNone);
    // The space of the earlier pieces is free again, none is lost.
    ExpectSpaceAccountedFor();
    EXPECT_EQ(Read(kept, 200), Bytes(200, 2));
    SpoolCursor cursor;
    StartSpoolCursor(&cursor, index);
    char byte = 0;
    // A cursor holds no claim on the spool. Once the spool is dropped, reading through it fails,
    // and so does a further append.
    EXPECT_EQ(ReadSpoolPiece(&cursor, &byte, 1), 0);
    EXPECT_EQ(AppendSpool(index, "x", 1), 0);
    FreeSpool(kept);
    EXPECT_FALSE(SpoolFileExists());
}

TEST_F(SpoolStoreTest, FailedWriteOfTheOnlySpoolDeletesTheFile) {
    const int32_t index = CreateSpool();
    // More than 128 bytes, so the file already exists when the next write fails. As no other spool
    // uses it, it must be closed and deleted.
    ASSERT_EQ(WriteSpool(Bytes(300, 1).data(), 300), 1);
    drive_->FailNext(MemOp::WriteFile);
    EXPECT_EQ(WriteSpool(Bytes(300, 2).data(), 300), 0);
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    EXPECT_FALSE(SpoolFileExists());
    EXPECT_FALSE(StoreLocked());
    EXPECT_EQ(drive_->OpenHandleCount(), 0);
}

TEST_F(SpoolStoreTest, FailedWriteInsideAFreeRegionLeavesTheRegionFreeAndTheErrorStanding) {
    const int32_t a = Make(Bytes(200, 1));
    const int32_t b = Make(Bytes(200, 2));
    FreeSpool(a);
    // The new spool would start in the region 0+256 left by the first one, so the failing write
    // falls inside free space and not at the file end.
    const int32_t index = CreateSpool();
    drive_->FailNext(MemOp::WriteFile);
    EXPECT_EQ(WriteSpool(Bytes(300, 3).data(), 300), 0);
    EXPECT_EQ(TakeTaskError(1), kErrWriteFailed);
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    // The region is back whole: a failed spool must not have consumed any of it.
    EXPECT_EQ(FreeRegions(), Pairs({{0, 256}}));
    EXPECT_EQ(SpoolFileSize(), 512);
    EXPECT_EQ(Read(b, 200), Bytes(200, 2));
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, FailedSeekDropsTheSpoolWithItsError) {
    const int32_t kept = Make(Bytes(200, 1));
    const int32_t index = CreateSpool();
    drive_->FailNext(MemOp::SetFilePosition);
    EXPECT_EQ(WriteSpool(Bytes(300, 2).data(), 300), 0);
    EXPECT_EQ(TakeTaskError(1), kErrSeekFailed);
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    EXPECT_FALSE(StoreLocked());
    EXPECT_EQ(Read(kept, 200), Bytes(200, 1));
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, FailedPaddingWriteDropsTheSpool) {
    const int32_t kept = Make(Bytes(256, 1));
    const int32_t index = CreateSpool();
    // 200 bytes need 56 more to fill two units. That padding is written by EndSpoolAccess, so its
    // result has to be checked as well.
    ASSERT_EQ(WriteSpool(Bytes(200, 2).data(), 200), 1);
    drive_->FailNext(MemOp::WriteFile);
    EXPECT_EQ(EndSpoolAccess(), 0);
    EXPECT_EQ(GetSpoolRecord(index), nullptr);
    EXPECT_FALSE(StoreLocked());
    // The new spool lay behind the kept one, so dropping it cuts off its 200 bytes together with
    // any padding.
    EXPECT_EQ(SpoolFileSize(), 256);
    EXPECT_EQ(Read(kept, 256), Bytes(256, 1));
    ExpectSpaceAccountedFor();
}

TEST_F(SpoolStoreTest, FailedReadKeepsTheSpool) {
    const int32_t index = Make(Bytes(300, 1));
    ASSERT_EQ(OpenSpool(index), 1);
    drive_->FailNext(MemOp::ReadFile);
    char buffer[300];
    EXPECT_EQ(ReadSpool(buffer, 300), 0);
    EXPECT_FALSE(StoreLocked());
    // A failed read ends the access but leaves the contents intact, so opening the spool again
    // works. A failed write would have dropped it.
    EXPECT_EQ(Read(index, 300), Bytes(300, 1));
}

TEST_F(SpoolStoreTest, WithoutTemporaryDriveTheSpoolThatOutgrowsMemoryFails) {
    SetTempDrive(nullptr);
    // The store asks for the drive only when a spool outgrows memory, and the message about the
    // missing drive is answered with OK here.
    Questions().Expect(QuestionKind::Message, kTextNoTempDrive, IDOK);
    const int32_t index = CreateSpool();
    // Creating a spool and writing its first 100 bytes need no drive. The second 100 make 200,
    // more than memory holds.
    ASSERT_GE(index, 0);
    ASSERT_EQ(WriteSpool(Bytes(100, 1).data(), 100), 1);
    EXPECT_EQ(WriteSpool(Bytes(100, 2).data(), 100), 0);
    EXPECT_NE(TakeTaskError(1), kErrNone);
    EXPECT_FALSE(StoreLocked());
    EXPECT_EQ(GetSpoolStore().liveCount, 0);
}

TEST_F(SpoolStoreTest, FreeAndEndKeepTheCallersTaskError) {
    const int32_t index = CreateSpool();
    ASSERT_EQ(WriteSpool(Bytes(300, 1).data(), 300), 1);
    SetTaskError(kErrMoveFailed);
    // Ending the access still has to pad 300 bytes to 384. The error already standing must neither
    // be taken for a failure of that write nor be lost.
    EXPECT_EQ(EndSpoolAccess(), 1);
    // Passing 0 reads the error and leaves it standing, so the one set above serves the checks
    // that follow too.
    EXPECT_EQ(TakeTaskError(0), kErrMoveFailed);
    FreeSpool(index);  // deletes the file on the way
    EXPECT_EQ(TakeTaskError(0), kErrMoveFailed);
    // The spool is already gone, so this call has nothing to free, and it must leave the error
    // alone as well.
    FreeSpool(index);
    EXPECT_EQ(TakeTaskError(1), kErrMoveFailed);
}

TEST_F(SpoolStoreTest, ShutdownDeletesTheFileOfSpoolsStillAlive) {
    Make(Bytes(500, 1));
    Make(Bytes(5, 2));
    ASSERT_TRUE(SpoolFileExists());
    ShutdownSpoolStore();
    EXPECT_FALSE(SpoolFileExists());
    EXPECT_EQ(drive_->OpenHandleCount(), 0);
    InitSpoolStore();  // for TearDown
}

// Creates, frees and reads spools at random against a model; every step
// keeps the space of the file accounted for.
TEST_F(SpoolStoreTest, RandomTrafficKeepsContentAndSpaceConsistent) {
    std::mt19937 random(11);
    for (int round = 0; round < 2; ++round) {
        // What each live index should contain. The store has to agree with it after every step.
        std::map<int32_t, std::string> model;
        // The first round runs without failures, the second plants failing writes at random.
        const bool withFailures = round == 1;
        int drops = 0;
        for (int step = 0; step < 1000; ++step) {
            const unsigned action = random() % 10;
            if (action < 5 || model.empty()) {
                const unsigned kind = random() % 10;
                // Four in ten spools have 0 to 128 bytes and stay in memory, four have 129 to
                // 1028, and two have 1000 to 5999 and are likely to spread over several free
                // regions.
                const size_t size = kind < 4 ? random() % 129 : kind < 8 ? 129 + random() % 900 : 1000 + random() % 5000;
                const std::string bytes = Bytes(size, unsigned(step));
                const int32_t index = CreateSpool();
                ASSERT_GE(index, 0);
                // An index that is still in use must never be handed out again.
                ASSERT_EQ(model.count(index), 0u);
                bool alive = true;
                // Stops at the first failed write, since the spool no longer exists and must not
                // be written or closed after that.
                for (size_t at = 0; alive && at < size;) {
                    const size_t count = std::min<size_t>(1 + random() % 700, size - at);
                    if (withFailures && random() % 40 == 0) drive_->FailNext(MemOp::WriteFile);
                    alive = WriteSpool(bytes.data() + at, int32_t(count)) == 1;
                    at += count;
                }
                if (alive) {
                    if (withFailures && random() % 40 == 0) drive_->FailNext(MemOp::WriteFile);
                    alive = EndSpoolAccess() == 1;
                }
                // A planted failure may not have been used up, for example when the bytes stayed
                // in memory. It is removed here so that it cannot hit a later step.
                drive_->ClearFailures();
                if (alive) {
                    model[index] = bytes;
                } else {
                    ++drops;
                    EXPECT_EQ(GetSpoolRecord(index), nullptr);
                }
                SetTaskError(kErrNone);
            } else if (action < 8) {
                auto victim = model.begin();
                std::advance(victim, random() % model.size());
                // Freed before the erase, which would make the iterator and its index invalid.
                FreeSpool(victim->first);
                model.erase(victim);
            } else {
                auto chosen = model.begin();
                std::advance(chosen, random() % model.size());
                ASSERT_EQ(Read(chosen->first, chosen->second.size(), 1 + random() % 2000), chosen->second)
                    << "spool " << chosen->first << " at step " << step;
            }
            ASSERT_FALSE(StoreLocked());
            ASSERT_EQ(GetSpoolStore().liveCount, int32_t(model.size()));
            // An ASSERT inside the helper only leaves the helper. The wrapper makes the test stop
            // at the first step that goes wrong.
            ASSERT_NO_FATAL_FAILURE(ExpectSpaceAccountedFor()) << "step " << step;
        }
        // Drops must occur in the failure round, or it would have tested nothing, and must not
        // occur in the other.
        EXPECT_EQ(drops > 0, withFailures);
        for (const auto& spool : model) EXPECT_EQ(Read(spool.first, spool.second.size()), spool.second);
        for (const auto& spool : model) FreeSpool(spool.first);
        EXPECT_FALSE(SpoolFileExists());
        EXPECT_EQ(GetSpoolStore().fileEnd, 0);
    }
}

// A drive that keeps only the size of its one file and the bytes of small
// writes, so that a spool of several GiB costs no memory.
class SparseDrive : public MemoryFileSystem {
public:
    SparseDrive() : MemoryFileSystem("T:", 1) {}
    int64_t position = 0;
    int64_t size = 0;
    int64_t highestRead = 0;
    // Written bytes by file offset. Offsets without an entry read as zero.
    std::map<int64_t, char> bytes;

    int64_t SetFilePosition(FileHandle, int64_t to) override { return position = to; }
    int32_t WriteFile(FileHandle, const void* buffer, int32_t count) override {
        // Writes above 1024 bytes only move the position and size. The chunks of 16 MiB thus cost
        // nothing, while the small spools are kept and can be compared.
        if (count <= 1024)
            for (int32_t i = 0; i < count; ++i) bytes[position + i] = static_cast<const char*>(buffer)[i];
        position += count;
        size = std::max(size, position);
        return count;
    }
    int32_t ReadFile(FileHandle, void* buffer, int32_t count) override {
        // A read that would pass the end delivers nothing and leaves the position where it was.
        if (position + count > size) return 0;
        if (count <= 1024)
            for (int32_t i = 0; i < count; ++i) {
                auto found = bytes.find(position + i);
                static_cast<char*>(buffer)[i] = found == bytes.end() ? 0 : found->second;
            }
        position += count;
        highestRead = std::max(highestRead, position);
        return count;
    }
    int64_t SetEndOfFile(FileHandle, int64_t to) override { return size = to; }
    int64_t GetFileSize(FileHandle) override { return size; }
};

TEST_F(SpoolStoreTest, SpoolsOfSeveralGiBKeep64BitOffsetsAndLengths) {
    SparseDrive* drive = new SparseDrive;
    RegisterFileSystem(drive);
    UseDrive(drive);
    // 9 * 2^29 is 4.5 GiB, beyond what 32 bits can hold. The odd 100 bytes make the last unit a
    // partial one.
    const int64_t huge = (int64_t(9) << 29) + 100;  // 4.5 GiB and a little
    const int32_t chunk = 1 << 24;
    std::vector<char> buffer(size_t(chunk), 'h');

    const int32_t big = CreateSpool();
    for (int64_t written = 0; written < huge;) {
        // 288 full chunks of 16 MiB and a last one of 100 bytes.
        const int32_t count = int32_t(std::min<int64_t>(chunk, huge - written));
        ASSERT_EQ(WriteSpool(buffer.data(), count), 1);
        written += count;
    }
    ASSERT_EQ(EndSpoolAccess(), 1);
    EXPECT_EQ(GetSpoolRecord(big)->totalLength, huge);
    // Consecutive writes at the file end extend one extent instead of adding a new one for each
    // chunk.
    EXPECT_EQ(Extents(big), Pairs({{0, huge}}));
    // The last 100 bytes are padded to 128.
    const int64_t bigEnd = (int64_t(9) << 29) + 128;
    EXPECT_EQ(GetSpoolStore().fileEnd, bigEnd);

    const std::string tail = Bytes(300, 1);
    const int32_t small = Make(tail);
    EXPECT_EQ(Extents(small), Pairs({{bigEnd, 300}}));
    EXPECT_EQ(Read(small, 300), tail);

    // Reading the small spool behind has raised this mark already, so it is reset before the large
    // one is read.
    drive->highestRead = 0;
    ASSERT_EQ(OpenSpool(big), 1);
    for (int64_t read = 0; read < huge;) {
        const int32_t count = int32_t(std::min<int64_t>(chunk, huge - read));
        ASSERT_EQ(ReadSpool(buffer.data(), count), 1);
        read += count;
    }
    EXPECT_EQ(drive->highestRead, huge);
    // Fails at the end of the spool and thereby ends the access, so no EndSpoolAccess is needed
    // before the spool is freed.
    EXPECT_EQ(ReadSpool(buffer.data(), 1), 0);

    FreeSpool(big);
    EXPECT_EQ(FreeRegions(), Pairs({{0, bigEnd}}));
    const int32_t reused = Make(Bytes(1000, 2));
    EXPECT_EQ(Extents(reused), Pairs({{0, 1000}}));
    // The 1000 bytes took 1024 of the large region. The free rest up to bigEnd and the small spool
    // now form one region that ends at the file end, so the file is cut from over 4.5 GiB to 1024
    // bytes.
    FreeSpool(small);
    EXPECT_EQ(GetSpoolStore().fileEnd, 1024);
    EXPECT_EQ(drive->size, 1024);
    FreeSpool(reused);
}

}  // namespace
