/*
 * Tests the icon store together with its cache file on disk: how ids are given out, what is saved
 * and loaded again, and what happens with damaged files, failing moves, low memory and missing
 * drawing resources. The fixture loads the store from a file in the temporary folder, and
 * SaveIconStore writes back the icons that were kept. Hooks make moving, allocating and icon
 * making fail on demand, and scripted questions stand in for the user. In each test a
 * SaveIconStore follows every Start before the next one.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/icons/icon_cache_file.h"
#include "app/icons/icon_cache_records.h"
#include "app/icons/icon_pixels.h"
#include "app/icons/icon_store.h"
#include "foundation/config/config_file.h"
#include "foundation/config/file_types.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_rescan.h"
#include "fs/native/temp_files.h"
#include "foundation/system/byte_order.h"
#include "tests/support/question_script.h"
#include "tests/support/icon_handles.h"

namespace {

constexpr int kTextCacheDamaged = 1917;
constexpr int kTextCacheUnreadable = 1918;
constexpr int kTextCacheNotReplaced = 1920;
// The answers that the script gives to the confirm question after a failed replace.
constexpr int kRetry = 1;
constexpr int kCancel = 2;
constexpr int kIconSide = 32;

// A 32 × 32 icon whose colours follow the seed, with a transparent corner.
HICON MakeIcon(int seed) {
    std::vector<uint8_t> pixels(IconPixelBytes(kIconSide, kIconSide));
    // The colours take three bytes per pixel and the mask follows them with one byte per pixel, so
    // for 32 × 32 it begins at byte 3072.
    uint8_t* mask = pixels.data() + kIconSide * kIconSide * 3;
    for (int i = 0; i < kIconSide * kIconSide; ++i) {
        // The cast wraps at 256, so this channel repeats along the icon. The other two depend on
        // the seed alone, and they keep icons of different seeds apart.
        pixels[i * 3] = uint8_t(seed * 40 + i);
        pixels[i * 3 + 1] = uint8_t(seed * 7);
        pixels[i * 3 + 2] = uint8_t(255 - seed);
        // The mask is set for the first four pixels of every row.
        mask[i] = (i % kIconSide) < 4 ? 1 : 0;
    }
    return IconFromPixels(pixels.data(), kIconSide, kIconSide, kIconSide, kIconSide);
}

std::vector<uint8_t> RenderedPixels(HICON icon) {
    std::vector<uint8_t> pixels(IconPixelBytes(kIconSide, kIconSide));
    // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(RenderIconPixels(icon, kIconSide, kIconSide, pixels.data()));
    return pixels;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty result as an empty one.
    if (!file) return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// The ids of a cache file that passes the check; none for a damaged one.
std::vector<int32_t> CachedIds(const std::string& path) {
    const std::vector<uint8_t> file = FileBytes(path);
    uint32_t count = 0;
    std::vector<int32_t> ids;
    if (CheckIconCache(file.data(), file.size(), &count) != IconCacheFault::None) return ids;
    for (uint32_t i = 0; i < count; ++i) ids.push_back(ReadIconCacheEntry(file.data(), i).id);
    return ids;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Move {
    std::string from, to;
};
std::vector<Move> g_Moves;
int g_MoveFailures = 0;

// Records every attempt, the failing ones too. While g_MoveFailures is above 0 it counts down and
// returns 0, which is how MoveFileExA reports failure. With 1 failure set, the first attempt fails
// and the second really moves the file.
int RecordingMove(const char* from, const char* to, unsigned long flags) {
    g_Moves.push_back({from, to});
    if (g_MoveFailures > 0) {
        --g_MoveFailures;
        return 0;
    }
    return MoveFileExA(from, to, flags);
}

// The folder of a path with its last separator.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

std::string TempNameIn(const std::string& folder, int32_t counter) {
    FileNameString leaf = TempFileNameFor(counter, kCaseUndecided);
    // The folder already ends in its separator, so the first character of the generated name is
    // skipped.
    const std::string path = folder + (leaf.CStr() + 1);
    leaf.Release();
    return path;
}

// GDI out of resources: no icon can be made.
HICON NoIconFromPixels(const uint8_t*, int32_t, int32_t, int32_t, int32_t) { return nullptr; }

// A heap that refuses buffers of a cache file's size.
void* HeapWithoutLargeBlocks(size_t size) { return size > 6000 ? nullptr : malloc(size); }

// Gives each test an own cache path, recorded moves and working icon making. The helpers cover the
// steps that most tests begin with: loading the store, adding an icon that is to be saved, and
// leaving a cache of two icons on disk.
class IconStoreTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The process id keeps test runs that go on at the same time from using one another's
        // file.
        path_ = std::string(folder) + "velwin-icon-store-" + std::to_string(GetCurrentProcessId()) + ".ICS";
        // The path with its last letter replaced, so the ending is .IC$. One test puts a file of
        // its own there to see that the store leaves it alone.
        temporary_ = path_.substr(0, path_.size() - 1) + "$";
        DeleteFileA(path_.c_str());
        g_Moves.clear();
        g_MoveFailures = 0;
        g_IconCacheFileHooks.moveFile = RecordingMove;
        g_IconStoreHooks.iconFromPixels = IconFromPixels;
        // Without this SaveIconStore writes nothing, so tests that turn it off get it back here
        // for the next one.
        SaveConfigChosen = 1;
    }
    // Runs even when a test stops at a failed ASSERT, so the refusing heap and the failing icon
    // maker do not reach the next test.
    void TearDown() override {
        g_IconStoreHooks.iconFromPixels = IconFromPixels;
        SetHeapAllocatorForTesting(nullptr);
        DeleteFileA(path_.c_str());
        DeleteFileA(temporary_.c_str());
    }

    // Loading has to succeed with no file, with a damaged one and with one that cannot be read;
    // the tests for those cases start the store through here too.
    void Start() {
        ASSERT_TRUE(LoadIconStore(path_.c_str()));
        ASSERT_TRUE(AddStandardIcons());
    }
    int32_t AddKept(int seed) {
        // Adding alone does not put an icon into the cache file; only ids passed to KeepIcon are
        // saved.
        const int32_t id = AddIcon(NewIconRecord(MakeIcon(seed), nullptr));
        KeepIcon(id);
        return id;
    }
    // A cache of two icons (seeds 1 and 2), written by the store itself.
    std::vector<uint8_t> WriteTwoIconCache() {
        Start();
        AddKept(1);
        AddKept(2);
        SaveIconStore(path_.c_str());
        // Forgets the move of this first save, so that a test counts only its own.
        g_Moves.clear();
        return FileBytes(path_);
    }

    std::string path_, temporary_;
};

TEST_F(IconStoreTest, EqualIconsShareOneIdAndOthersTakeTheNext) {
    Start();
    const int32_t first = AddIcon(NewIconRecord(MakeIcon(1), nullptr));
    // A new handle with the same picture: icons are compared by what they show, not by handle.
    const int32_t again = AddIcon(NewIconRecord(MakeIcon(1), nullptr));
    const int32_t other = AddIcon(NewIconRecord(MakeIcon(2), nullptr));
    EXPECT_EQ(kFirstFileIconId, first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first + 1, other);
    SaveIconStore(path_.c_str());
    EXPECT_FALSE(Exists(path_)) << "nothing was kept, so nothing is cached";
}

TEST_F(IconStoreTest, TheLayersBelowAddTheirIconsToTheStore) {
    Start();
    // The two hooks take the icons in opposite order: the large one comes first here and second in
    // the drive rescan.
    const int32_t fromFileTypes = g_FileTypeServices.addIcon(MakeIcon(11), nullptr);
    EXPECT_EQ(kFirstFileIconId, fromFileTypes);
    // The drive rescan keeps its handles when no id comes back, so a taken
    // icon must free them and an equal one gives the same id.
    HICON large = MakeIcon(11);
    EXPECT_EQ(fromFileTypes, g_DriveRescanHooks.addIcon(nullptr, large));
    EXPECT_EQ(fromFileTypes + 1, g_DriveRescanHooks.addIcon(nullptr, MakeIcon(12)));
    SaveIconStore(path_.c_str());
}

TEST_F(IconStoreTest, KeptIconsComeBackFromTheFileWithTheirPixels) {
    Start();
    HICON original = MakeIcon(3);
    // The expected pixels come from rendering an equal icon, so both sides of the later comparison
    // have gone through the same drawing.
    const std::vector<uint8_t> expected = RenderedPixels(original);
    DestroyIcon(original);
    const int32_t id = AddKept(3);
    SaveIconStore(path_.c_str());
    // The new content is written under another name in the same folder and then moved onto the
    // cache path. After the move the first name must be gone.
    ASSERT_EQ(1u, g_Moves.size());
    EXPECT_EQ(FolderOf(path_), FolderOf(g_Moves[0].from)) << "written beside the file: " << g_Moves[0].from;
    EXPECT_EQ(path_, g_Moves[0].to);
    EXPECT_FALSE(Exists(g_Moves[0].from));

    Start();
    IconRecord* record = FindIcon(id);
    ASSERT_TRUE(record);
    // After a restart the record is there by its id, but the handle stays null until Load is
    // called.
    EXPECT_EQ(nullptr, record->largeIcon) << "cached icons load on first use";
    ASSERT_TRUE(record->Load());
    EXPECT_EQ(expected, RenderedPixels(record->largeIcon));
    // The same picture added again is the cached one; a new one follows it.
    EXPECT_EQ(id, AddIcon(NewIconRecord(MakeIcon(3), nullptr)));
    EXPECT_EQ(id + 1, AddIcon(NewIconRecord(MakeIcon(4), nullptr)));
    SaveIconStore(path_.c_str());
}

TEST_F(IconStoreTest, AnUnchangedStoreLeavesTheFileAlone) {
    const std::vector<uint8_t> before = WriteTwoIconCache();
    Start();
    // Keeping has to be repeated after each start. With both ids kept again the set equals the one
    // in the file, so nothing is written.
    KeepIcon(kFirstFileIconId);
    KeepIcon(kFirstFileIconId + 1);
    SaveIconStore(path_.c_str());
    EXPECT_TRUE(g_Moves.empty());
    EXPECT_EQ(before, FileBytes(path_));
}

TEST_F(IconStoreTest, ANewKeptIconRewritesTheFileAndUnreferencedOnesAreDropped) {
    WriteTwoIconCache();
    Start();
    // The first icon is not kept this time and leaves the file. Its id is not given out again, and
    // the new icon takes the number after both cached ones.
    KeepIcon(kFirstFileIconId + 1);
    const int32_t added = AddKept(5);
    EXPECT_EQ(kFirstFileIconId + 2, added);
    SaveIconStore(path_.c_str());
    ASSERT_EQ(1u, g_Moves.size());

    EXPECT_EQ(std::vector<int32_t>({kFirstFileIconId + 1, added}), CachedIds(path_));
}

TEST_F(IconStoreTest, WithoutSavingTheConfigurationNothingIsWritten) {
    const std::vector<uint8_t> before = WriteTwoIconCache();
    Start();
    AddKept(6);
    // A new kept icon would otherwise make the store rewrite the file, as the test before this one
    // shows.
    SaveConfigChosen = 0;
    SaveIconStore(path_.c_str());
    EXPECT_TRUE(g_Moves.empty());
    EXPECT_EQ(before, FileBytes(path_));
}

uint8_t* Field(std::vector<uint8_t>& file, uint32_t entry, int field) {
    return file.data() + kIconCacheCountSize + entry * kIconCacheEntrySize + field * 4;
}
// Follows the offset field of the entry to the block, where the width comes first and the height 4
// bytes later.
uint8_t* Block(std::vector<uint8_t>& file, uint32_t entry) { return file.data() + ReadLe32(Field(file, entry, 1)); }

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& file);
};

// These values strain the arithmetic as well as the limits. 0x40000000 entries of 12 bytes come to
// exactly 3 × 2^32, which is 0 in 32 bits, and an offset of 0x7FFFFFF0 passes the largest signed
// 32-bit number as soon as 16 is added. The id 9001 belongs to one of the program's own icons.
const Damage kDamages[] = {
    {"huge count", [](std::vector<uint8_t>& f) { WriteLe32(f.data(), 0x40000000u); }},
    {"huge width", [](std::vector<uint8_t>& f) { WriteLe32(Block(f, 0), 0x10000000u); }},
    {"huge height", [](std::vector<uint8_t>& f) { WriteLe32(Block(f, 1) + 4, 0x7FFFFFFFu); }},
    {"offset beyond the end", [](std::vector<uint8_t>& f) { WriteLe32(Field(f, 1, 1), 0x7FFFFFF0u); }},
    {"low id", [](std::vector<uint8_t>& f) { WriteLe32(Field(f, 0, 0), 9001); }},
    {"unordered ids", [](std::vector<uint8_t>& f) { WriteLe32(Field(f, 0, 0), 10005); }},
    {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() - 100); }},
};

TEST_F(IconStoreTest, ADamagedCacheIsReportedOnceAndNothingElseIsLost) {
    const std::vector<uint8_t> good = WriteTwoIconCache();
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        std::vector<uint8_t> file = good;
        damage.apply(file);
        WriteBytes(path_, file);
        // The script is cleared for each kind of damage, so the count of one message below belongs
        // to this round alone.
        Questions().Reset();
        Questions().Expect(QuestionKind::Message, kTextCacheDamaged, 1);
        Start();
        EXPECT_EQ(1u, Questions().Recorded().size());
        // The program's own icons stay its own; no file icon came in.
        ASSERT_TRUE(FindIcon(9001));
        EXPECT_EQ(nullptr, FindIcon(kFirstFileIconId));
        // Nothing was taken over from the damaged file, so numbering begins at the first file icon
        // id again.
        EXPECT_EQ(kFirstFileIconId, AddIcon(NewIconRecord(MakeIcon(7), nullptr)));
        // Saving is off for this one call, so that the bytes on disk can be compared with the
        // damaged ones.
        SaveConfigChosen = 0;
        SaveIconStore(path_.c_str());
        SaveConfigChosen = 1;
        EXPECT_EQ(file, FileBytes(path_)) << "the damaged file is left for the next save to replace";
    }
}

TEST_F(IconStoreTest, AFailingReplaceKeepsTheOldFileWhole) {
    const std::vector<uint8_t> before = WriteTwoIconCache();
    Start();
    AddKept(8);
    g_MoveFailures = 1;
    // Cancel ends the save after one attempt. The old cache keeps its bytes and the file written
    // for the replacement is removed.
    Questions().Expect(QuestionKind::Confirm, kTextCacheNotReplaced, kCancel);
    SaveIconStore(path_.c_str());
    EXPECT_EQ(before, FileBytes(path_));
    ASSERT_EQ(1u, g_Moves.size());
    EXPECT_FALSE(Exists(g_Moves[0].from));
}

TEST_F(IconStoreTest, RetryAfterAFailedReplaceWritesTheNewFile) {
    WriteTwoIconCache();
    Start();
    KeepIcon(kFirstFileIconId);
    AddKept(9);
    g_MoveFailures = 1;
    Questions().Expect(QuestionKind::Confirm, kTextCacheNotReplaced, kRetry);
    SaveIconStore(path_.c_str());
    // One failed move and one that worked. The file then holds the first cached icon and the new
    // one; the second was not kept and is gone.
    EXPECT_EQ(2u, g_Moves.size());
    EXPECT_EQ(std::vector<int32_t>({kFirstFileIconId, kFirstFileIconId + 2}), CachedIds(path_));
    for (const Move& move : g_Moves) EXPECT_FALSE(Exists(move.from)) << move.from;
}

TEST_F(IconStoreTest, FilesWhereTheNewFileCouldGoAreLeftAlone) {
    WriteTwoIconCache();
    const std::vector<uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    // The name beside the file that a fixed scheme would take, and the
    // temporary name due next.
    SetTempNameCounter(1000);
    const std::string nextTemporary = TempNameIn(FolderOf(path_), 1000);
    WriteBytes(temporary_, theirs);
    WriteBytes(nextTemporary, theirs);
    Start();
    KeepIcon(kFirstFileIconId);
    AddKept(10);
    SaveIconStore(path_.c_str());
    EXPECT_EQ(theirs, FileBytes(temporary_));
    EXPECT_EQ(theirs, FileBytes(nextTemporary));
    EXPECT_EQ(std::vector<int32_t>({kFirstFileIconId, kFirstFileIconId + 2}), CachedIds(path_));
    // The fixture does not know this name, so the test removes the file itself.
    DeleteFileA(nextTemporary.c_str());
}

// The replacement of systems without a replacing move.
TEST_F(IconStoreTest, ARecordHandedOverForAnIdTheStoreHasIsFreed) {
    Start();
    HICON large = MakeIcon(12);
    HICON small = MakeIcon(13);
    IconRecord* record = NewIconRecord(large, small);
    // An id set beforehand asks for that very place. The standard icons have filled it already, so
    // the store keeps its own record and frees both handles of this one.
    record->id = kFirstSystemIconId;
    EXPECT_EQ(kFirstSystemIconId, AddIcon(record));
    EXPECT_FALSE(IconLives(large));
    EXPECT_FALSE(IconLives(small));
    EXPECT_NE(large, FindIcon(kFirstSystemIconId)->largeIcon) << "the stored icon stays";
    SaveIconStore(path_.c_str());
}

TEST_F(IconStoreTest, WithMemoryLowTheCacheIsNotReadAndTheUserIsTold) {
    WriteTwoIconCache();
    // Two icons of 32 × 32 take at least 2 × 4096 bytes with colours and mask, so the file does
    // not fit under the 6000-byte limit, while smaller requests still succeed.
    SetHeapAllocatorForTesting(HeapWithoutLargeBlocks);
    Questions().Expect(QuestionKind::Message, kTextCacheUnreadable, 1);
    Start();
    SetHeapAllocatorForTesting(nullptr);
    // The file itself is sound, so the user gets the message for an unreadable cache and not the
    // one for damage; its icons are missing from the store for this run.
    EXPECT_EQ(nullptr, FindIcon(kFirstFileIconId));
    SaveConfigChosen = 0;
    SaveIconStore(path_.c_str());
}

// Drawing is what a window's paint does with an icon; the task system runs
// the report afterwards, as the input loop would.
TEST_F(IconStoreTest, AnIconWindowsCannotMakeIsReportedOnceAfterThePaintAndStaysCached) {
    WriteTwoIconCache();
    Start();
    StartTaskSystem();
    // Set after the start: cached icons are made only on first use, so the failure happens in
    // Draw.
    g_IconStoreHooks.iconFromPixels = NoIconFromPixels;
    HDC dc = CreateCompatibleDC(nullptr);
    // Three failing draws, one of them a repeat, must lead to a single report.
    for (int32_t id : {kFirstFileIconId, kFirstFileIconId + 1, kFirstFileIconId}) FindIcon(id)->Draw(dc, 0, 0, 32, 32);
    EXPECT_TRUE(Questions().Recorded().empty()) << "no box opens inside a paint";

    Questions().ExpectText(QuestionKind::Message, "no resources left", 1);
    // The report runs as a task, so the test yields until it shows, but for 1000 turns at most so
    // that a missing report fails instead of hanging.
    for (int turn = 0; turn < 1000 && Questions().Recorded().empty(); ++turn) YieldTask();
    ASSERT_EQ(1u, Questions().Recorded().size());
    // Painting on while resources stay short shows nothing more: a task
    // started after the paint ends after any report the paint started.
    FindIcon(kFirstFileIconId)->Draw(dc, 0, 0, 32, 32);
    // Static because the task takes a plain function pointer, which a lambda with captures cannot
    // become. It is reset separately because a static is initialised only once per process.
    static bool markerRan;
    markerRan = false;
    CreateTask([](void*) { markerRan = true; }, nullptr, kTaskOrdinary);
    for (int turn = 0; turn < 1000 && !markerRan; ++turn) YieldTask();
    ASSERT_TRUE(markerRan);
    EXPECT_EQ(1u, Questions().Recorded().size());
    StopTaskSystem();

    IconRecord* record = FindIcon(kFirstFileIconId);
    // The offset still points into the cache, so the record can be loaded once icons can be made
    // again, and the save below keeps both icons.
    EXPECT_NE(0, record->cacheOffset) << "a lack of resources is no damage";
    g_IconStoreHooks.iconFromPixels = IconFromPixels;
    EXPECT_TRUE(record->Load());
    DeleteDC(dc);
    KeepIcon(kFirstFileIconId);
    KeepIcon(kFirstFileIconId + 1);
    SaveIconStore(path_.c_str());
    EXPECT_EQ(std::vector<int32_t>({kFirstFileIconId, kFirstFileIconId + 1}), CachedIds(path_));
}

}  // namespace
