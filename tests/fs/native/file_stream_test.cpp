/*
 * Checks a buffered file stream by driving it through two fixtures: one over an in-memory file
 * system that can count calls and inject failures, the other over a native drive whose files are
 * cross-checked with Win32 calls. A typical test opens a stream, mixes buffered operations, closes
 * or commits it, and then compares the stored bytes, the directory listing and the task error with
 * a plain model. The task error is shared state: a standing one makes Seek() refuse, so tests take
 * it before going on. Listings, strings and references are handed back by hand.
 */
#include "fs/native/file_stream.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/native_file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/fs/support/native_scratch.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

// sizeof does not evaluate its operand, so no stream is needed here. The build stops if Tell()
// returns anything but eight bytes, which the offsets past 4 GiB in SparseFileBeyondFourGibibytes
// depend on.
static_assert(sizeof(std::declval<FileStream&>().Tell()) == 8, "stream offsets are 64-bit");

namespace {

constexpr int32_t kBuffer = FileStream::kBufferBytes;
constexpr int32_t kLookBack = FileStream::kLookBackBytes;

// Bytes that differ from their neighbours and do not repeat with any period
// the buffer arithmetic could hide.
std::string Pattern(size_t length, unsigned seed = 1) {
    // The bytes depend only on the seed and their index, so a shorter pattern is a prefix of a
    // longer one with the same seed. Tests use this to rebuild expected content, for example
    // Pattern(300)[290] for one byte near the end of a 300-byte file.
    std::string bytes(length, '\0');
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // The low bits of this generator repeat quickly: bit k has a period of 2^(k+1) steps.
        // Shifting by 23 makes bit 23 the lowest one kept, and that repeats only after 2^24 steps,
        // far beyond the lengths used here. The cast drops what is left above eight bits.
        bytes[i] = char(state >> 23);
    }
    return bytes;
}

// A FileNameString path in the file system's case mode, released at the end
// of the scope.
struct FsPath {
    FileNameString s;
    FsPath(const FileSystem* fileSystem, const char* path) : s(MemPath(fileSystem, path)) {}
    ~FsPath() { s.Release(); }
    // With copying deleted, one constructed path is matched by exactly one Release().
    FsPath(const FsPath&) = delete;
    FsPath& operator=(const FsPath&) = delete;
    operator const FileNameString&() const { return s; }
};

// Records the events a listing sends to a window.
struct EventLog {
    struct Seen {
        int32_t code;
        std::string newName;
        int64_t newSize;
    };
    std::vector<Seen> events;
    ListingListener listener{&EventLog::Callback, 0};

    EventLog() { listener.context = reinterpret_cast<uintptr_t>(this); }
    static int Callback(uintptr_t context, ListingEvent* event) {
        auto* log = reinterpret_cast<EventLog*>(context);
        // Announcements that an update may come are dropped, so the log holds just the events that
        // report something else.
        if (event->code == kEventMayUpdate) return 0;
        // An event without a new entry keeps the empty name and the size -2, so it cannot match a
        // Saw() query that names a file and its real size. For the others the name and size are
        // copied out, and the log does not depend on the entry after the callback returns.
        Seen seen{event->code, "", -2};
        if (event->newEntry) {
            seen.newName = Str(event->newEntry->name);
            seen.newSize = event->newEntry->size;
        }
        log->events.push_back(seen);
        return 0;
    }
    // True as soon as one recorded event matches in code, name and size together. It says nothing
    // about the order of events or how many matched.
    bool Saw(int32_t code, const char* name, int64_t size) const {
        for (const Seen& seen : events) {
            if (seen.code == code && seen.newName == name && seen.newSize == size) return true;
        }
        return false;
    }
};

// Runs the stream against a fresh memory file system "M:" with one directory, \DIR. The base class
// sets up first and tears down last, so the task state exists for as long as fs_ does.
class FileStreamTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        fs_ = MemoryFileSystem::Create("M:", 1, true);
        fs_->AddDirectory("\\DIR");
    }
    void TearDown() override {
        // Release(1) is called with the lock held and no Unlock() follows it.
        // PathsTimesAndFileSystem gives up its extra reference in the same way.
        fs_->Lock();
        fs_->Release(1);
        TaskSystemTest::TearDown();
    }

    int Open(FileStream& stream, const char* path, uint32_t mode, int32_t kind = kOpDataFile) {
        // This path is released when the helper returns, while the stream stays open, so later
        // calls such as GetPath() must work from what the stream itself keeps.
        FsPath name(fs_, path);
        return stream.Open(fs_, name, mode, kind);
    }
    // A listing held for the test's length, as a window would hold it.
    DirListingCache* HoldListing(const char* path) {
        FsPath name(fs_, path);
        // The lock covers just the look-up. The listing stays held after Unlock() and has to be
        // returned through GiveBack().
        fs_->Lock();
        DirListingCache* listing = fs_->GetListing(name, 0);
        fs_->Unlock();
        return listing;
    }
    void GiveBack(DirListingCache* listing) {
        fs_->Lock();
        fs_->ReleaseListing(listing);
        fs_->Unlock();
    }
    DirEntry* Listed(DirListingCache* listing, const char* name) {
        // The key is a bare file name without its directory, because the search runs inside one
        // listing. The result is null if the name is not listed, and it stays the listing's
        // property: callers must not delete it, unlike an entry from GetEntry().
        FsPath key(fs_, name);
        return listing->FindEntry(key);
    }

    MemoryFileSystem* fs_ = nullptr;
};

// Size, listing and modes

TEST_F(FileStreamTest, SizeBeforeFlushIsStoredSizeAndCloseListsNewSize) {
    DirListingCache* listing = HoldListing("\\DIR");
    ASSERT_NE(nullptr, listing);
    EventLog log;
    listing->AddListener(&log.listener);

    FileStream stream;
    Text path("M:\\DIR\\NEW.BIN");
    ASSERT_EQ(1, stream.OpenPath(path, FileStream::kModeWrite));
    const std::string data = Pattern(100);
    EXPECT_EQ(100, stream.Write(data.data(), 100));
    // GetSize() reports what is stored in the file, while Tell() counts buffered bytes too. After
    // a 100-byte write that fits the buffer they differ, 0 against 100, and no WriteFile call has
    // been made yet.
    EXPECT_EQ(0, stream.GetSize());
    EXPECT_EQ(100, stream.Tell());
    EXPECT_EQ(0, fs_->CallCount(MemOp::WriteFile));
    EXPECT_EQ(1, stream.Close());

    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\NEW.BIN"));
    DirEntry* entry = Listed(listing, "NEW.BIN");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(100, entry->size);
    EXPECT_EQ(0, entry->inUseCount);
    EXPECT_EQ(listing, entry->owner);
    // The window learns of the new file once, with its real size.
    EXPECT_TRUE(log.Saw(kEventAdded, "NEW.BIN", 100));
    // The mask looks at bits 0x01, 0x02, 0x04 and 0x20 alone. Of these a newly written file must
    // carry just 0x20; bits outside the mask may have any value.
    EXPECT_EQ(0x20u, fs_->StoredAttributes("\\DIR\\NEW.BIN") & 0x27u);

    // The log lives in this function, so the listing must forget its address before the function
    // ends, and while the listing is still held.
    listing->RemoveListener(&log.listener);
    GiveBack(listing);
}

TEST_F(FileStreamTest, OpenPathWithoutFileSystemFailsWith11004) {
    FileStream stream;
    // Without a colon the path names no file system, so the open fails before there is a file to
    // look for.
    Text noContainer("NOCOLON");
    EXPECT_EQ(0, stream.OpenPath(noContainer, FileStream::kModeRead));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_FALSE(stream.IsOpen());
}

TEST_F(FileStreamTest, OperationsRefuseTheWrongModeAndAClosedStream) {
    fs_->AddFile("\\DIR\\A.BIN", Pattern(50));
    FileStream reader;
    ASSERT_EQ(1, Open(reader, "\\DIR\\A.BIN", FileStream::kModeRead));
    FileStream writer;
    ASSERT_EQ(1, Open(writer, "\\DIR\\B.BIN", FileStream::kModeWrite));
    FileStream closed;

    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    char bytes[8] = {};
    // The string is managed by hand: it gets a value before ReadLine() may replace it, and is
    // released at the end of the test.
    RcString line;
    line.InitCStr("");
    struct Case {
        const char* what;
        FileStream* stream;
        int32_t error;
    };
    // An open stream in the wrong mode and a closed stream fail with different errors. The closed
    // stream matches neither exclusion in the loop below, so it goes through both the writing and
    // the reading calls.
    const Case cases[] = {{"reader", &reader, kErrWrongStreamMode},
                          {"writer", &writer, kErrWrongStreamMode},
                          {"closed", &closed, kErrStreamNotOpen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stream != &writer) {
            EXPECT_EQ(0, c.stream->Write(bytes, 4));
            // TakeTaskError(1) also clears the error. Each refusal is therefore checked on its
            // own, and a left-over code cannot pass for the next call's result.
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->WriteByte(1));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->WriteDword(1));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->MoveData(0, 5, 10));
            EXPECT_EQ(c.error, TakeTaskError(1));
            // Truncate(), ReadLine() and Seek() fail with -1 rather than 0, because 0 is a proper
            // result for them: a cut to nothing, an empty line, the start of the file.
            EXPECT_EQ(-1, c.stream->Truncate(0));
            EXPECT_EQ(c.error, TakeTaskError(1));
        }
        if (c.stream != &reader) {
            EXPECT_EQ(0, c.stream->Read(bytes, 4));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->ReadByte(&byte));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->ReadWord(&word));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(0, c.stream->ReadDword(&dword));
            EXPECT_EQ(c.error, TakeTaskError(1));
            EXPECT_EQ(-1, c.stream->ReadLine(&line));
            EXPECT_EQ(c.error, TakeTaskError(1));
        }
    }
    EXPECT_EQ(-1, closed.Seek(0, FileStream::kSeekFromStart));
    EXPECT_EQ(kErrStreamNotOpen, TakeTaskError(1));
    EXPECT_EQ(nullptr, closed.GetFileSystem());
    EXPECT_TRUE(Str(closed.GetDisplayPath()).empty());
    line.Release();
    // None of the refused writes may have changed the file the reader has open.
    EXPECT_EQ(Pattern(50), fs_->FileBytes("\\DIR\\A.BIN"));
}

TEST_F(FileStreamTest, OpenCreatesMissingDirectoriesForWriting) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\NEW\\DEEP\\FILE.TXT", FileStream::kModeWrite));
    // Checked before any byte is written, so it is the open that must create both missing levels,
    // not the later flush.
    EXPECT_TRUE(fs_->IsDirectory("\\NEW\\DEEP"));
    EXPECT_EQ(3, stream.Write("abc", 3));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ("abc", fs_->FileBytes("\\NEW\\DEEP\\FILE.TXT"));
}

TEST_F(FileStreamTest, FailedOpenLeavesNoHoldAndNoHandle) {
    fs_->AddFile("\\DIR\\A.BIN", "x");
    fs_->FailNext(MemOp::OpenFile);
    FileStream stream;
    EXPECT_EQ(0, Open(stream, "\\DIR\\A.BIN", FileStream::kModeRead));
    EXPECT_EQ(kErrStreamNotOpen, TakeTaskError(1));
    EXPECT_FALSE(stream.IsOpen());
    // The handle count shows that nothing stayed open below the stream. The writer further down
    // checks the other half: a reader's hold left behind would keep it from taking the file.
    EXPECT_EQ(0, fs_->OpenHandleCount());
    // The file is free again: a writer takes it.
    FileStream writer;
    EXPECT_EQ(1, Open(writer, "\\DIR\\A.BIN", FileStream::kModeWrite));
    EXPECT_EQ(1, writer.Close());
}

TEST_F(FileStreamTest, MissingFileProbeFailsQuietlyWith11004) {
    FileStream stream;
    // No answer is scripted for this open, since a probe for a container has to fail without
    // asking anyone.
    EXPECT_EQ(0, Open(stream, "\\DIR\\NONE.ZIP", FileStream::kModeRead, kOpProbeContainer));
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    // Any other kind tells the user and reports the file as not takeable.
    Questions().Expect(QuestionKind::Message, -1, IDOK);
    EXPECT_EQ(0, Open(stream, "\\DIR\\NONE.TXT", FileStream::kModeRead));
    EXPECT_EQ(kErrStreamNotOpen, TakeTaskError(1));
    // Opening for reading must not create the missing file, even though a message was shown for
    // it.
    EXPECT_FALSE(fs_->Exists("\\DIR\\NONE.TXT"));
}

// Buffer and seeking

TEST_F(FileStreamTest, SeekToBufferEndStaysInBufferOneFurtherFlushes) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\W.BIN", FileStream::kModeWrite));
    const std::string data = Pattern(100);
    ASSERT_EQ(100, stream.Write(data.data(), 100));
    // Position 100 is one past the last buffered byte and still belongs to the buffer, because the
    // next write would continue there. Position 101 would leave a gap in the buffer, so it forces
    // the flush checked below.
    EXPECT_EQ(100, stream.Seek(100, FileStream::kSeekFromStart));
    EXPECT_EQ(40, stream.Seek(-60, FileStream::kSeekFromCurrent));
    EXPECT_EQ(100, stream.Seek(0, FileStream::kSeekFromEnd));  // the buffered end counts
    EXPECT_EQ(0, fs_->CallCount(MemOp::WriteFile));
    EXPECT_EQ(101, stream.Seek(101, FileStream::kSeekFromStart));
    EXPECT_EQ(1, fs_->CallCount(MemOp::WriteFile));
    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\W.BIN"));
    ASSERT_EQ(1, stream.WriteByte('x'));
    EXPECT_EQ(1, stream.Close());
    // The byte skipped by the seek to 101 reads as zero: 100 data bytes, one zero, then the 'x' at
    // offset 101, 102 bytes in all.
    EXPECT_EQ(data + std::string(1, '\0') + "x", fs_->FileBytes("\\DIR\\W.BIN"));
}

TEST_F(FileStreamTest, SeekRefusesNegativeTargetsAndStandingErrors) {
    fs_->AddFile("\\DIR\\A.BIN", Pattern(300));
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\A.BIN", FileStream::kModeRead));
    EXPECT_EQ(-1, stream.Seek(-1, FileStream::kSeekFromStart));
    EXPECT_EQ(kErrSeekFailed, TakeTaskError(1));
    // The file has 300 bytes, so -301 from the end lands on -1 and is refused like a direct
    // negative offset.
    EXPECT_EQ(-1, stream.Seek(-301, FileStream::kSeekFromEnd));
    EXPECT_EQ(kErrSeekFailed, TakeTaskError(1));
    // Adding 300 to INT64_MAX overflows the signed range. The target must be refused before the
    // sum can wrap to some other offset.
    EXPECT_EQ(-1, stream.Seek(INT64_MAX, FileStream::kSeekFromEnd));
    EXPECT_EQ(kErrSeekFailed, TakeTaskError(1));
    // With an error already standing, Seek() refuses even a valid target and leaves that error as
    // it was. The position stays 0, so none of the four refused seeks moved the stream.
    SetTaskError(kErrShortRead);
    EXPECT_EQ(-1, stream.Seek(10, FileStream::kSeekFromStart));
    EXPECT_EQ(kErrShortRead, TakeTaskError(1));
    EXPECT_EQ(0, stream.Tell());
    EXPECT_EQ(290, stream.Seek(-10, FileStream::kSeekFromEnd));
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.ReadByte(&byte));
    EXPECT_EQ(uint8_t(Pattern(300)[290]), byte);
}

TEST_F(FileStreamTest, ShortBackwardSeekAfterLargeReadIsServedFromMemory) {
    const std::string data = Pattern(30000);
    fs_->AddFile("\\DIR\\BIG.BIN", data);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\BIG.BIN", FileStream::kModeRead));
    std::vector<char> got(20000);
    ASSERT_EQ(20000, stream.Read(got.data(), 20000));
    EXPECT_EQ(0, std::memcmp(got.data(), data.data(), 20000));
    EXPECT_EQ(kErrNone, TakeTaskError(0));
    // The count is taken after the large read as a baseline. The test depends on whether more
    // reads happen, not on how many the first 20000 bytes took.
    const int reads = fs_->CallCount(MemOp::ReadFile);

    // The last 4096 bytes read stay behind as look-back.
    for (int64_t back : {int64_t(4000), int64_t(kLookBack)}) {
        SCOPED_TRACE(back);
        ASSERT_EQ(20000 - back, stream.Seek(20000 - back, FileStream::kSeekFromStart));
        uint8_t byte = 0;
        ASSERT_EQ(1, stream.ReadByte(&byte));
        EXPECT_EQ(uint8_t(data[size_t(20000 - back)]), byte);
        EXPECT_EQ(reads, fs_->CallCount(MemOp::ReadFile));
    }
    // One byte further back is outside the look-back.
    ASSERT_EQ(20000 - kLookBack - 1, stream.Seek(20000 - kLookBack - 1, FileStream::kSeekFromStart));
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.ReadByte(&byte));
    EXPECT_EQ(uint8_t(data[size_t(20000 - kLookBack - 1)]), byte);
    EXPECT_EQ(reads + 1, fs_->CallCount(MemOp::ReadFile));
}

// Reads in pieces of many sizes across the buffer's edges give the file's
// bytes in order, and the end of the file is a short read.
TEST_F(FileStreamTest, ReadsOfEverySizeReturnTheFileInOrder) {
    const std::string data = Pattern(3 * kBuffer + 777);
    fs_->AddFile("\\DIR\\A.BIN", data);
    // The sizes sit on both sides of the look-back, of the whole buffer, and of the buffer less
    // its look-back. The file has 37641 bytes and the first seven reads take 36872, so the eighth
    // asks for 12289 and gets the last 769. That is the short read that ends the loop.
    const int32_t sizes[] = {1, 7, kLookBack - 1, kLookBack, kBuffer - kLookBack, kBuffer - kLookBack + 1,
                             kBuffer, kBuffer + 1, 3};
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\A.BIN", FileStream::kModeRead));
    std::string read;
    std::vector<char> piece(size_t(2 * kBuffer));
    for (size_t turn = 0; read.size() < data.size(); ++turn) {
        int32_t size = sizes[turn % (sizeof(sizes) / sizeof(sizes[0]))];
        int32_t got = stream.Read(piece.data(), size);
        read.append(piece.data(), size_t(got));
        ASSERT_EQ(int64_t(read.size()), stream.Tell());
        // A short read still delivers its bytes, which were appended above, and sets
        // kErrShortRead. Breaking here also keeps the loop from spinning if a read returns nothing
        // too early.
        if (got < size) {
            EXPECT_EQ(kErrShortRead, TakeTaskError(1));
            break;
        }
    }
    EXPECT_EQ(data, read);
    // At the end of the file a read returns 0 and sets the error anew; it does not pass silently.
    EXPECT_EQ(0, stream.Read(piece.data(), 1));
    EXPECT_EQ(kErrShortRead, TakeTaskError(1));
}

TEST_F(FileStreamTest, WritesOfEverySizeStoreTheBytesInOrder) {
    const std::string data = Pattern(4 * kBuffer + 123);
    // The first two sizes add up to exactly one full buffer, so the single byte after them has to
    // start the next one. Later sizes exceed one and two buffers.
    const int32_t sizes[] = {5, kBuffer - 5, 1, kBuffer + 1, 2 * kBuffer + 17, 100, kLookBack};
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\OUT.BIN", FileStream::kModeWrite));
    size_t done = 0;
    for (size_t turn = 0; done < data.size(); ++turn) {
        // The last piece is cut to what is left: the first six writes store 49271 of 49275 bytes,
        // so the seventh writes 4 instead of 4096.
        size_t size = std::min(size_t(sizes[turn % (sizeof(sizes) / sizeof(sizes[0]))]), data.size() - done);
        ASSERT_EQ(int32_t(size), stream.Write(data.data() + done, int32_t(size)));
        done += size;
        ASSERT_EQ(int64_t(done), stream.Tell());
    }
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\OUT.BIN"));
}

TEST_F(FileStreamTest, ReadWriteStreamOverwritesInPlaceAndReadsItsOwnBytes) {
    std::string data = Pattern(3 * kBuffer);
    fs_->AddFile("\\DIR\\RW.BIN", data);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\RW.BIN", FileStream::kModeReadWrite));
    ASSERT_EQ(kBuffer + 10, stream.Seek(kBuffer + 10, FileStream::kSeekFromStart));
    ASSERT_EQ(5, stream.Write("HELLO", 5));
    data.replace(size_t(kBuffer + 10), 5, "HELLO");
    // Going back 10 bytes keeps the freshly written bytes inside the range that is read. The
    // stream must return HELLO at index 10 of the 20 bytes, whether or not the file has it yet.
    ASSERT_EQ(kBuffer, stream.Seek(kBuffer, FileStream::kSeekFromStart));
    char got[20];
    ASSERT_EQ(20, stream.Read(got, 20));
    EXPECT_EQ(data.substr(size_t(kBuffer), 20), std::string(got, 20));
    // Far away and back: the dirty bytes went to the file on the way.
    std::vector<char> tail(static_cast<size_t>(kBuffer));
    ASSERT_EQ(2 * kBuffer, stream.Seek(2 * kBuffer, FileStream::kSeekFromStart));
    ASSERT_EQ(kBuffer, stream.Read(tail.data(), kBuffer));
    // Compared while the stream is still open, so the flush must have come from moving away and
    // not from Close().
    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\RW.BIN"));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\RW.BIN"));
}

// Reads, writes and seeks of every size in a random mix on a read-write
// stream behave like the same operations on a plain byte string: dirty
// bytes reach the file at their own offsets before any transfer bypasses
// the buffer, and look-back never serves stale bytes.
TEST_F(FileStreamTest, RandomMixOfReadsWritesAndSeeksMatchesAByteString) {
    std::string model = Pattern(5 * kBuffer + 321, 3);
    fs_->AddFile("\\DIR\\MIX.BIN", model);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\MIX.BIN", FileStream::kModeReadWrite));
    const int32_t sizes[] = {1, 2, 5, 100, kLookBack - 1, kLookBack + 1, kBuffer - kLookBack + 1, kBuffer - 1,
                             kBuffer + 1, 2 * kBuffer + 3};
    uint32_t state = 7;
    auto next = [&state](uint32_t range) {
        // The start state is fixed, so a failing turn fails the same way on each run. The lowest
        // eight bits are dropped because they repeat after at most 256 steps and would make the
        // choices below cycle.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    int64_t position = 0;
    std::vector<char> piece(size_t(3 * kBuffer));
    for (int turn = 0; turn < 3000; ++turn) {
        SCOPED_TRACE(turn);
        const int32_t size = sizes[next(sizeof(sizes) / sizeof(sizes[0]))];
        // One turn in four seeks and one writes; the other two values fall to the default case and
        // read.
        switch (next(4)) {
        case 0: {  // seek near the position, within the look-back or anywhere
            // The near choice goes back by up to 12287 bytes and stops at 0, which covers targets
            // inside and outside the look-back. The other choice may land up to 199 bytes past the
            // end, so reads from beyond the end and writes across a gap occur as well.
            const int64_t target = next(2) ? std::max<int64_t>(0, position - int64_t(next(kBuffer))) :
                                             int64_t(next(uint32_t(model.size() + 200)));
            ASSERT_EQ(target, stream.Seek(target, FileStream::kSeekFromStart));
            position = target;
            break;
        }
        case 1: {
            // Each write gets its own seed, so bytes left over from an earlier write at the same
            // offset show up as a difference.
            const std::string bytes = Pattern(size_t(size), unsigned(turn) + 10);
            ASSERT_EQ(size, stream.Write(bytes.data(), size));
            // The model must grow before replace(), which throws if the position lies past the
            // end. The zero fill of resize() stands for the gap that the file must also show after
            // a seek beyond its end.
            if (model.size() < size_t(position) + bytes.size()) model.resize(size_t(position) + bytes.size(), '\0');
            model.replace(size_t(position), bytes.size(), bytes);
            position += size;
            break;
        }
        default: {
            const int32_t got = stream.Read(piece.data(), size);
            const int64_t available = std::max<int64_t>(0, int64_t(model.size()) - position);
            ASSERT_EQ(std::min<int64_t>(size, available), got);
            // The start is clipped to the model's length because substr() throws beyond it. A read
            // from past the end then compares two empty strings.
            ASSERT_EQ(model.substr(size_t(std::min<int64_t>(position, int64_t(model.size()))), size_t(got)),
                      std::string(piece.data(), size_t(got)));
            if (got < size) {
                EXPECT_EQ(kErrShortRead, TakeTaskError(1));
            }
            position += got;
            break;
        }
        }
        ASSERT_EQ(position, stream.Tell());
        // A turn must leave no error behind; otherwise the next Seek() would refuse and the
        // failure would show up in the wrong place.
        ASSERT_EQ(kErrNone, TakeTaskError(0));
    }
    // The model grows through writes alone, so this also checks that seeking past the end does not
    // lengthen the file by itself.
    ASSERT_EQ(int64_t(model.size()), stream.Seek(0, FileStream::kSeekFromEnd));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(model, fs_->FileBytes("\\DIR\\MIX.BIN"));
}

TEST_F(FileStreamTest, WriteDirectLandsAtTheStreamPosition) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\SPAN.BIN", FileStream::kModeWrite));
    const std::string block = Pattern(8192);
    ASSERT_EQ(8192, stream.WriteDirect(block.data(), 8192, 1));
    EXPECT_EQ(8192, stream.Tell());
    // The direct write above passed 1 as its last argument, and the file system's error report
    // mode must read 1 afterwards.
    EXPECT_EQ(1, fs_->GetErrorReportMode());
    ASSERT_EQ(3, stream.Write("end", 3));
    // The three bytes of "end" are still buffered here. They have to reach the file before the
    // direct block does, or the block would land at 8192 instead of 8195.
    ASSERT_EQ(8192, stream.WriteDirect(block.data(), 8192, 0));
    EXPECT_EQ(2 * 8192 + 3, stream.Tell());
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(block + "end" + block, fs_->FileBytes("\\DIR\\SPAN.BIN"));
}

TEST_F(FileStreamTest, ShortWriteLeavesTheFileSystemError) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\FULL.BIN", FileStream::kModeWrite));
    fs_->FailNext(MemOp::WriteFile, 1, kErrDiskFull);
    const std::string data = Pattern(2 * kBuffer + 5);
    // The count returned must be smaller than the count asked for, and the task error must be the
    // one from the file system rather than a general one. The failure is armed for a single call,
    // so the later Close() can still succeed.
    EXPECT_GT(int32_t(data.size()), stream.Write(data.data(), int32_t(data.size())));
    EXPECT_EQ(kErrDiskFull, TakeTaskError(1));
    EXPECT_EQ(1, stream.Close());
}

TEST_F(FileStreamTest, WriteCountNearTheInt32LimitGoesPastTheBuffer) {
    // Position plus count lies beyond the int32 range: the bytes must be
    // taken as a large write, never copied into the 12 KB buffer.
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\HUGE.BIN", FileStream::kModeWrite));
    ASSERT_EQ(100, stream.Write(Pattern(100).data(), 100));
    // 100 + 2147483631 is 2147483731, which is 84 more than an int32 holds. Wrapped, the sum would
    // be negative and look as if the bytes fitted the buffer.
    const int32_t huge = INT32_MAX - 16;
    // Zero pages, committed only when touched.
    void* source = VirtualAlloc(nullptr, SIZE_T(huge), MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
    ASSERT_NE(nullptr, source);
    fs_->FailNext(MemOp::WriteFile, 1, kErrDiskFull);
    // 12288 - 100 = 12188 bytes fill the buffer, then the armed failure stops its flush. Only that
    // small part of the huge source is read, so its remaining pages stay untouched.
    EXPECT_EQ(kBuffer - 100, stream.Write(source, huge)) << "the buffer is filled, its flush fails";
    EXPECT_EQ(kErrDiskFull, TakeTaskError(1));
    VirtualFree(source, 0, MEM_RELEASE);
    EXPECT_EQ(1, stream.Close());
}

TEST_F(FileStreamTest, DetachBufferFlushesAndHandsOutTheHandle) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\D.BIN", FileStream::kModeWrite));
    ASSERT_EQ(10, stream.Write("0123456789", 10));
    // The buffered bytes must be in the file before the handle is handed out, since its user works
    // below the buffer. The stream still owns the handle: it is not closed here, and Close()
    // succeeds afterwards.
    FileHandle handle = stream.DetachBuffer();
    ASSERT_NE(kInvalidFileHandle, handle);
    EXPECT_EQ("0123456789", fs_->FileBytes("\\DIR\\D.BIN"));
    EXPECT_EQ(0, stream.Tell());
    fs_->Lock();
    EXPECT_EQ(10, fs_->GetFileSize(handle));
    fs_->Unlock();
    EXPECT_EQ(1, stream.Close());
}

// Text lines and typed values

std::vector<std::pair<int32_t, std::string>> ReadAllLines(FileStream& stream) {
    std::vector<std::pair<int32_t, std::string>> lines;
    RcString line;
    line.InitCStr("");
    // The limit of 100 lines ends the helper even if ReadLine() never reports the end. The final
    // -1 is recorded too, so the expected lists include it along with the empty string that goes
    // with it.
    for (int guard = 0; guard < 100; ++guard) {
        int32_t length = stream.ReadLine(&line);
        lines.emplace_back(length, Str(line));
        if (length < 0) break;
        EXPECT_EQ(length, line.GetLength());
    }
    line.Release();
    return lines;
}

TEST_F(FileStreamTest, ReadLineSplitsAtControlBytesAndEndsWithMinusOne) {
    fs_->AddFile("\\DIR\\T.TXT", std::string("ab\r\ncd"));
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\T.TXT", FileStream::kModeRead));
    // Every control byte ends a line on its own: CR closes "ab", and the LF behind it closes an
    // empty line. The end of the file closes "cd", and reaching it leaves no task error, unlike a
    // short Read().
    const std::vector<std::pair<int32_t, std::string>> expected = {{2, "ab"}, {0, ""}, {2, "cd"}, {-1, ""}};
    EXPECT_EQ(expected, ReadAllLines(stream));
    EXPECT_EQ(kErrNone, TakeTaskError(0));
}

TEST_F(FileStreamTest, LongLinesAreSplitWithoutLosingBytes) {
    std::string high(1500, 'x');
    // 37 and 224 share no factor, so all values from 32 to 255 occur and none is a control byte.
    // Bytes from 128 up are negative where char is signed, so a signed comparison with 32 would
    // split the line at them.
    for (size_t i = 0; i < high.size(); ++i) high[i] = char(32 + (i * 37) % 224);  // 32..255
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<int32_t, std::string>> lines;
        std::vector<bool> tooLong;
    };
    const std::string a1000(1000, 'A');
    // A line holds at most 1000 bytes, and the flag is set only when more text follows. With
    // exactly 1000, the next control byte is taken as that line's end and gives no extra empty
    // line; after CR LF the empty line comes from the LF, as it does for short lines.
    const Case cases[] = {
        {"1500 text bytes", high, {{1000, high.substr(0, 1000)}, {500, high.substr(1000)}, {-1, ""}},
         {true, false, false}},
        {"exactly 1000 then LF", a1000 + "\nB", {{1000, a1000}, {1, "B"}, {-1, ""}}, {false, false, false}},
        {"exactly 1000 then CR LF", a1000 + "\r\nB", {{1000, a1000}, {0, ""}, {1, "B"}, {-1, ""}},
         {false, false, false, false}},
        {"exactly 1000 at the end", a1000, {{1000, a1000}, {-1, ""}}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs_->AddFile("\\DIR\\LONG.TXT", c.file);
        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\DIR\\LONG.TXT", FileStream::kModeRead));
        RcString line;
        line.InitCStr("");
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(c.lines[i].first, stream.ReadLine(&line));
            EXPECT_EQ(c.lines[i].second, Str(line));
            EXPECT_EQ(c.tooLong[i], stream.LastLineTooLong());
        }
        line.Release();
        EXPECT_EQ(kErrNone, TakeTaskError(0));
    }
}

TEST_F(FileStreamTest, ReadLineKeepsAReadFailure) {
    fs_->AddFile("\\DIR\\T.TXT", std::string("abc"));
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\T.TXT", FileStream::kModeRead));
    fs_->FailNext(MemOp::ReadFile, 1, kErrReadFailed);
    RcString line;
    line.InitCStr("");
    // The result is -1 just as at the end of the file. The task error is what tells the two apart,
    // so ReadLine() must not clear it.
    EXPECT_EQ(-1, stream.ReadLine(&line));
    EXPECT_EQ(kErrReadFailed, TakeTaskError(1));
    line.Release();
}

TEST_F(FileStreamTest, TypedValuesAreLittleEndian) {
    FileStream writer;
    ASSERT_EQ(1, Open(writer, "\\DIR\\LE.BIN", FileStream::kModeWrite));
    EXPECT_EQ(2, writer.WriteWord(0x1234));
    EXPECT_EQ(4, writer.WriteDword(0xA1B2C3D4u));
    EXPECT_EQ(1, writer.WriteByte(0xFF));
    EXPECT_EQ(1, writer.Close());
    // The low byte comes first: 0x1234 is stored as 34 12. The three writes give 2 + 4 + 1 = 7
    // bytes, which the reader uses up before its last ReadDword() fails.
    EXPECT_EQ(std::string("\x34\x12\xD4\xC3\xB2\xA1\xFF", 7), fs_->FileBytes("\\DIR\\LE.BIN"));

    FileStream reader;
    ASSERT_EQ(1, Open(reader, "\\DIR\\LE.BIN", FileStream::kModeRead));
    uint16_t word = 0;
    uint32_t dword = 0;
    uint8_t byte = 0;
    EXPECT_EQ(2, reader.ReadWord(&word));
    EXPECT_EQ(0x1234, word);
    EXPECT_EQ(4, reader.ReadDword(&dword));
    EXPECT_EQ(0xA1B2C3D4u, dword);
    EXPECT_EQ(1, reader.ReadByte(&byte));
    EXPECT_EQ(0xFF, byte);
    EXPECT_EQ(0, reader.ReadDword(&dword));
    EXPECT_EQ(kErrShortRead, TakeTaskError(1));
}

// Moving data and truncation

TEST_F(FileStreamTest, MoveDataEqualsACopyThroughASeparateBuffer) {
    struct Case {
        int64_t target;
        int64_t source;
        int64_t count;
    };
    // The order is target, source, count. The cases cover overlap in both directions, separate
    // ranges, equal offsets and a zero count. In {10, 0, 20000} the target lies above the source:
    // copying 12 KB pieces from the front would write over source bytes 12288 to 12297 before the
    // second piece had read them.
    const Case cases[] = {
        {0, 10, 20000},     {10, 0, 20000},     {0, 1, kBuffer - 1},  {1, 0, kBuffer - 1},
        {0, 7, kBuffer},    {7, 0, kBuffer},    {3, 0, kBuffer + 1},  {0, 3, kBuffer + 1},
        {kBuffer, 0, kBuffer + 1}, {0, kBuffer, kBuffer + 1}, {100, 50, 2 * kBuffer + 1},
        {40000, 0, 100},    {0, 40000, 100},    {5, 5, 100},          {9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " <- " << c.source << " x" << c.count);
        // The file reaches 10 bytes past the higher range, so a move that runs over its end
        // changes bytes that are compared.
        std::string data = Pattern(size_t(std::max(c.target, c.source) + c.count + 10), unsigned(c.count));
        fs_->AddFile("\\DIR\\MOVE.BIN", data);
        std::string expected = data;
        // The moved bytes are copied out before the replacement, so the expected result does not
        // depend on overlap.
        const std::string moved = data.substr(size_t(c.source), size_t(c.count));
        expected.replace(size_t(c.target), moved.size(), moved);

        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\DIR\\MOVE.BIN", FileStream::kModeReadWrite));
        EXPECT_EQ(c.count, stream.MoveData(c.target, c.source, c.count));
        EXPECT_EQ(kErrNone, TakeTaskError(0));
        EXPECT_EQ(1, stream.Close());
        EXPECT_EQ(expected, fs_->FileBytes("\\DIR\\MOVE.BIN"));
    }
}

TEST_F(FileStreamTest, MoveDataFlushesBufferedBytesFirstAndStopsOnFailure) {
    std::string data = Pattern(5000);
    fs_->AddFile("\\DIR\\MOVE.BIN", data);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\MOVE.BIN", FileStream::kModeReadWrite));
    ASSERT_EQ(5, stream.Write("HELLO", 5));
    data.replace(0, 5, "HELLO");
    // The source range starts with HELLO, which is still buffered. Without a flush first, the copy
    // at 1000 would get the old bytes.
    EXPECT_EQ(50, stream.MoveData(1000, 0, 50));
    data.replace(1000, 50, data.substr(0, 50));
    EXPECT_EQ(0, stream.Tell());

    fs_->FailNext(MemOp::ReadFile, 1, kErrReadFailed);
    // A failed read inside the move is reported as kErrMoveDataFailed, not as the injected error,
    // and 0 bytes count as moved. The final comparison shows that the target range kept its bytes.
    EXPECT_EQ(0, stream.MoveData(0, 2000, 100));
    EXPECT_EQ(kErrMoveDataFailed, TakeTaskError(1));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(data, fs_->FileBytes("\\DIR\\MOVE.BIN"));
}

TEST_F(FileStreamTest, TruncateLeavesTheStreamAtOffsetZero) {
    const std::string data = Pattern(30000);
    fs_->AddFile("\\DIR\\CUT.BIN", data);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\CUT.BIN", FileStream::kModeReadWrite));
    char bytes[100];
    ASSERT_EQ(100, stream.Read(bytes, 100));
    ASSERT_EQ(3, stream.Write("xyz", 3));
    // The buffered "xyz" at offsets 100 to 102 must be stored before the cut. The result is 100 +
    // 3 + 397 = 500 bytes, and the next read starts again at the first byte.
    EXPECT_EQ(500, stream.Truncate(500));
    EXPECT_EQ(0, stream.Tell());
    EXPECT_EQ(500, stream.GetSize());
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.ReadByte(&byte));
    EXPECT_EQ(uint8_t(data[0]), byte);
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(data.substr(0, 100) + "xyz" + data.substr(103, 397), fs_->FileBytes("\\DIR\\CUT.BIN"));
}

// Switching to writing, committing and closing

TEST_F(FileStreamTest, ReopenForWritingFailsWhileAnotherStreamReads) {
    fs_->AddFile("\\DIR\\SHARED.BIN", Pattern(100));
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream first;
    FileStream second;
    ASSERT_EQ(1, Open(first, "\\DIR\\SHARED.BIN", FileStream::kModeRead));
    ASSERT_EQ(1, Open(second, "\\DIR\\SHARED.BIN", FileStream::kModeRead));
    // While a file is read, inUseCount is the number of streams sharing it. A writer replaces the
    // count with kEntryHeldExclusively, which is why the switch needs the other reader gone.
    EXPECT_EQ(2, Listed(listing, "SHARED.BIN")->inUseCount);

    // A refusal because of another reader changes nothing: mode, count and readability stay as
    // they were. ReopenThatLosesTheFileClosesTheStream shows the other kind of failure.
    EXPECT_EQ(0, first.ReopenForWriting());
    EXPECT_EQ(kErrFileInUse, TakeTaskError(1));
    EXPECT_EQ(FileStream::kModeRead, first.GetMode());
    EXPECT_EQ(2, Listed(listing, "SHARED.BIN")->inUseCount);
    uint8_t byte = 0;
    EXPECT_EQ(1, first.ReadByte(&byte));
    EXPECT_EQ(uint8_t(Pattern(100)[0]), byte);

    EXPECT_EQ(1, second.Close());
    EXPECT_EQ(1, Listed(listing, "SHARED.BIN")->inUseCount);
    ASSERT_EQ(1, first.ReopenForWriting());
    EXPECT_EQ(kEntryHeldExclusively, Listed(listing, "SHARED.BIN")->inUseCount);
    // A reader now is refused with a message naming the writer.
    Questions().Expect(QuestionKind::Message, -1, IDOK);
    FileStream third;
    EXPECT_EQ(0, Open(third, "\\DIR\\SHARED.BIN", FileStream::kModeRead));
    EXPECT_EQ(kErrStreamNotOpen, TakeTaskError(1));

    // One byte was read before the switch, and that position survives it. The write therefore
    // replaces offsets 1 and 2.
    EXPECT_EQ(1, first.Tell());
    EXPECT_EQ(2, first.Write("ZZ", 2));
    EXPECT_EQ(1, first.Close());
    std::string expected = Pattern(100);
    expected.replace(1, 2, "ZZ");
    EXPECT_EQ(expected, fs_->FileBytes("\\DIR\\SHARED.BIN"));
    EXPECT_EQ(0, Listed(listing, "SHARED.BIN")->inUseCount);
    GiveBack(listing);
}

TEST_F(FileStreamTest, CommitReturnsToReadingAndUpdatesTheListing) {
    fs_->AddFile("\\DIR\\ARC.BIN", Pattern(1000));
    DirListingCache* listing = HoldListing("\\DIR");
    EventLog log;
    listing->AddListener(&log.listener);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\ARC.BIN", FileStream::kModeRead));
    ASSERT_EQ(1, stream.ReopenForWriting());
    ASSERT_EQ(1000, stream.Seek(0, FileStream::kSeekFromEnd));
    const std::string tail = Pattern(300, 9);
    ASSERT_EQ(300, stream.Write(tail.data(), 300));
    // Commit() stores the buffered bytes, turns the exclusive hold back into a shared one and
    // brings the listing up to date. The stream stays open at the position it had, 1000 + 300 =
    // 1300.
    ASSERT_EQ(1, stream.Commit());
    EXPECT_EQ(kErrNone, TakeTaskError(0));
    EXPECT_EQ(FileStream::kModeRead, stream.GetMode());
    EXPECT_EQ(1300, stream.Tell());
    EXPECT_EQ(Pattern(1000) + tail, fs_->FileBytes("\\DIR\\ARC.BIN"));
    DirEntry* entry = Listed(listing, "ARC.BIN");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1300, entry->size);
    EXPECT_EQ(1, entry->inUseCount);  // the stream's shared hold again
    EXPECT_TRUE(log.Saw(kEventChanged, "ARC.BIN", 1300));
    // Readable at once; Write is refused again.
    EXPECT_EQ(0, stream.Seek(0, FileStream::kSeekFromStart));
    uint8_t byte = 0;
    EXPECT_EQ(1, stream.ReadByte(&byte));
    EXPECT_EQ(0, stream.WriteByte(1));
    EXPECT_EQ(kErrWrongStreamMode, TakeTaskError(1));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(0, Listed(listing, "ARC.BIN")->inUseCount);
    listing->RemoveListener(&log.listener);
    GiveBack(listing);
}

TEST_F(FileStreamTest, CommitOfANewFileListsItAndKeepsItReadable) {
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\IMG.VEL", FileStream::kModeWrite));
    ASSERT_EQ(6, stream.Write("sector", 6));
    // This stream was opened for writing from the start, without ReopenForWriting(). Commit() must
    // still turn it into a reader, and it must put the new file in the listing without waiting for
    // Close().
    ASSERT_EQ(1, stream.Commit());
    EXPECT_EQ(FileStream::kModeRead, stream.GetMode());
    DirEntry* entry = Listed(listing, "IMG.VEL");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(6, entry->size);
    EXPECT_EQ(1, entry->inUseCount);
    ASSERT_EQ(0, stream.Seek(0, FileStream::kSeekFromStart));
    char bytes[6];
    ASSERT_EQ(6, stream.Read(bytes, 6));
    EXPECT_EQ("sector", std::string(bytes, 6));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(0, Listed(listing, "IMG.VEL")->inUseCount);
    GiveBack(listing);
}

TEST_F(FileStreamTest, FailedCommitClosesTheStreamAndListsTheStoredFile) {
    fs_->AddFile("\\DIR\\ARC.BIN", Pattern(10));
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\ARC.BIN", FileStream::kModeRead));
    ASSERT_EQ(1, stream.ReopenForWriting());
    ASSERT_EQ(10, stream.Seek(10, FileStream::kSeekFromStart));
    ASSERT_EQ(2, stream.Write("!!", 2));
    // Armed after the switch to writing, because ReopenForWriting() goes through the same
    // operation and would have used up the failure.
    fs_->FailNext(MemOp::ReopenFile, 1, kErrFileOpenFailed);
    EXPECT_EQ(0, stream.Commit());
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_FALSE(stream.IsOpen());
    // The bytes were flushed before the reopen failed, so the file has 12 bytes and the listing
    // must show that size with no hold left. The stream is already closed, which is why the later
    // Close() returns 0.
    EXPECT_EQ(Pattern(10) + "!!", fs_->FileBytes("\\DIR\\ARC.BIN"));
    DirEntry* entry = Listed(listing, "ARC.BIN");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(12, entry->size);
    EXPECT_EQ(0, entry->inUseCount);
    EXPECT_EQ(0, stream.Close());
    GiveBack(listing);
}

TEST_F(FileStreamTest, CloseCommitsAPendingSwitch) {
    fs_->AddFile("\\DIR\\ARC.BIN", Pattern(10));
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\ARC.BIN", FileStream::kModeRead));
    ASSERT_EQ(1, stream.ReopenForWriting());
    ASSERT_EQ(10, stream.Seek(10, FileStream::kSeekFromStart));
    ASSERT_EQ(3, stream.Write("end", 3));
    // No Commit() was called, so Close() itself has to flush, update the entry to 10 + 3 = 13
    // bytes and drop the exclusive hold.
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(Pattern(10) + "end", fs_->FileBytes("\\DIR\\ARC.BIN"));
    DirEntry* entry = Listed(listing, "ARC.BIN");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(13, entry->size);
    EXPECT_EQ(0, entry->inUseCount);
    EXPECT_EQ(0x20u, fs_->StoredAttributes("\\DIR\\ARC.BIN") & 0x20u);
    GiveBack(listing);
}

TEST_F(FileStreamTest, ReopenThatLosesTheFileClosesTheStream) {
    fs_->AddFile("\\DIR\\A.BIN", Pattern(10));
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\A.BIN", FileStream::kModeRead));
    fs_->FailNext(MemOp::ReopenFile, 1, kErrFileOpenFailed);
    EXPECT_EQ(0, stream.ReopenForWriting());
    // The memory file system gives the handle up on a failed reopen: the
    // stream is closed and its hold is gone.
    EXPECT_EQ(kErrFileOpenFailed, TakeTaskError(1));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(0, Listed(listing, "A.BIN")->inUseCount);
    EXPECT_EQ(0, stream.Close());
    GiveBack(listing);
}

TEST_F(FileStreamTest, CloseGivesTheFileTheStreamsLetterCase) {
    fs_->AddFile("\\DIR\\data.bin", "old");
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    // The file exists in lower case and is opened in upper case. The spelling used for the write
    // wins when the stream closes, both in the store and in the listed entry.
    ASSERT_EQ(1, Open(stream, "\\DIR\\DATA.BIN", FileStream::kModeWrite));
    ASSERT_EQ(3, stream.Write("new", 3));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ("DATA.BIN", fs_->StoredName("\\DIR\\DATA.BIN"));
    EXPECT_EQ("new", fs_->FileBytes("\\DIR\\DATA.BIN"));
    DirEntry* entry = Listed(listing, "DATA.BIN");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("DATA.BIN", Str(entry->name));
    EXPECT_EQ(3, entry->size);
    GiveBack(listing);
}

TEST_F(FileStreamTest, CloseStoresTheTimesGivenToTheStream) {
    DateTime old;
    old.SetValue(kUnixEpochValue + 900000000ull * kDateTimeUnitsPerSecond);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\COPY.BIN", FileStream::kModeWrite));
    ASSERT_EQ(4, stream.Write("copy", 4));
    DateTime unset;
    unset.InitNull();
    // The null pointer gives no creation time, and the unset value must not wipe the access time:
    // it still reads as set below. Just the last write time is replaced.
    stream.SetTimes(nullptr, &old, &unset);
    DateTime lastWrite, lastAccess;
    stream.GetTimes(nullptr, &lastWrite, &lastAccess);
    EXPECT_EQ(old.Value(), lastWrite.Value());
    EXPECT_TRUE(lastAccess.IsSet());
    EXPECT_EQ(1, stream.Close());
    FsPath path(fs_, "\\DIR\\COPY.BIN");
    DirEntry* entry = fs_->GetEntry(path);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(old.Value(), entry->lastWriteTime.Value());
    EXPECT_EQ(lastAccess.Value(), entry->lastAccessTime.Value());
    // GetEntry() hands over an entry that belongs to the caller.
    delete entry;
}

TEST_F(FileStreamTest, CloseOfAClosedStreamKeepsTheTaskError) {
    FileStream stream;
    // Closing a closed stream returns 0 and adds no error of its own, so cleanup code can call it
    // without hiding the first failure.
    SetTaskError(4242);
    EXPECT_EQ(0, stream.Close());
    EXPECT_EQ(4242, TakeTaskError(1));

    ASSERT_EQ(1, Open(stream, "\\DIR\\A.BIN", FileStream::kModeWrite));
    ASSERT_EQ(1, stream.WriteByte('a'));
    // Unlike Seek(), Close() does its work despite a standing error: the buffered byte is stored,
    // the result is 1 and the earlier error is still there for the caller.
    SetTaskError(kErrShortRead);
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(kErrShortRead, TakeTaskError(1));
    EXPECT_EQ("a", fs_->FileBytes("\\DIR\\A.BIN"));
}

TEST_F(FileStreamTest, CloseReportsAFailedStepButFinishes) {
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\A.BIN", FileStream::kModeWrite));
    ASSERT_EQ(1, stream.WriteByte('a'));
    fs_->FailNext(MemOp::WriteFile, 1, kErrDiskFull);
    // The return value is the sole sign of the failed flush, since no task error is left. Handle
    // and hold must be gone all the same, which the second open for writing confirms.
    EXPECT_EQ(0, stream.Close());
    EXPECT_EQ(kErrNone, TakeTaskError(0));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(0, fs_->OpenHandleCount());
    FileStream again;
    EXPECT_EQ(1, Open(again, "\\DIR\\A.BIN", FileStream::kModeWrite));
}

TEST_F(FileStreamTest, BorrowedSetStaysTheCallersAndKeepsItsHold) {
    fs_->AddFile("\\DIR\\E.TXT", "text");
    FileSet* set = new FileSet;
    FsPath path(fs_, "\\DIR\\E.TXT");
    // The set takes the exclusive hold here, before the stream exists. The stream works under it,
    // so Close() leaves the hold in place and it ends when the set is deleted.
    ASSERT_EQ(1, set->InitFromPath(fs_, path, kSetModeWriteOne, kOpEditor));
    DirListingCache* listing = HoldListing("\\DIR");
    FileStream stream;
    ASSERT_EQ(1, stream.OpenInFileSet(fs_, set, path, FileStream::kModeWrite));
    ASSERT_EQ(5, stream.Write("hello", 5));
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ("hello", fs_->FileBytes("\\DIR\\E.TXT"));
    EXPECT_EQ(kEntryHeldExclusively, Listed(listing, "E.TXT")->inUseCount);
    delete set;
    EXPECT_EQ(0, Listed(listing, "E.TXT")->inUseCount);
    GiveBack(listing);
}

TEST_F(FileStreamTest, PathsTimesAndFileSystem) {
    fs_->AddFile("\\DIR\\Mixed.Txt", "x");
    DateTime written;
    written.SetValue(kUnixEpochValue + 1000000000ull * kDateTimeUnitsPerSecond);
    DateTime none;
    none.InitNull();
    fs_->SetTimes("\\DIR\\Mixed.Txt", written, written, none);
    FileStream stream;
    ASSERT_EQ(1, Open(stream, "\\DIR\\MIXED.TXT", FileStream::kModeRead));
    // The display and target paths show the spelling stored in the file system, while GetPath()
    // returns the one the stream was opened with. The string from GetPath() is the caller's to
    // release.
    EXPECT_EQ("M:\\DIR\\Mixed.Txt", Str(stream.GetDisplayPath()));
    EXPECT_EQ("M:\\DIR\\Mixed.Txt", Str(stream.GetTargetPath()));
    FileNameString path = stream.GetPath();
    EXPECT_EQ("\\DIR\\MIXED.TXT", Str(path));
    path.Release();
    DateTime creation, lastWrite, lastAccess;
    stream.GetTimes(&creation, &lastWrite, nullptr);
    stream.GetTimes(nullptr, nullptr, &lastAccess);
    EXPECT_EQ(written.Value(), creation.Value());
    EXPECT_EQ(written.Value(), lastWrite.Value());
    // The access time was stored as null above, yet the stream gives a set value for it.
    EXPECT_TRUE(lastAccess.IsSet());
    FileSystem* fileSystem = stream.GetFileSystem();
    EXPECT_EQ(fs_, fileSystem);
    // Counted after GetFileSystem(), so it includes the reference that call added for the caller.
    // Giving it back must lower the count by one and leave the stream able to close.
    const int32_t references = fs_->GetReferenceCount();
    fileSystem->Lock();
    fileSystem->Release(1);
    EXPECT_EQ(references - 1, fs_->GetReferenceCount());
    EXPECT_EQ(1, stream.Close());
}

// The native drive W: (the build folder under Wine)

class NativeFileStreamTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        scratch_.Open("stream-scratch");
        fs_ = scratch_.FileSystemOf();
        ASSERT_NE(nullptr, fs_);
    }
    void TearDown() override {
        // Files are deleted before the scratch folder is closed. This matters to tests that look
        // at the whole folder, which would otherwise find files from an earlier test.
        for (const std::string& file : created_) DeleteFileA(Host(file.c_str()).c_str());
        scratch_.Close();
        TaskSystemTest::TearDown();
    }
    std::string Inner(const char* name) { return scratch_.Inner(name); }
    std::string Host(const char* name) { return scratch_.Host(name); }
    int Open(FileStream& stream, const char* name, uint32_t mode) {
        // Recorded before the open, so that the file is deleted even if the open or the rest of
        // the test fails. Files that a test creates directly are covered too once it opens the
        // same name here.
        created_.push_back(name);
        FsPath path(fs_, Inner(name).c_str());
        return stream.Open(fs_, path, mode, kOpDataFile);
    }

    NativeScratch scratch_;
    std::vector<std::string> created_;
    FileSystem* fs_ = nullptr;
};

TEST_F(NativeFileStreamTest, WritesAndReadsBackThroughTheDrive) {
    const std::string data = Pattern(3 * kBuffer + 5);
    {
        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\DATA.BIN", FileStream::kModeWrite));
        ASSERT_EQ(100, stream.Write(data.data(), 100));
        EXPECT_EQ(0, stream.GetSize());
        ASSERT_EQ(int32_t(data.size()) - 100, stream.Write(data.data() + 100, int32_t(data.size()) - 100));
        EXPECT_EQ(1, stream.Close());
    }
    // The file is read back without FileStream, so an error made alike in writing and reading
    // cannot cancel out. The buffer has one spare byte, which would be filled if the file were too
    // long.
    HANDLE file = CreateFileA(Host("\\DATA.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    std::vector<char> stored(data.size() + 1);
    DWORD count = 0;
    EXPECT_TRUE(::ReadFile(file, stored.data(), DWORD(stored.size()), &count, nullptr));
    CloseHandle(file);
    EXPECT_EQ(data, std::string(stored.data(), count));

    FileStream reader;
    ASSERT_EQ(1, Open(reader, "\\DATA.BIN", FileStream::kModeRead));
    EXPECT_EQ(int64_t(data.size()), reader.GetSize());
    std::vector<char> got(data.size());
    ASSERT_EQ(int32_t(data.size()), reader.Read(got.data(), int32_t(got.size())));
    EXPECT_EQ(data, std::string(got.data(), got.size()));
    // A second reader shares the file; a writer is refused meanwhile.
    FileStream second;
    ASSERT_EQ(1, Open(second, "\\DATA.BIN", FileStream::kModeRead));
    EXPECT_EQ(0, reader.ReopenForWriting());
    EXPECT_EQ(kErrFileInUse, TakeTaskError(1));
    EXPECT_EQ(1, second.Close());
    // The same stream now writes four bytes at the start, commits, and reads them back without
    // being reopened by the test.
    ASSERT_EQ(1, reader.ReopenForWriting());
    ASSERT_EQ(0, reader.Seek(0, FileStream::kSeekFromStart));
    ASSERT_EQ(4, reader.WriteDword(0x04030201u));
    ASSERT_EQ(1, reader.Commit());
    ASSERT_EQ(0, reader.Seek(0, FileStream::kSeekFromStart));
    uint32_t value = 0;
    ASSERT_EQ(4, reader.ReadDword(&value));
    EXPECT_EQ(0x04030201u, value);
    EXPECT_EQ(1, reader.Close());
}

TEST_F(NativeFileStreamTest, AFileAnotherHandleHoldsIsInUseNotMissing) {
    // Share mode 0 shuts out any other open of the file while this handle lives. All three modes
    // must then report the file as in use, although it exists and could be opened otherwise.
    HANDLE held = CreateFileA(Host("\\HELD.BIN").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    for (uint32_t mode : {FileStream::kModeRead, FileStream::kModeReadWrite, FileStream::kModeWrite}) {
        // The drive offers a retry first, which is declined.
        Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
        FileStream stream;
        EXPECT_EQ(0, Open(stream, "\\HELD.BIN", mode));
        EXPECT_EQ(kErrFileInUse, TakeTaskError(1)) << "mode " << mode;
    }
    CloseHandle(held);
    FileStream stream;
    EXPECT_EQ(1, Open(stream, "\\HELD.BIN", FileStream::kModeRead));
    EXPECT_EQ(1, stream.Close());
}

TEST_F(NativeFileStreamTest, CloseGivesTheStoredFileTheStreamsLetterCase) {
    // Wine keeps the old spelling when a file is renamed to a name that
    // differs only in letter case; the drive must still do it.
    HANDLE file = CreateFileA(Host("\\data.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    {
        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\DATA.BIN", FileStream::kModeWrite));
        ASSERT_EQ(3, stream.Write("new", 3));
        EXPECT_EQ(1, stream.Close());
    }
    WIN32_FIND_DATAA found;
    // The whole folder is searched so that the names come back as stored. Comparing the full list
    // shows that the old spelling is gone and that no second file was made beside it.
    HANDLE search = FindFirstFileA(Host("\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    std::vector<std::string> names;
    do {
        if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names);
}

TEST_F(NativeFileStreamTest, AReaderThatSwitchesToWritingKeepsTheFilesAttributes) {
    HANDLE file = CreateFileA(Host("\\KEPT.BIN").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    ASSERT_TRUE(SetFileAttributesA(Host("\\KEPT.BIN").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // Wine keeps the archive bit that SetFileAttributesA clears.
    const DWORD stored = GetFileAttributesA(Host("\\KEPT.BIN").c_str());
    ASSERT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), stored & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
    {
        FileStream reader;
        ASSERT_EQ(1, Open(reader, "\\KEPT.BIN", FileStream::kModeRead));
        EXPECT_EQ(1, reader.Close());
    }
    EXPECT_EQ(stored, GetFileAttributesA(Host("\\KEPT.BIN").c_str())) << "a file only read keeps its attributes";
    {
        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\KEPT.BIN", FileStream::kModeRead));
        ASSERT_EQ(1, stream.ReopenForWriting());
        ASSERT_EQ(3, stream.Write("new", 3));
        EXPECT_EQ(1, stream.Close());
    }
    // Writing must add the archive bit and keep hidden and system, even though the stream was
    // first opened as a reader.
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesA(Host("\\KEPT.BIN").c_str()));
    SetFileAttributesA(Host("\\KEPT.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(NativeFileStreamTest, ALongNamedNewFileIsListedByItsNameAndFoundByTheSystemsAlias) {
    // The stream creates the file and takes its entry from the attribute
    // query, without a search; the listing must hold what a search holds,
    // and the 8.3 alias the system gave the file must lead to it.
    const char* const kName = "A long stream name.text";
    const std::string path = Inner((std::string("\\") + kName).c_str());
    FsPath folder(fs_, Inner("").c_str());
    fs_->Lock();
    // The listing is taken before the file exists, so the new entry can only get there through the
    // stream.
    DirListingCache* listing = fs_->GetListing(folder, 0);
    fs_->Unlock();
    ASSERT_NE(nullptr, listing);
    {
        FileStream stream;
        // This test opens the stream directly with a path it builds itself, so it has to register
        // the file for deletion.
        created_.push_back(std::string("\\") + kName);
        FsPath inner(fs_, path.c_str());
        ASSERT_EQ(1, stream.Open(fs_, inner, FileStream::kModeWrite, kOpDataFile));
        ASSERT_EQ(5, stream.Write("alias", 5));
        EXPECT_EQ(1, stream.Close());
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Host((std::string("\\") + kName).c_str()).c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    FindClose(search);
    const std::string alias = found.cAlternateFileName;
    ASSERT_FALSE(alias.empty()) << "Wine gives long-named files an alias";

    FsPath inner(fs_, path.c_str());
    FsPath key(fs_, kName);
    FsPath byAlias(fs_, Inner(("\\" + alias).c_str()).c_str());
    fs_->Lock();
    DirEntry* searched = fs_->GetEntry(inner);
    const DirEntry* listed = listing->FindEntry(key);
    // The name is copied while the lock and the listing are held. Checks come after both are given
    // up, so a failing one cannot leave the file system locked.
    const std::string listedName = listed ? Str(listed->name) : "(not listed)";
    const int sameAsSearched = listed && searched ? listed->SameAs(*searched) : 0;
    delete searched;
    // Cleared first, so that the error read below belongs to NormalizePath() alone.
    SetTaskError(kErrNone);
    FileNameString stored = fs_->NormalizePath(byAlias, 0, 0);
    const int32_t normalizeError = TakeTaskError(1);
    const std::string storedPath = Str(stored);
    stored.Release();
    fs_->ReleaseListing(listing);
    fs_->Unlock();
    EXPECT_EQ(std::string(found.cFileName), listedName);
    EXPECT_EQ(1, sameAsSearched);
    EXPECT_EQ(kErrNone, normalizeError);
    EXPECT_EQ(path, storedPath);

    RcString shortPath;
    shortPath.InitCStr(Host((std::string("\\") + kName).c_str()).c_str());
    ASSERT_TRUE(ToShortPath(&shortPath, false));
    const std::string shortened = Str(shortPath);
    shortPath.Release();
    // Without this check a result shorter than the alias would make the unsigned subtraction below
    // wrap.
    ASSERT_GE(shortened.size(), alias.size());
    EXPECT_EQ(alias, shortened.substr(shortened.size() - alias.size()));
}

TEST_F(NativeFileStreamTest, SparseFileBeyondFourGibibytes) {
    const int64_t fourGiB = int64_t(1) << 32;
    const int64_t fiveGiB = int64_t(5) << 30;
    const std::string across = Pattern(20000, 4);
    const std::string distant = Pattern(kBuffer + 16, 5);
    {
        FileStream stream;
        ASSERT_EQ(1, Open(stream, "\\BIG.BIN", FileStream::kModeWrite));
        // The write starts 10000 bytes below 4 GiB and ends 10000 above it, so one run of bytes
        // crosses the point where a 32-bit offset would wrap.
        ASSERT_EQ(fourGiB - 10000, stream.Seek(fourGiB - 10000, FileStream::kSeekFromStart));
        ASSERT_EQ(20000, stream.Write(across.data(), 20000));
        ASSERT_EQ(fiveGiB, stream.Seek(fiveGiB, FileStream::kSeekFromStart));
        ASSERT_EQ(int32_t(distant.size()), stream.Write(distant.data(), int32_t(distant.size())));
        EXPECT_EQ(fiveGiB + int64_t(distant.size()), stream.Tell());
        EXPECT_EQ(1, stream.Close());
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    ASSERT_TRUE(GetFileAttributesExA(Host("\\BIG.BIN").c_str(), GetFileExInfoStandard, &attributes));
    // Windows returns the size in two 32-bit halves. At 5 GiB and 12304 bytes the high half is 1,
    // so a size cut to 32 bits would come out 4 GiB too small.
    EXPECT_EQ(uint64_t(fiveGiB) + distant.size(),
              (uint64_t(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow);

    FileStream reader;
    ASSERT_EQ(1, Open(reader, "\\BIG.BIN", FileStream::kModeRead));
    EXPECT_EQ(fiveGiB + int64_t(distant.size()), reader.GetSize());
    std::vector<char> got(distant.size());
    ASSERT_EQ(fiveGiB, reader.Seek(-int64_t(distant.size()), FileStream::kSeekFromEnd));
    ASSERT_EQ(int32_t(got.size()), reader.Read(got.data(), int32_t(got.size())));
    EXPECT_EQ(distant, std::string(got.data(), got.size()));
    got.resize(across.size());
    ASSERT_EQ(fourGiB - 10000, reader.Seek(fourGiB - 10000, FileStream::kSeekFromStart));
    ASSERT_EQ(20000, reader.Read(got.data(), 20000));
    EXPECT_EQ(across, std::string(got.data(), got.size()));
    // Short backward seeks across the 4 GiB line stay in memory.
    ASSERT_EQ(fourGiB + 9000, reader.Seek(-1000, FileStream::kSeekFromCurrent));
    uint32_t value = 0;
    ASSERT_EQ(4, reader.ReadDword(&value));
    EXPECT_EQ(0, std::memcmp(&value, across.data() + 19000, 4));
    ASSERT_EQ(0, reader.Seek(0, FileStream::kSeekFromStart));
    EXPECT_EQ(4, reader.ReadDword(&value));
    // The start of the file was skipped by the first seek and must read as zeros.
    EXPECT_EQ(0u, value);
    EXPECT_EQ(1, reader.Close());
}

}  // namespace
