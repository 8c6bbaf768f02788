/*
 * Pins down how a directory entry is built, compared, cloned, sorted, described, given icons and
 * turned into a path, and how vectors of entries free them. Most tests are tables of inputs and
 * expected results run through one comparator or formatter. The base fixture owns the entries made
 * through it and deletes them at teardown; the icon fixture adds fake shell services that log each
 * question. Names and texts are counted by hand, so helpers and tests release what they create.
 */
#include "fs/listing/dir_entry.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/listing/dir_listing_cache.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

namespace {

// Mode 1 keeps case but compares without it; mode 2 is case-sensitive. The caller must release the
// name.
FileNameString Name(const char* text, int32_t mode = 1) {
    FileNameString name;
    name.InitCStr(text, mode);
    return name;
}

// The local name can be released at once because the entry holds its own. The caller owns the
// entry and must delete it or hand it to an owner.
DirEntry* NewEntry(const char* text, int64_t size = 0, bool directory = false, int32_t mode = 1) {
    FileNameString name = Name(text, mode);
    DirEntry* entry = new DirEntry(name);
    name.Release();
    entry->size = size;
    entry->isDirectory = directory ? 1 : 0;
    return entry;
}

// Takes over the text: it is copied out and then released, so a caller passes a fresh result
// straight in and must not release it again.
std::string Text(RcString text) {
    std::string result(text.CStr(), text.GetLength());
    text.Release();
    return result;
}

DateTime At(uint64_t value) {
    DateTime time;
    time.SetValue(value);
    return time;
}

class DirEntryTest : public TaskSystemTest {
protected:
    // Entries are deleted while the task system of the base fixture is still up. The icon services
    // are global, so they are put back for the next test.
    void TearDown() override {
        ResetEntryIconServices();
        for (DirEntry* entry : made_) delete entry;
        TaskSystemTest::TearDown();
    }
    // The entry lives until TearDown, so tests can call this inside an expression without keeping
    // the pointer.
    DirEntry* Make(const char* text, int64_t size = 0, bool directory = false, int32_t mode = 1) {
        made_.push_back(NewEntry(text, size, directory, mode));
        return made_.back();
    }
    std::vector<DirEntry*> made_;
};

TEST_F(DirEntryTest, EntryFromNameHasUnknownSubdirsNoPackedSizeAndNoTimes) {
    FileNameString name = Name("Read Me.txt", 2);
    DirEntry entry(name);
    name.Release();
    EXPECT_STREQ("Read Me.txt", entry.name.CStr());
    EXPECT_EQ(2, entry.name.caseMode);
    EXPECT_EQ(kSubdirsUnknown, entry.subdirState);
    // -1 marks that there is no packed size.
    EXPECT_EQ(-1, entry.packedSize);
    EXPECT_FALSE(entry.creationTime.IsSet());
    EXPECT_FALSE(entry.lastWriteTime.IsSet());
    EXPECT_FALSE(entry.lastAccessTime.IsSet());
    EXPECT_EQ(0, entry.smallIconId);
    EXPECT_EQ(0, entry.largeIconId);
    EXPECT_EQ(0, entry.stateFlags);
    EXPECT_EQ(0, entry.inUseCount);
    EXPECT_EQ(nullptr, entry.owner);
}

TEST_F(DirEntryTest, TwoEntriesFromEqualNamesAndSizesAreTheSame) {
    DirEntry* a = Make("data.bin", 10);
    DirEntry* b = Make("DATA.BIN", 10);  // case-preserving: compared without case
    EXPECT_EQ(1, a->SameAs(*b));
    DirEntry* sensitiveA = Make("data.bin", 10, false, 2);
    DirEntry* sensitiveB = Make("DATA.BIN", 10, false, 2);
    EXPECT_EQ(0, sensitiveA->SameAs(*sensitiveB));
}

// The first eight cases change what describes the file itself and must break equality. The last
// five change state kept for display and bookkeeping, which must not make a reread entry look
// different.
TEST_F(DirEntryTest, SameAsComparesStoredFieldsOnly) {
    struct Case {
        const char* what;
        void (*change)(DirEntry*);
        int same;
    };
    const Case cases[] = {
        {"directory flag", [](DirEntry* e) { e->isDirectory = 1; }, 0},
        {"name", [](DirEntry* e) { e->name.AssignCStr("other"); }, 0},
        {"last write", [](DirEntry* e) { e->lastWriteTime.SetValue(2); }, 0},
        {"last access", [](DirEntry* e) { e->lastAccessTime.SetValue(2); }, 0},
        {"creation", [](DirEntry* e) { e->creationTime.SetValue(2); }, 0},
        {"size above 4 GiB", [](DirEntry* e) { e->size += int64_t{1} << 32; }, 0},
        {"packed size", [](DirEntry* e) { e->packedSize = 5; }, 0},
        {"attributes", [](DirEntry* e) { e->attributes = kEntryAttrReadOnly; }, 0},
        {"icons", [](DirEntry* e) { e->smallIconId = e->largeIconId = 7; }, 1},
        {"subdirectory state", [](DirEntry* e) { e->subdirState = kSubdirsPresent; }, 1},
        {"marks", [](DirEntry* e) { e->stateFlags = 3; }, 1},
        {"in use", [](DirEntry* e) { e->inUseCount = -1; }, 1},
        {"owner", [](DirEntry* e) { e->owner = reinterpret_cast<DirListingCache*>(e); }, 1},
    };
    // A fresh pair per case keeps changes from piling up, and asking both ways checks that the
    // comparison is symmetric. The size case adds exactly 2^32, so the low 32 bits stay equal and
    // a comparison of those alone would miss it.
    for (const Case& c : cases) {
        DirEntry* base = Make("file.txt", 100);
        DirEntry* changed = Make("file.txt", 100);
        c.change(changed);
        EXPECT_EQ(c.same, base->SameAs(*changed)) << c.what;
        EXPECT_EQ(c.same, changed->SameAs(*base)) << c.what;
    }
}

TEST_F(DirEntryTest, CloneKeepsMarksAndInUseButResetsIconsAndSubdirState) {
    // 5 * 2^30 does not fit in 32 bits, so a copy that narrowed the size would fail SameAs below.
    DirEntry* original = Make("big.iso", int64_t{5} << 30);
    original->packedSize = 77;
    original->creationTime = At(1);
    original->lastWriteTime = At(2);
    original->lastAccessTime = At(3);
    original->attributes = kEntryAttrArchive | kEntryAttrHidden;
    original->stateFlags = 5;
    original->inUseCount = 2;
    original->smallIconId = 11;
    original->largeIconId = 12;
    original->subdirState = kSubdirsPresent;
    // Just a distinct non-null pointer value; this test compares it and does not look behind it.
    original->owner = reinterpret_cast<DirListingCache*>(original);
    // The clone is a separate allocation, so it joins the list that TearDown deletes.
    made_.push_back(DirEntry::CloneFrom(*original));
    DirEntry* copy = made_.back();
    // Covers name, size, times and attributes; the checks after it cover the fields SameAs
    // ignores.
    EXPECT_EQ(1, copy->SameAs(*original));
    EXPECT_EQ(5, copy->stateFlags);
    EXPECT_EQ(2, copy->inUseCount);
    EXPECT_EQ(original->owner, copy->owner);
    EXPECT_EQ(0, copy->smallIconId);
    EXPECT_EQ(0, copy->largeIconId);
    EXPECT_EQ(kSubdirsUnknown, copy->subdirState);
    EXPECT_NE(original->name.CStr(), nullptr);
}

// The extension runs from the last '.' and includes it, so "archive." has one and "README" has
// none. In mode 2 "x.TXT" precedes "y.txt" because 'T' (0x54) is below 't' (0x74). The part before
// the extension does not break ties.
TEST_F(DirEntryTest, ExtensionOrder) {
    struct Case {
        const char* a;
        const char* b;
        int32_t mode;
        int expected;
    };
    const Case cases[] = {
        {"README", "a.txt", 1, -1},  // none before any
        {"a.txt", "README", 1, 1},
        {"README", "Makefile", 1, 0},  // two without are equal
        {"x.TXT", "y.txt", 1, 0},      // differ in case only: equal without case
        {"x.TXT", "y.txt", 2, -1},     // case-sensitive: the bytes decide
        {"a.b.c", "z.c", 1, 0},        // after the last '.'
        {"a.doc", "b.txt", 1, -1},
        {"archive.tar", "archive.", 1, 1},  // "." alone is an extension
        {"a.tx", "b.txt", 1, -1},           // a shorter extension first
        {"b.TXT", "a.txt", 2, -1},          // case-sensitive: upper case first
        {"b.txt", "a.txt", 2, 0},
        {".profile", "a", 1, 1},            // a leading '.' starts an extension
        {"a.", "b", 1, 1},
    };
    for (const Case& c : cases) {
        // The result must be exactly -1, 0 or 1, not just of the right sign.
        EXPECT_EQ(c.expected, CompareEntriesByExtension(*Make(c.a, 0, false, c.mode), *Make(c.b, 0, false, c.mode)))
            << c.a << " / " << c.b << " mode " << c.mode;
    }
}

// The base is everything before the last '.'. Comparing whole names would put "a-b.txt" before
// "a.txt", since '-' (0x2D) is below '.' (0x2E); here "a" ends first and so comes first. In mode 2
// the bytes matter only once the bases are equal without case: "Readme" then precedes "readme".
TEST_F(DirEntryTest, BaseNameOrder) {
    struct Case {
        const char* a;
        const char* b;
        int32_t mode;
        int expected;
    };
    const Case cases[] = {
        {"a.txt", "a.doc", 1, 0},
        {"readme", "README.txt", 1, 0},
        {"a.txt", "b.txt", 1, -1},
        {"a.b.c", "a.b", 1, 1},     // "a.b" against "a"
        {"a.txt", "a-b.txt", 1, -1},  // the base ends at the '.', before any character
        {"ab.txt", "abc.doc", 1, -1},
        {"abc.doc", "ab.txt", 1, 1},
        {".profile", "a", 1, -1},   // an empty base first
        {"Readme.txt", "readme.doc", 1, 0},
        {"Readme.txt", "readme.doc", 2, -1},  // case-sensitive: the bytes break the tie
        {"readme.txt", "Readme.doc", 2, 1},
        {"ab.TXT", "ab.txt", 2, 0},           // only the base counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CompareEntriesByBaseName(*Make(c.a, 0, false, c.mode), *Make(c.b, 0, false, c.mode)))
            << c.a << " / " << c.b << " mode " << c.mode;
    }
}

// The flags are tested one after another in this order, and the first that differs decides: the
// entry that has it sorts later. The values are not compared as numbers, so hidden against system
// plus archive would still be settled by hidden.
TEST_F(DirEntryTest, AttributeOrderReadOnlyHiddenSystemArchive) {
    struct Case {
        int32_t a;
        int32_t b;
        int expected;
    };
    const Case cases[] = {
        {kEntryAttrReadOnly | kEntryAttrArchive, kEntryAttrArchive, 1},  // read-only differs first
        {kEntryAttrHidden, kEntryAttrSystem, 1},                          // hidden before system
        {kEntryAttrSystem, kEntryAttrHidden | kEntryAttrArchive, -1},
        {0, kEntryAttrArchive, -1},
        {kEntryAttrDirectory, 0, 0},  // bits outside 0x27 do not count
        {0x80, 0, 0},
        {0x27, 0x27, 0},
    };
    for (const Case& c : cases) {
        // The two names differ on purpose: the cases expecting 0 show that the name is no
        // tie-breaker here.
        DirEntry* a = Make("a");
        DirEntry* b = Make("b");
        a->attributes = c.a;
        b->attributes = c.b;
        EXPECT_EQ(c.expected, CompareEntriesByAttributes(*a, *b)) << std::hex << c.a << " / " << c.b;
    }
}

// The low two bits place directories: 1 in front, 2 mixed, 0 or 3 at the end. Bit 4 moves
// containers next to them, unless the placement is mixed. So 5 (4 + 1) orders directory, archive,
// plain file, while 4 puts plain files before archives.
TEST_F(DirEntryTest, KindOrderFollowsPlacementBits) {
    DirEntry* directory = Make("zdir", 0, true);
    DirEntry* plain = Make("a.txt");
    // Counts as a container through its name alone; nothing is opened.
    DirEntry* archive = Make("b.zip");
    struct Case {
        const DirEntry* a;
        const DirEntry* b;
        uint32_t placement;
        int expected;
    };
    const Case cases[] = {
        {directory, plain, 2, 0},   // mixed
        {directory, plain, 6, 0},   // mixed, container bit ignored
        {directory, plain, 1, -1},  // directories first
        {plain, directory, 1, 1},
        {directory, plain, 0, 1},  // directories last
        {directory, plain, 3, 1},  // 3 counts as 0
        {archive, plain, 1, 0},    // containers not grouped
        {archive, plain, 5, -1},   // grouped next to directories in front
        {archive, plain, 4, 1},    // grouped next to directories at the end
        {plain, archive, 5, 1},
        {directory, archive, 5, -1},
        {plain, Make("c.txt"), 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CompareEntriesByKind(*c.a, *c.b, c.placement))
            << c.a->name.CStr() << " / " << c.b->name.CStr() << " placement " << c.placement;
    }
}

// The values are picked to separate widths and signs. 3 * 2^30 would turn negative in a signed
// 32-bit value, and -1 would sort last if sizes were unsigned. The write times 0x100000000 and
// 0xFFFFFFFF would swap places if just their low halves were compared.
TEST_F(DirEntryTest, SizeAndTimeOrdersAreSignedAnd64Bit) {
    DirEntry* huge = Make("huge", int64_t{3} << 30);
    DirEntry* small = Make("small", 1);
    DirEntry* placeholder = Make("new", -1);
    EXPECT_EQ(1, CompareEntriesBySize(*huge, *small));
    EXPECT_EQ(-1, CompareEntriesBySize(*placeholder, *small));
    EXPECT_EQ(0, CompareEntriesBySize(*small, *small));
    small->lastWriteTime = At(0x100000000ull);
    huge->lastWriteTime = At(0xFFFFFFFFull);
    EXPECT_EQ(1, CompareEntriesByWriteTime(*small, *huge));
    small->creationTime = At(5);
    // Only the small entry has a creation time at this point.
    EXPECT_EQ(1, CompareEntriesByCreationTime(*small, *huge));  // unset is earliest
    huge->lastAccessTime = At(9);
    // The small entry's access time is unset, so it comes first.
    EXPECT_EQ(-1, CompareEntriesByAccessTime(*small, *huge));
}

TEST_F(DirEntryTest, DefaultOrderByNameOrDirectoriesFirst) {
    DirEntry* directory = Make("b", 0, true);
    DirEntry* file = Make("A");
    EXPECT_EQ(1, CompareEntriesDirsFirst(directory, file, 0));  // by name only
    EXPECT_EQ(-1, CompareEntriesDirsFirst(directory, file, 1));
    EXPECT_EQ(-1, CompareEntriesDirsFirst(Make("a"), Make("B"), 1));
    FileNameString key = Name("B");
    // A plain name key ignores case altogether in mode 1, unlike the directories-first key below,
    // where "B" and "b" differ.
    EXPECT_EQ(0, CompareEntryNameKey(Make("b"), &key));
    key.Release();
    // A trailing ':' makes the key stand for a file; without it the key stands for a directory. A
    // directory entry "b" therefore sorts before the key "b:", and a file entry "b" after the key
    // "b".
    FileNameString fileKey = Name("b:");
    FileNameString directoryKey = Name("b");
    EXPECT_EQ(-1, CompareEntryKeyDirsFirst(directory, &fileKey));
    EXPECT_EQ(0, CompareEntryKeyDirsFirst(directory, &directoryKey));
    EXPECT_EQ(1, CompareEntryKeyDirsFirst(Make("b"), &directoryKey));
    EXPECT_EQ(0, CompareEntryKeyDirsFirst(Make("b"), &fileKey));
    // 'B' (0x42) is below 'b' (0x62), so names equal without case still get a fixed order.
    EXPECT_EQ(-1, CompareEntryKeyDirsFirst(Make("B"), &fileKey)) << "the bytes break the tie";
    fileKey.Release();
    directoryKey.Release();
}

// The word holds the placement from bit 28 and four-bit keys from the bottom up, where 8 reverses
// a key: 0xA is size (2) descending. Descending size alone would put the 1000-byte file before the
// directory of size 0, so the expected order shows that placement is settled first and is not
// reversed by the key.
TEST_F(DirEntryTest, SortWordPlacementOneKeepsDirectoriesBeforeFiles) {
    // Placement 1, first key: size descending.
    const uint32_t word = (1u << 28) | 0xA;
    DirEntry* directory = Make("zz", 0, true);
    DirEntry* bigFile = Make("a", 1000);
    EXPECT_EQ(-1, CompareEntriesBySortWord(directory, bigFile, word));
    EXPECT_EQ(1, CompareEntriesBySortWord(bigFile, directory, word));
    // Between two files the key decides: 1000 comes before 10 when descending.
    EXPECT_EQ(-1, CompareEntriesBySortWord(bigFile, Make("b", 10), word));
}

// Key 1 stands for the extension and key 0 for the base name, so 0x8 is the base name descending.
// When directories are kept apart, the dot in their names does not start an extension.
TEST_F(DirEntryTest, SortWordComparesDirectoryNamesWholeUnderExtensionKey) {
    // Key 0 extension, key 1 base name descending, placement 1.
    const uint32_t word = (1u << 28) | (0x8u << 4) | 0x1;
    DirEntry* first = Make("a.y", 0, true);
    DirEntry* second = Make("b.x", 0, true);
    // Whole names "a.y" < "b.x", reversed by the base-name key above.
    EXPECT_EQ(1, CompareEntriesBySortWord(first, second, word));
    // Files go by extension: ".x" before ".y".
    EXPECT_EQ(1, CompareEntriesBySortWord(Make("a.y"), Make("b.x"), word));
    // Mixed placement: directories go by extension too.
    const uint32_t mixed = (2u << 28) | (0x8u << 4) | 0x1;
    EXPECT_EQ(1, CompareEntriesBySortWord(first, second, mixed));
    // With placement 2 the directory has no precedence: ".y" against ".x" gives 1, where placement
    // 1 would give -1.
    EXPECT_EQ(1, CompareEntriesBySortWord(first, Make("b.x"), mixed));
}

// The equal sizes leave the decision to the descending name: "dir" is below "file", which reversed
// gives 1. A directories-first rule would have given -1. In the second check the sizes 1 and 2
// differ, so the first key settles it.
TEST_F(DirEntryTest, KeysOrderHasNoDirectoryRule) {
    // Key 0 size, key 1 base name descending.
    const uint32_t keys = (0x8u << 4) | 0x2;
    EXPECT_EQ(1, CompareEntriesByKeys(Make("dir", 0, true), Make("file", 0), keys));
    EXPECT_EQ(-1, CompareEntriesByKeys(Make("z", 1), Make("a", 2), keys));
}

// Each letter has a fixed column, so the text keeps its width whatever is set. The directory bit
// has no column and leaves no trace.
TEST_F(DirEntryTest, AttributeLettersShowDashForMissingBits) {
    struct Case {
        int32_t attributes;
        const char* letters;
    };
    const Case cases[] = {
        {kEntryAttrHidden, "- H - -"},
        {0, "- - - -"},
        {0x27, "R H S A"},
        {kEntryAttrReadOnly | kEntryAttrArchive | kEntryAttrDirectory, "R - - A"},
    };
    for (const Case& c : cases) {
        DirEntry* entry = Make("x");
        entry->attributes = c.attributes;
        EXPECT_EQ(c.letters, Text(entry->FormatAttributeLetters()));
    }
}

TEST_F(DirEntryTest, InfoLineLayouts) {
    DirEntry* file = Make("big.iso", int64_t{3} << 30);
    file->attributes = kEntryAttrArchive;
    file->lastWriteTime = At(132000000000000000ull);
    // Date and time come from the same formatters the info line uses, so the expectation holds
    // under any regional settings.
    std::string date = Text(file->lastWriteTime.FormatDate());
    std::string time = Text(file->lastWriteTime.FormatTime());
    // Labels are read from the text table by id, so the test fixes which parts appear and in what
    // order, not their wording.
    auto t = [](int id) { return std::string(GetText(id).CStr()); };
    EXPECT_EQ(t(655) + "3221225472" + t(153) + t(656) + "- - - A" + t(657) + date + t(658) + time + t(659),
              Text(file->FormatInfoLine(1)));
    // Layout 0 differs from layout 1 in the labels around the size and before the attributes and
    // date; the values stay the same.
    EXPECT_EQ("3221225472" + t(662) + t(663) + "- - - A" + t(664) + date + t(658) + time + t(659),
              Text(file->FormatInfoLine(0)));

    // A directory shows no size. Its last write time is unset and is left out together with its
    // label, while creation and access each bring their own label. The file above shows the
    // reverse: just the write time was set there.
    DirEntry* directory = Make("dir", 0, true);
    directory->attributes = kEntryAttrReadOnly;
    directory->creationTime = At(132000000000000000ull);
    directory->lastAccessTime = At(132000000000000000ull);
    EXPECT_EQ(t(663) + "R - - -" + t(665) + date + t(658) + time + t(659) + t(666) + date + t(658) + time +
                  t(659),
              Text(directory->FormatInfoLine(0)));
}

// Stands in for the shell. The members are static because the services are plain function pointers
// without a context, so the state outlives a test and SetUp has to clear it.
struct ShellLog {
    static std::vector<std::string> paths;
    // What Ask returns; 0 means the shell has no icon, and the entry then falls back to a built-in
    // one.
    static int32_t answer;
    static int32_t Ask(const RcString& path, int openIcon) {
        paths.push_back(std::string(path.CStr()) + (openIcon ? "/open" : "/closed"));
        return answer;
    }
    static int32_t TypeIcon(const RcString& extension) {
        // The word "type" in front tells this service's questions from those for a path; the
        // extension arrives without its dot.
        paths.push_back("type " + std::string(extension.CStr()));
        return 4242;
    }
};
std::vector<std::string> ShellLog::paths;
int32_t ShellLog::answer = 0;

class EntryIconTest : public DirEntryTest {
protected:
    // The fakes are installed after the base setup; the base TearDown takes them out again.
    void SetUp() override {
        DirEntryTest::SetUp();
        ShellLog::paths.clear();
        ShellLog::answer = 0;
        g_EntryIconServices.shellIconId = ShellLog::Ask;
        g_EntryIconServices.fileTypeIcon = ShellLog::TypeIcon;
    }
    // The fixture keeps the text and releases it at the next call or in TearDown, so tests pass
    // the result on and do not release it.
    RcString Dir(const char* text) {
        directory_.Release();
        directory_.InitCStr(text);
        return directory_;
    }
    void TearDown() override {
        directory_.Release();
        DirEntryTest::TearDown();
    }
    // Starts as the shared empty text so that the first Release in Dir has a valid text to act on.
    RcString directory_ = SharedEmptyText();
};

TEST_F(EntryIconTest, QuickDirectoryIconsNeedNoShell) {
    DirEntry* directory = Make("sub", 0, true);
    // The closed folder at both sizes.
    EXPECT_EQ(9037, directory->GetIconId(Dir("C:\\x"), 1, 1));
    EXPECT_EQ(9037, directory->GetIconId(Dir("C:\\x"), 1, 0));
    EXPECT_TRUE(ShellLog::paths.empty());
}

// The log must hold two questions for three calls: the second call is answered from the id kept by
// the first. The third call uses the other size, which has its own slot, so the shell is asked
// again; its answer 0 leads to the built-in icon. The root "C:\" is joined without doubling the
// backslash.
TEST_F(EntryIconTest, FullModeAsksShellOnceAndKeepsTheId) {
    DirEntry* directory = Make("sub", 0, true);
    ShellLog::answer = 555;
    EXPECT_EQ(555, directory->GetIconId(Dir("C:\\x"), 0, 1));
    EXPECT_EQ(555, directory->GetIconId(Dir("C:\\x"), 0, 1));
    ShellLog::answer = 0;
    EXPECT_EQ(kIconDirectorySmall, directory->GetIconId(Dir("C:\\"), 0, 0));
    // The large icon too is asked for as the closed folder.
    EXPECT_EQ((std::vector<std::string>{"C:\\x\\sub/closed", "C:\\sub/closed"}), ShellLog::paths);
}

// Quick mode avoids the shell and goes by extension: ".com" and ".exe" get built-in icons, while
// "txt" is passed to the file type service. Full mode asks the shell for the whole path and uses
// the plain icon when the answer is 0. A ".com" file gets its built-in icon in both modes, in
// either letter case, without a question.
TEST_F(EntryIconTest, FileIconsByMode) {
    struct Case {
        const char* name;
        int quick;
        int32_t shell;
        int32_t expected;
        const char* asked;  // what the services were asked, "" for nothing
    };
    const Case cases[] = {
        {"tool.com", 1, 0, kIconCommandProgram, ""},
        {"tool.exe", 1, 0, kIconPlainFile, ""},
        {"notes.txt", 1, 0, 4242, "type txt"},
        {"TOOL.COM", 0, 9, kIconCommandProgram, ""},
        {"notes.txt", 0, 0, kIconPlainFile, "D:\\w\\notes.txt/closed"},
        {"notes.txt", 0, 31, 31, "D:\\w\\notes.txt/closed"},
    };
    for (const Case& c : cases) {
        ShellLog::paths.clear();
        ShellLog::answer = c.shell;
        // A new entry per case, since a kept id would hide the effect of the next answer.
        DirEntry* file = Make(c.name);
        EXPECT_EQ(c.expected, file->GetIconId(Dir("D:\\w"), c.quick, 1)) << c.name << " quick " << c.quick;
        // Files keep their one id in the small slot, asked for again at no cost.
        EXPECT_EQ(c.expected, file->smallIconId) << c.name;
        EXPECT_EQ(0, file->largeIconId) << c.name;
        EXPECT_EQ(c.expected, file->GetIconId(Dir("D:\\w"), c.quick, 0)) << c.name;
        std::string asked;
        // The log is joined after both GetIconId calls, so a repeated question would make it
        // longer than the one expected.
        for (const std::string& p : ShellLog::paths) asked += p;
        EXPECT_EQ(c.asked, asked) << c.name;
    }
}

// The extension picks the icon pair without regard to case, and the argument picks the size: 0
// small, 1 large.
TEST_F(EntryIconTest, ContainerIcons) {
    struct Case {
        const char* name;
        int32_t small;
        int32_t large;
    };
    const Case cases[] = {
        {"disk.vel", kIconDiskImageSmall, kIconDiskImageLarge},
        {"DISK.VCP", kIconDiskImageSmall, kIconDiskImageLarge},
        {"a.zip", kIconArchiveSmall, kIconArchiveLarge},
        {"b.tgz", kIconArchiveSmall, kIconArchiveLarge},
        {"c.LZH", kIconArchiveSmall, kIconArchiveLarge},
    };
    for (const Case& c : cases) {
        DirEntry* entry = Make(c.name);
        EXPECT_EQ(c.small, entry->GetContainerIconId(0)) << c.name;
        EXPECT_EQ(c.large, entry->GetContainerIconId(1)) << c.name;
    }
}

// A file system whose stored paths begin with a target prefix, as a SUBST
// drive's listings do.
class PrefixedFileSystem : public MemoryFileSystem {
public:
    PrefixedFileSystem() : MemoryFileSystem("S:", 1) {}
    // Puts the prefix in front, so "\Dir" is stored as "\TARGET\Dir". An entry's path has to undo
    // this before it is shown for this file system.
    FileNameString MapToStoragePath(const FileNameString& path) override {
        return FileNameString::Join(prefix, path);
    }
    FileNameString prefix = Name("\\TARGET");
};

// The entry holds just its name; the directory part comes from the listing that owns it. The
// listing has the storage path "\TARGET\Dir", which the plain file system returns as it is and the
// prefixed one shortens to "\Dir".
TEST_F(DirEntryTest, PathsGoThroughTheOwningListing) {
    MemoryFileSystem* plain = MemoryFileSystem::Create("C:", 1);
    PrefixedFileSystem* subst = new PrefixedFileSystem;
    FileNameString listingPath = Name("\\TARGET\\Dir");
    DirListingCache* listing = new DirListingCache(nullptr, listingPath, plain->GetOperationRegistry(), 0);
    listingPath.Release();
    DirEntry* entry = Make("file.txt");
    entry->owner = listing;

    EXPECT_EQ("\\TARGET\\Dir\\file.txt", Text(entry->GetPath(plain)));
    EXPECT_EQ("C:\\TARGET\\Dir\\file.txt", Text(entry->GetFullPath(plain)));
    EXPECT_EQ("\\Dir\\file.txt", Text(entry->GetPath(subst)));
    EXPECT_EQ("S:\\Dir\\file.txt", Text(entry->GetFullPath(subst)));
    FileNameString path = entry->GetPath(plain);
    // The path takes over case mode 1, so later comparisons of it ignore case as well.
    EXPECT_EQ(1, path.caseMode);
    path.Release();

    // The caller may already hold the listing (the in-use checks do).
    listing->lock.Lock();
    EXPECT_EQ("C:\\TARGET\\Dir\\file.txt", Text(entry->GetFullPath(plain)));
    listing->lock.Unlock();
    // Building paths has given back each lock it took; a count left above 0 would keep the listing
    // held.
    EXPECT_EQ(0, listing->lock.count);

    // Without an owning listing the entry counts as lying in the root.
    DirEntry* loose = Make("top");
    EXPECT_EQ("C:\\top", Text(loose->GetFullPath(plain)));

    // The listing was built with the plain file system's operation registry, so it goes before
    // that file system. The prefix is released while its object still exists.
    delete listing;
    subst->prefix.Release();
    subst->Release(0);
    plain->Release(0);
}

TEST_F(DirEntryTest, VectorHelpersOwnAndFreeEntries) {
    SortedVector* vector = NewDirEntryVector();
    // Made with NewEntry and not Make, because the vector owns its entries: those from Make would
    // be deleted a second time in TearDown.
    vector->Insert(NewEntry("b"));
    vector->Insert(NewEntry("A"));
    vector->Insert(NewEntry("c"));
    ASSERT_EQ(3, vector->Count());
    // Insertion sorts by name without case, so "A" moves ahead of "b" although it came later.
    EXPECT_STREQ("A", static_cast<DirEntry*>(vector->GetAt(0))->name.CStr());
    // Takes "b" out of the vector and frees it, leaving "A" and "c" for the call below.
    RemoveDirEntryAt(vector, 1);
    EXPECT_EQ(2, vector->Count());
    DeleteDirEntryVector(vector);
    // A null vector is accepted, so callers can pass on a failed directory read unchecked.
    DeleteDirEntryVector(nullptr);
}

}  // namespace
