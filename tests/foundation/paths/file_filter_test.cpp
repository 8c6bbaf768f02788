// The file filter: which entries pass, the name lists, and the filter's
// sections in the configuration store.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"

namespace {

const char kSection[] = "FilterTest";

// Section keys are wordings from the text table, so BuildTextTable must have run before this is
// called.
std::string Key(int textId) { return Str(GetText(textId)); }

void Write(const std::string& key, const std::string& value) {
    WriteConfigString(Text(kSection), Text(key), Text(value));
}

std::string Value(const std::string& key) {
    const RcString* value = FindConfigValue(Text(kSection), Text(key));
    // The marker keeps a missing key apart from a key with an empty value.
    return value ? Str(*value) : std::string("<missing>");
}

// Rewrites the section without the keys of the given texts.
void DropKeys(std::set<int> keyTexts) {
    std::set<std::string> dropped;
    for (int id : keyTexts) dropped.insert(Key(id));
    // The pairs are copied out as plain strings because recreating the section below replaces the
    // storage they come from.
    std::vector<std::pair<std::string, std::string>> kept;
    SortedVector* pairs = FindConfigSection(Text(kSection));
    for (int32_t i = 0; i < pairs->Count(); ++i) {
        ConfigPair* pair = static_cast<ConfigPair*>(pairs->GetAt(i));
        if (!dropped.count(Str(pair->key))) kept.emplace_back(Str(pair->key), Str(pair->value));
    }
    CreateConfigSection(Text(kSection));
    for (const auto& pair : kept) Write(pair.first, pair.second);
}

void AddPattern(SortedVector* list, const char* pattern) { list->Insert(NewStringFromCStr(pattern)); }

// A filter that cleans up after itself.
struct Filter {
    FileFilter f;
    Filter() { f.Init(); }
    ~Filter() { f.Destroy(); }
};

// An entry to test: a file unless made a directory.
struct Entry {
    // info.name points at this member, so an Entry must stay where it was built; a copy would
    // refer to the original's name.
    FileNameString name;
    FilterEntryInfo info;
    explicit Entry(const char* fileName, uint64_t size = 100, uint32_t attributes = 0) {
        name.InitCStr(fileName, kCaseInsensitive);
        info.name = &name;
        info.isDirectory = false;
        info.attributes = attributes;
        info.size = size;
        // Unset times pass date limits, so an entry is not rejected by a date unless the test
        // gives it one.
        info.creationTime.InitNull();
        info.lastWriteTime.InitNull();
        info.lastAccessTime.InitNull();
    }
    ~Entry() { name.Release(); }
};

// Builds a date from its raw 64-bit value, which lets the range tests use small numbers such as
// 1000.
DateTime Date(uint64_t value) {
    DateTime date;
    date.SetValue(value);
    return date;
}

class FileFilterTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        // The text table comes first because the keys and the filter's default names are looked up
        // in it.
        BuildTextTable();
        CreateConfigStore();
        CreateConfigSection(Text(kSection));
    }
    void TearDown() override {
        FreeConfigStore();
        TaskSystemTest::TearDown();
    }
};

TEST_F(FileFilterTest, KeyNamesAreDistinctTexts) {
    std::set<std::string> keys;
    // These are the ids used as section keys. 105 to 107 are left out: they are the default names
    // that the reset functions fill in.
    std::vector<int> ids = {47, 58};
    for (int id = 100; id <= 104; ++id) ids.push_back(id);
    for (int id = 108; id <= 122; ++id) ids.push_back(id);
    for (int id : ids) {
        const std::string key = Key(id);
        EXPECT_FALSE(key.empty()) << "text " << id << " has no wording";
        // A key containing a space or an equals sign could not be told apart from the rest of a
        // configuration line.
        EXPECT_EQ(std::string::npos, key.find_first_of(" =")) << "text " << id << " is no key";
        EXPECT_TRUE(keys.insert(key).second) << "text " << id << " repeats a key";
    }
    // Pattern keys are these texts followed by a number: no prefix of one may
    // produce another key.
    EXPECT_NE(Key(101).substr(0, Key(103).size()), Key(103));
    // Tested in both directions because either text could be the longer. A pattern key is text 101
    // or 103 with an index appended, such as "0".
    EXPECT_NE(Key(103).substr(0, Key(101).size()), Key(101));
}

TEST_F(FileFilterTest, DefaultFilterPassesEveryFile) {
    Filter filter;
    // The sizes lie on both sides of the signed and unsigned 32-bit limits. The last exceeds the
    // default maximum and still passes, because that maximum means no limit.
    const uint64_t sizes[] = {0, 1, 0x7FFFFFFF, 4000000000ull, 0xFFFFFFFFull, 6000000000ull};
    for (uint64_t size : sizes) {
        // Runs through the 64 combinations of the six lowest attribute bits.
        for (uint32_t attributes = 0; attributes < 0x40; ++attributes) {
            Entry file("SOME.DAT", size, attributes);
            file.info.lastWriteTime = Date(0x01D0000000000000ull);
            EXPECT_TRUE(filter.f.MatchEntry(file.info)) << size << " " << attributes;
        }
    }
    Entry zip("A.ZIP");
    EXPECT_TRUE(filter.f.MatchEntry(zip.info));
}

TEST_F(FileFilterTest, AttributeConditions) {
    const uint32_t RO = kEntryReadOnly, H = kEntryHidden, S = kEntrySystem, A = kEntryArchive;
    struct Case {
        // The top four hex digits stand for read-only, archive, system and hidden, in that order:
        // 1 wants the attribute clear, 2 wants it set, 0 does not care. With bit 0 clear all
        // conditions must hold, with it set one is enough. So 0x10010001 passes a read-only file
        // because it is not hidden, while 0x10010000 rejects it.
        uint32_t word;
        uint32_t attributes;
        bool passes;
    } cases[] = {
        {0x10000000, 0, true},           {0x10000000, RO, false},         {0x10000000, H | S | A, true},
        {0x20000000, RO, true},          {0x20000000, 0, false},          {0x10010001, 0, true},
        {0x10010001, RO, true},          {0x10010001, H, true},           {0x10010001, RO | H, false},
        {0x10010000, RO, false},         {0x10010000, 0, true},           {0x02000000, A, true},
        {0x02000000, 0, false},          {0x00200000, S, true},           {0x00200000, H, false},
        {0x00020000, H, true},           {0x00020000, RO, false},         {0x22220000, RO | H | S | A, true},
        {0x22220000, RO | H | S, false}, {0x22220001, RO, true},          {0x33330000, 0, true},
        {0x00000001, 0, true},           {0x70000000, RO, true},          {0x21000000, RO | A, false},
    };
    Filter filter;
    for (const auto& c : cases) {
        filter.f.attributeCondition = c.word;
        Entry file("F.TXT", 10, c.attributes);
        EXPECT_EQ(c.passes, filter.f.MatchEntry(file.info)) << std::hex << c.word << " attributes " << c.attributes;
    }
}

TEST_F(FileFilterTest, DirectoriesFollowTheDirectoryMode) {
    struct Case {
        // Mode 1 leaves the decision to the top hex digit of the first sort word: directories pass
        // when its two low bits are not both zero, so 0 and 4 reject while 1, 2, 3 and 5 pass.
        // Mode 3 rejects, and modes 0 and 2 pass whatever that digit says.
        int32_t mode;
        uint32_t sortWord;
        bool passes;
    } cases[] = {
        {1, 0x07534201, false}, {1, 0x17534201, true},  {1, 0x27534201, true},  {1, 0x37534201, true},
        {1, 0x47534201, false}, {1, 0x57534201, true},  {2, 0x07534201, true},  {3, 0x17534201, false},
        {0, 0x07534201, true},
    };
    Filter filter;
    // The name patterns and the attribute word do not apply to directories.
    AddPattern(&filter.f.nameLists.include, "*.TXT");
    // SUB has no read-only attribute and does not match *.TXT, so a file like it would fail both
    // conditions.
    filter.f.attributeCondition = 0x20000000;
    for (const auto& c : cases) {
        filter.f.directoryMode = c.mode;
        filter.f.sortWords[0] = c.sortWord;
        Entry dir("SUB");
        dir.info.isDirectory = true;
        EXPECT_EQ(c.passes, filter.f.MatchEntry(dir.info)) << c.mode << " " << std::hex << c.sortWord;
    }
}

TEST_F(FileFilterTest, ContainerFilesAndTheirPlacement) {
    Filter filter;
    AddPattern(&filter.f.nameLists.include, "*.TXT");
    Entry zip("ARCHIVE.ZIP");
    Entry sfx("SETUP.EXE");
    EXPECT_FALSE(filter.f.MatchEntry(zip.info));
    // The flag lets archives through although their names do not match the include list; it does
    // nothing for SETUP.EXE.
    filter.f.containersPass = 1;
    EXPECT_TRUE(filter.f.MatchEntry(zip.info));
    EXPECT_FALSE(filter.f.MatchEntry(sfx.info)) << "self-extracting archives are plain files here";
    filter.f.containersPass = 0;
    // Without the patterns, the placement in the sort word is the one thing left that can reject
    // the archive.
    ClearStringVector(&filter.f.nameLists.include);
    // A top digit of 4 rejects directories in mode 1, and an archive without the containers flag
    // is treated the same way. The plain file below is not affected.
    filter.f.sortWords[0] = 0x47534201;
    EXPECT_FALSE(filter.f.MatchEntry(zip.info)) << "placed with the hidden directories";
    Entry plain("PLAIN.TXT");
    EXPECT_TRUE(filter.f.MatchEntry(plain.info));
    // Mode 2 passes directories whatever the sort word says, and the archive follows.
    filter.f.directoryMode = 2;
    EXPECT_TRUE(filter.f.MatchEntry(zip.info));
    filter.f.directoryMode = 1;
    // Back in mode 1 with the rejecting sort word, the flag overrides the placement.
    filter.f.containersPass = 1;
    EXPECT_TRUE(filter.f.MatchEntry(zip.info));
}

TEST_F(FileFilterTest, IncludeAndExcludePatterns) {
    Filter filter;
    AddPattern(&filter.f.nameLists.include, "*.TXT");
    AddPattern(&filter.f.nameLists.exclude, "A*");
    Entry alpha("ALPHA.TXT");
    Entry beta("BETA.TXT");
    Entry gamma("GAMMA.DOC");
    // ALPHA.TXT matches a pattern in both lists, and the exclusion wins.
    EXPECT_FALSE(filter.f.MatchEntry(alpha.info));
    EXPECT_TRUE(filter.f.MatchEntry(beta.info));
    EXPECT_FALSE(filter.f.MatchEntry(gamma.info));
    // One matching include pattern is enough, so another one widens the selection.
    AddPattern(&filter.f.nameLists.include, "*.DOC");
    EXPECT_TRUE(filter.f.MatchEntry(gamma.info));
    EXPECT_TRUE(MatchNameLists(&filter.f.nameLists, beta.name));
}

TEST_F(FileFilterTest, SizeRange) {
    Filter filter;
    filter.f.sizeMinimum = 10;
    filter.f.sizeMaximum = 1000;
    const struct {
        uint64_t size;
        bool passes;
    } cases[] = {{9, false}, {10, true}, {1000, true}, {1001, false}, {4294967296ull + 100, false}};
    for (const auto& c : cases) {
        Entry file("F.TXT", c.size);
        EXPECT_EQ(c.passes, filter.f.MatchEntry(file.info)) << c.size;
    }
    filter.f.sizeMaximum = 0xFFFFFFFFu;
    Entry huge("HUGE.ISO", 4000000000ull);
    EXPECT_TRUE(filter.f.MatchEntry(huge.info));
    Entry larger("LARGER.ISO", 5000000000ull);
    EXPECT_TRUE(filter.f.MatchEntry(larger.info)) << "the largest maximum is no limit";
}

TEST_F(FileFilterTest, DateRanges) {
    Filter filter;
    // Two of the three times have a limit on one side only: creation has no upper one and last
    // access no lower one.
    filter.f.dates[kLastWriteFrom] = Date(1000);
    filter.f.dates[kLastWriteTo] = Date(2000);
    filter.f.dates[kCreationFrom] = Date(500);
    filter.f.dates[kLastAccessTo] = Date(3000);
    struct Case {
        // A time of 0 counts as not set and passes its limits, while 999 fails the lower bound of
        // 1000. Both ends of a range belong to it. A creation time of 9999 passes because there is
        // no upper limit for it.
        uint64_t creation, lastWrite, lastAccess;
        bool passes;
    } cases[] = {
        {0, 0, 0, true},          {0, 999, 0, false},     {0, 1000, 0, true},      {0, 2000, 0, true},
        {0, 2001, 0, false},      {499, 1500, 0, false},  {500, 1500, 3000, true}, {9999, 1500, 3001, false},
        {9999, 1500, 1, true},
    };
    for (const auto& c : cases) {
        Entry file("F.TXT");
        file.info.creationTime = Date(c.creation);
        file.info.lastWriteTime = Date(c.lastWrite);
        file.info.lastAccessTime = Date(c.lastAccess);
        EXPECT_EQ(c.passes, filter.f.MatchEntry(file.info)) << c.creation << " " << c.lastWrite << " " << c.lastAccess;
    }
}

// A filter with every field away from its default.
void MakeUnusual(FileFilter* f) {
    f->directoryMode = 2;
    f->selectionText.AssignCStr("My selection");
    f->nameLists.text.AssignCStr("Texts and docs");
    AddPattern(&f->nameLists.include, "*.TXT");
    AddPattern(&f->nameLists.include, "*.DOC");
    AddPattern(&f->nameLists.exclude, "~*");
    // The low halves of these dates have their top bit set, so they turn negative when written as
    // signed 32-bit numbers and must come back unchanged.
    f->dates[kCreationFrom] = Date(0x01D4567890ABCDEFull);
    f->dates[kLastWriteTo] = Date(0x01C0FFFFFFFFFFFFull);
    f->dates[kLastAccessFrom] = Date(0x0000000080000000ull);
    f->attributeCondition = 0x21010001;
    f->sizeMinimum = 5;
    // Just beyond the signed 32-bit range, to catch a size that is read back as a negative number.
    f->sizeMaximum = 0x80000000u;
    f->layoutText.AssignCStr("Wide");
    f->containersPass = 1;
    f->columnWords[0] = 0x12345678;
    f->columnWords[1] = 0x87654321;
    f->columnWords[2] = 0;
    f->columnWords[3] = 0xFFFFFFFF;
    f->sortWords[0] = 0x27654301;
    f->sortWords[1] = 0xF6534210;  // the eighth key descending: bit 31
    // The opposite of the defaults, where the first switch is on and the third is off.
    f->switches[0] = 0;
    f->switches[1] = 0;
    f->switches[2] = 1;
}

TEST_F(FileFilterTest, SaveAndLoadKeepTheFilter) {
    Filter saved;
    MakeUnusual(&saved.f);
    saved.f.Save(Text(kSection));
    Filter loaded;
    ASSERT_EQ(1, loaded.f.Load(Text(kSection)));
    EXPECT_EQ(0, TakeTaskError(1));
    // The directory mode and the containers flag belong to the filter's user.
    EXPECT_EQ(1, loaded.f.directoryMode);
    EXPECT_EQ(0, loaded.f.containersPass);
    // Load leaves these two alone, so they are copied by hand and Equals can then judge all that
    // was really stored.
    loaded.f.directoryMode = saved.f.directoryMode;
    loaded.f.containersPass = saved.f.containersPass;
    EXPECT_TRUE(loaded.f.Equals(saved.f));
    EXPECT_EQ(0x80000000u, loaded.f.sizeMaximum);
    // The stored pattern counts: two included, one excluded.
    EXPECT_EQ("2", Value(Key(100)));
    EXPECT_EQ("1", Value(Key(102)));
}

TEST_F(FileFilterTest, DatesAreTwelveRightAlignedNumbers) {
    Filter saved;
    // Written as two signed 32-bit halves, the low one first: 0xFFFFFFFF becomes -1 and the high
    // half 1. Six dates of two halves give the twelve numbers.
    saved.f.dates[kCreationFrom] = Date(0x00000001FFFFFFFFull);
    saved.f.Save(Text(kSection));
    std::string expected;
    const char* numbers[12] = {"-1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    // Each number is padded on the left to twelve columns, so "-1" gets ten spaces before it.
    for (const char* number : numbers) expected += std::string(12 - strlen(number), ' ') + number;
    // The configuration value comes back without its leading spaces, so they are cut from the
    // expected text too.
    EXPECT_EQ(expected.substr(expected.find_first_not_of(' ')), Value(Key(108)));
}

TEST_F(FileFilterTest, MissingOrBadSizesGiveTheFullRange) {
    Filter saved;
    MakeUnusual(&saved.f);
    saved.f.Save(Text(kSection));
    Write(Key(110), "small");
    Write(Key(111), "-");
    // Unreadable sizes do not make the load fail, unlike a bad date or attribute word; they widen
    // the range to everything.
    ASSERT_EQ(1, saved.f.LoadSelection(Text(kSection)));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_EQ(0u, saved.f.sizeMinimum);
    EXPECT_EQ(0xFFFFFFFFu, saved.f.sizeMaximum);
    // Narrow values that the next load must overwrite, or the check would pass on the results of
    // the previous one.
    saved.f.sizeMinimum = 5;
    saved.f.sizeMaximum = 6;
    DropKeys({110, 111});
    ASSERT_EQ(1, saved.f.LoadSelection(Text(kSection)));
    EXPECT_EQ(0u, saved.f.sizeMinimum);
    EXPECT_EQ(0xFFFFFFFFu, saved.f.sizeMaximum);
}

TEST_F(FileFilterTest, NameListsNeedEveryCountedPattern) {
    Filter target;
    // Shows whether a failed load touches the target: this pattern has to survive it.
    AddPattern(&target.f.nameLists.include, "KEEP.*");
    Write(Key(100), "1");
    Write(Key(101) + "0", "*.TXT");
    // Two exclude patterns are announced but only number 0 is written. The include list is
    // complete, yet it must not be taken over alone.
    Write(Key(102), "2");
    Write(Key(103) + "0", "A*");
    EXPECT_EQ(0, LoadNameLists(&target.f.nameLists, Text(kSection)));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
    ASSERT_EQ(1, target.f.nameLists.include.Count());
    EXPECT_EQ("KEEP.*", Str(*static_cast<RcString*>(target.f.nameLists.include.GetAt(0))));
    EXPECT_EQ(0, target.f.nameLists.exclude.Count());
    // With the second pattern in place the same section loads, and its lists replace the old
    // contents instead of adding to them.
    Write(Key(103) + "1", "B*");
    EXPECT_EQ(1, LoadNameLists(&target.f.nameLists, Text(kSection)));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_EQ(1, target.f.nameLists.include.Count());
    EXPECT_EQ(2, target.f.nameLists.exclude.Count());
    EXPECT_EQ("", Str(target.f.nameLists.text)) << "a missing text is empty";
}

TEST_F(FileFilterTest, NameListCountsMustBeNumbers) {
    Filter target;
    // A negative count, a word and two numbers in one value are all refused as bad values.
    const char* counts[] = {"-1", "x", "1 2"};
    for (const char* count : counts) {
        Write(Key(100), count);
        Write(Key(102), "0");
        EXPECT_EQ(0, LoadNameLists(&target.f.nameLists, Text(kSection))) << count;
        EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1)) << count;
    }
    // This count is a valid number, but just one pattern exists. The load has to end at the
    // missing second one with the error for a missing key, not the one for a bad value.
    Write(Key(100), "2000000000");
    Write(Key(101) + "0", "*.A");
    EXPECT_EQ(0, LoadNameLists(&target.f.nameLists, Text(kSection)));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
}

TEST_F(FileFilterTest, BlankPatternsAreNotCounted) {
    Filter saved;
    AddPattern(&saved.f.nameLists.include, "   ");
    AddPattern(&saved.f.nameLists.include, "*.TXT");
    SaveNameLists(&saved.f.nameLists, Text(kSection));
    // The blank pattern is skipped when saving, so the stored count is one less than the number in
    // the list.
    EXPECT_EQ("1", Value(Key(100)));
    Filter loaded;
    ASSERT_EQ(1, LoadNameLists(&loaded.f.nameLists, Text(kSection)));
    ASSERT_EQ(1, loaded.f.nameLists.include.Count());
    EXPECT_EQ("*.TXT", Str(*static_cast<RcString*>(loaded.f.nameLists.include.GetAt(0))));
}

TEST_F(FileFilterTest, FailedSelectionLoadLeavesTheFilter) {
    Filter saved;
    MakeUnusual(&saved.f);
    saved.f.Save(Text(kSection));
    // One damaged value per case: too few and too many date numbers, an attribute word that is no
    // number, and a count of three where two patterns are stored.
    struct Damage {
        int keyText;
        const char* value;
        int32_t error;
    } damages[] = {
        {108, "1 2 3", ErrConfigBadValue},
        {108, "1 2 3 4 5 6 7 8 9 10 11 12 13", ErrConfigBadValue},
        {109, "attributes", ErrConfigBadValue},
        {100, "3", ErrConfigMissing},
    };
    for (const Damage& damage : damages) {
        // Put back at the end of the round, so the damages do not add up from one case to the
        // next.
        const std::string original = Value(Key(damage.keyText));
        Write(Key(damage.keyText), damage.value);
        Filter target;
        Filter before;
        // A snapshot of the untouched target, for comparing every field after the failed loads.
        before.f.Assign(target.f);
        EXPECT_EQ(0, target.f.LoadSelection(Text(kSection))) << damage.keyText;
        EXPECT_EQ(damage.error, TakeTaskError(1)) << damage.keyText;
        EXPECT_TRUE(target.f.Equals(before.f)) << damage.keyText;
        // The combined load must keep the same promise as LoadSelection, whose part of the section
        // is the damaged one.
        EXPECT_EQ(0, target.f.Load(Text(kSection))) << damage.keyText;
        EXPECT_TRUE(target.f.Equals(before.f)) << "a failed load changes nothing: " << damage.keyText;
        Write(Key(damage.keyText), original);
    }
}

TEST_F(FileFilterTest, FailedLayoutLoadLeavesTheFilter) {
    Filter saved;
    MakeUnusual(&saved.f);
    saved.f.Save(Text(kSection));
    // More than a sort word's 32 bits hold.
    Write(Key(117), "4294967296");
    Filter target;
    Filter before;
    before.f.Assign(target.f);
    EXPECT_EQ(0, target.f.LoadLayout(Text(kSection)));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_TRUE(target.f.Equals(before.f));
    // Here the selection keys are intact and only the layout is bad, so a load that applied the
    // selection at once would already have changed the target.
    EXPECT_EQ(0, target.f.Load(Text(kSection)));
    EXPECT_TRUE(target.f.Equals(before.f)) << "the selection half must not load alone";
}

TEST_F(FileFilterTest, MissingSwitchesAndTextsReadAsEmpty) {
    Filter saved;
    MakeUnusual(&saved.f);
    // Saved as on, so that the 0 read later comes from the dropped key and not from a stored 0.
    saved.f.switches[0] = 1;
    saved.f.Save(Text(kSection));
    // Removes the keys of two switches and two texts. The third switch stays with a value that is
    // no number, which reads as off without an error.
    DropKeys({112, 113, 47, 58});
    Write(Key(114), "maybe");
    Filter loaded;
    ASSERT_EQ(1, loaded.f.Load(Text(kSection)));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_EQ(0, loaded.f.switches[0]);
    EXPECT_EQ(0, loaded.f.switches[1]);
    EXPECT_EQ(0, loaded.f.switches[2]);
    EXPECT_EQ("", Str(loaded.f.layoutText));
    EXPECT_EQ("", Str(loaded.f.selectionText));
}

// The default sort words in the older 3-bit form: criteria counted from 1.
constexpr uint32_t kOldDefaultWord1 = 2 | 1 << 3 | 3 << 6 | 5 << 9 | 4 << 12 | 6 << 15 | 1 << 18;
// Word 2 differs from word 1 in its last field: here it is a seventh criterion, there a setting of
// its own.
constexpr uint32_t kOldDefaultWord2 = 2 | 1 << 3 | 3 << 6 | 5 << 9 | 4 << 12 | 6 << 15 | 7 << 18;

TEST_F(FileFilterTest, OlderSortWordsAreConverted) {
    uint32_t word;
    // Criteria move from 3-bit fields counted from 1 to hex digits counted from 0: the fields 2,
    // 1, 3, 5, 4, 6 become the digits 1, 0, 2, 4, 3, 5 from the low end. Digit 7 is added above
    // them, and the value at bit 18 goes unchanged into the top digit, giving 0x17534201.
    ASSERT_TRUE(ConvertOldSortWord1(kOldDefaultWord1, &word));
    EXPECT_EQ(0x17534201u, word);
    // The second word converts all seven fields as criteria and gets 7 as its eighth digit.
    ASSERT_TRUE(ConvertOldSortWord2(kOldDefaultWord2, &word));
    EXPECT_EQ(0x76534201u, word);
    // The largest value in each criterion field becomes 6, and the 4 at bit 18 is carried over as
    // it is, not reduced by one.
    ASSERT_TRUE(ConvertOldSortWord1(7 | 7 << 3 | 7 << 6 | 7 << 9 | 7 << 12 | 7 << 15 | 4 << 18, &word));
    EXPECT_EQ(0x47666666u, word);
    EXPECT_FALSE(ConvertOldSortWord1(kOldDefaultWord1 & ~7u, &word)) << "criterion 0 does not exist";
    // Clears the seventh field, which is a criterion in the second word and so may not be 0
    // either.
    EXPECT_FALSE(ConvertOldSortWord2(kOldDefaultWord2 & ~(7u << 18), &word));
}

TEST_F(FileFilterTest, LayoutFromAnOlderSection) {
    Filter saved;
    MakeUnusual(&saved.f);
    saved.f.Save(Text(kSection));
    // Without the present keys 117 and 118, the load has to fall back on the older words under 115
    // and 116.
    DropKeys({117, 118});
    Write(Key(115), std::to_string(kOldDefaultWord1));
    Write(Key(116), std::to_string(kOldDefaultWord2));
    Filter loaded;
    ASSERT_EQ(1, loaded.f.LoadLayout(Text(kSection)));
    EXPECT_EQ(0x17534201u, loaded.f.sortWords[0]);
    EXPECT_EQ(0x76534201u, loaded.f.sortWords[1]);
    // Today's key wins over an older one left in the section.
    Write(Key(117), "123");
    ASSERT_EQ(1, loaded.f.LoadLayout(Text(kSection)));
    EXPECT_EQ(123u, loaded.f.sortWords[0]);
    // Key 118 is still absent, so the second sort word is read from this older key. The value 8
    // puts 1 in the second field and 0 in the first, which the conversion refuses.
    Write(Key(116), "8");  // criterion 0 in the first field
    EXPECT_EQ(0, loaded.f.LoadLayout(Text(kSection)));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
}

TEST_F(FileFilterTest, AssignCopiesAndEqualsComparesEveryField) {
    Filter unusual;
    MakeUnusual(&unusual.f);
    Filter copy;
    EXPECT_FALSE(copy.f.Equals(unusual.f));
    copy.f.Assign(unusual.f);
    EXPECT_TRUE(copy.f.Equals(unusual.f));
    // Assigning a filter to itself must not release its strings and patterns before they have been
    // copied.
    copy.f.Assign(copy.f);
    EXPECT_TRUE(copy.f.Equals(unusual.f));
    // Each function changes one thing in a copy of the unusual filter, so a field that Equals
    // forgets shows up as its own failure. A new field in FileFilter needs an entry here.
    void (*changes[])(FileFilter*) = {
        [](FileFilter* f) { f->directoryMode = 3; },
        [](FileFilter* f) { f->selectionText.AssignCStr("other"); },
        [](FileFilter* f) { f->nameLists.text.AssignCStr("other"); },
        [](FileFilter* f) { AddPattern(&f->nameLists.exclude, "Z*"); },
        [](FileFilter* f) { f->dates[kLastAccessTo] = Date(7); },
        [](FileFilter* f) { f->attributeCondition = 0; },
        [](FileFilter* f) { f->sizeMinimum = 0; },
        [](FileFilter* f) { f->sizeMaximum = 1; },
        [](FileFilter* f) { f->layoutText.AssignCStr("other"); },
        [](FileFilter* f) { f->containersPass = 0; },
        [](FileFilter* f) { f->columnWords[3] = 1; },
        [](FileFilter* f) { f->sortWords[1] = 1; },
        [](FileFilter* f) { f->switches[2] = 0; },
    };
    // The functions have no names, so the failure message gives the position in the table.
    int n = 0;
    for (auto change : changes) {
        Filter changed;
        changed.f.Assign(unusual.f);
        change(&changed.f);
        EXPECT_FALSE(changed.f.Equals(unusual.f)) << "change " << n;
        ++n;
    }
    // The copy owns its patterns.
    ClearStringVector(&unusual.f.nameLists.include);
    // Clearing the source's list must leave the copy's two patterns in place, which a shared array
    // would not.
    EXPECT_EQ(2, copy.f.nameLists.include.Count());
}

TEST_F(FileFilterTest, ResetRestoresTheDefaults) {
    Filter filter;
    MakeUnusual(&filter.f);
    filter.f.ResetSelection();
    // The texts 105 to 107 are not section keys but the names a filter bears after a reset.
    EXPECT_EQ(Key(106), Str(filter.f.selectionText));
    EXPECT_EQ(Key(105), Str(filter.f.nameLists.text));
    EXPECT_EQ(0, filter.f.nameLists.include.Count());
    EXPECT_EQ(0u, filter.f.attributeCondition);
    EXPECT_EQ(0xFFFFFFFFu, filter.f.sizeMaximum);
    EXPECT_FALSE(filter.f.dates[kCreationFrom].IsSet());
    EXPECT_EQ(0x27654301u, filter.f.sortWords[0]) << "the layout half stays";
    filter.f.ResetLayout();
    EXPECT_EQ(Key(107), Str(filter.f.layoutText));
    EXPECT_EQ(0x58743210u, filter.f.columnWords[2]);
    EXPECT_EQ(0x07C0BA96u, filter.f.columnWords[3]);
    // The same value that the older default sort word converts to, so old and new sections agree
    // on the default order.
    EXPECT_EQ(0x17534201u, filter.f.sortWords[0]);
    EXPECT_EQ(1, filter.f.switches[0]);
    EXPECT_EQ(0, filter.f.switches[2]);
}

// Tells RemoveRejected how to read a list element. The copied info still points to the entry's own
// name, so the entry must outlive its use.
void DescribeTestEntry(const void* element, FilterEntryInfo* info) {
    *info = static_cast<const Entry*>(element)->info;
}

TEST_F(FileFilterTest, RemoveRejectedKeepsDirectories) {
    Filter filter;
    // MatchEntry rejects directories in mode 3, and DIR.DOC does not fit the pattern either, yet
    // RemoveRejected has to keep it.
    filter.f.directoryMode = 3;
    AddPattern(&filter.f.nameLists.include, "*.TXT");
    Entry a("A.TXT");
    Entry b("B.DOC");
    Entry dir("DIR.DOC");
    dir.info.isDirectory = true;
    Entry c("C.TXT");
    SortedVector entries;
    // The entries are local objects, so the vector must not delete them on removal.
    entries.Init(kVectorNotOwning);
    entries.Append(&a);
    entries.Append(&b);
    entries.Append(&dir);
    entries.Append(&c);
    filter.f.RemoveRejected(&entries, DescribeTestEntry);
    ASSERT_EQ(3, entries.Count());
    EXPECT_EQ(&a, entries.GetAt(0));
    EXPECT_EQ(&dir, entries.GetAt(1));
    EXPECT_EQ(&c, entries.GetAt(2));
    // Releases the array alone; the entries end with the test.
    entries.FreeArray();
}

// Entries written as words: "NAME" a file, "NAME:h" a hidden file, "NAME:d"
// a directory, "NAME:dh" a hidden directory.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // Skips the empty pieces between repeated spaces, and an empty text gives no words at all.
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST_F(FileFilterTest, RemoveRejectedSweepsTheList) {
    // The cases cover rejected entries at the start, in the middle and at the end, runs of them,
    // lists where none or all are rejected, an empty list, and directories in between.
    struct Case {
        const char* entries;
        const char* kept;
    } const kCases[] = {
        {"A B:h C D:h E", "A C E"},
        {"A:h B:h C:h", ""},
        {"A B C", "A B C"},
        {"", ""},
        {"A:h D1:d B:h D2:dh C:h", "D1 D2"},
        {"Z:h Y X:h W V:d U", "Y W V U"},
        {"A B C D:h", "A B C"},
        {"A:h B C D", "B C D"},
    };
    for (const Case& c : kCases) {
        Filter filter;
        // Hidden files fail; directories are never even tested.
        filter.f.attributeCondition = 1u << kFilterHiddenShift;
        filter.f.directoryMode = kFilterNoDirs;
        // The entries are allocated singly so that their addresses stay fixed when this vector
        // grows; the list holds raw pointers to them, and each info points into its entry.
        std::vector<std::unique_ptr<Entry>> owned;
        SortedVector entries;
        entries.Init(kVectorNotOwning);
        for (const std::string& word : Words(c.entries)) {
            // Splits a word at the colon: "D2:dh" gives the name D2 and the flags d and h, while a
            // word without a colon is a plain file.
            const size_t colon = word.find(':');
            const std::string flags = colon == std::string::npos ? "" : word.substr(colon + 1);
            owned.emplace_back(new Entry(word.substr(0, colon).c_str(), 100,
                                         flags.find('h') != std::string::npos ? kEntryHidden : 0));
            owned.back()->info.isDirectory = flags.find('d') != std::string::npos;
            entries.Append(owned.back().get());
        }
        filter.f.RemoveRejected(&entries, DescribeTestEntry);
        std::string kept;
        for (int32_t i = 0; i < entries.Count(); ++i) {
            if (i > 0) kept += ' ';
            kept += Str(*static_cast<const Entry*>(entries.GetAt(i))->info.name);
        }
        EXPECT_EQ(c.kept, kept) << c.entries;
        // However far the array was shrunk, it must still have room for what was kept.
        EXPECT_GE(entries.capacity, entries.count) << c.entries;
        entries.FreeArray();
    }
}

// A long list, every other file hidden: the kept half in its order, the
// removed entries left alive for their owner, the array shrunk with the list.
TEST_F(FileFilterTest, RemoveRejectedHalvesALongList) {
    constexpr int32_t kEntryCount = 20000;
    Filter filter;
    filter.f.attributeCondition = 1u << kFilterHiddenShift;
    std::vector<std::unique_ptr<Entry>> owned;
    SortedVector entries;
    entries.Init(kVectorNotOwning);
    for (int32_t i = 0; i < kEntryCount; ++i) {
        // Odd numbers are hidden, so the rejected entries alternate with the kept ones over the
        // whole list.
        owned.emplace_back(new Entry(("F" + std::to_string(i)).c_str(), 100, i % 2 ? kEntryHidden : 0));
        entries.Append(owned.back().get());
    }
    const int32_t fullCapacity = entries.capacity;
    filter.f.RemoveRejected(&entries, DescribeTestEntry);
    ASSERT_EQ(kEntryCount / 2, entries.Count());
    for (int32_t i = 0; i < entries.Count(); ++i) {
        // The kept entries are the even ones in their old order, so position 3 must hold the entry
        // made as F6.
        ASSERT_EQ(owned[size_t(2 * i)].get(), entries.GetAt(i)) << i;
    }
    // Dropping half of the entries must give memory back, while the next check asks for at least
    // one spare slot.
    EXPECT_LT(entries.capacity, fullCapacity);
    EXPECT_GE(entries.capacity, entries.count + 1);
    // Reads the removed entries too; they belong to owned and must not have been deleted along
    // with their place in the list.
    for (const auto& entry : owned) EXPECT_EQ(100u, entry->info.size);
    entries.FreeArray();
}

}  // namespace
