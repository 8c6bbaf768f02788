// The configuration store in memory: sections, pairs, anonymous sections,
// typed reads and writes, and the numeric settings block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_test_support.h"

namespace {

// An RcString that releases itself.
struct Text {
    // This wrapper holds the one reference that its destructor gives back, so pass a Text by
    // reference: a copied wrapper would release the same string a second time.
    RcString s;
    explicit Text(const char* text) { s.InitCStr(text); }
    // The length comes from the std::string, so nothing here depends on finding a terminating
    // zero.
    explicit Text(const std::string& text) { s.InitBuffer(text.data(), int32_t(text.size())); }
    ~Text() { s.Release(); }
    // The reference is good only as long as the Text lives. A temporary in an argument list lasts
    // until the end of the full expression, which covers the call it is passed to.
    operator const RcString&() const { return s; }
};

std::string Str(const RcString& s) { return std::string(s.CStr(), size_t(s.GetLength())); }

// Takes a returned string and releases it.
std::string Take(RcString s) {
    // The characters are copied out before Release, because the string may not outlive it.
    std::string result = Str(s);
    s.Release();
    return result;
}

std::string Value(const char* section, const char* key) {
    // The result is a pointer to the stored value, not a string handed over, so it is read and not
    // released. Null becomes a marker text, which lets a test tell an absent key from an empty
    // value.
    const RcString* value = FindConfigValue(Text(section), Text(key));
    return value ? Str(*value) : std::string("<missing>");
}

void Write(const char* section, const char* key, const char* value) {
    WriteConfigString(Text(section), Text(key), Text(value));
}

// Joins the keys in vector order, so one comparison checks both content and sorting. The elements
// are untyped pointers: pass only vectors that hold ConfigPair. An empty key shows up as nothing
// before its comma.
std::string Keys(const SortedVector* pairs) {
    std::string keys;
    for (int32_t i = 0; i < pairs->Count(); ++i) {
        if (i) keys += ",";
        keys += Str(static_cast<ConfigPair*>(pairs->GetAt(i))->key);
    }
    return keys;
}

// Works for the store itself and for a prefix listing, since both hold ConfigSection pointers. The
// bar keeps names with spaces readable, and an empty vector gives an empty string.
std::string SectionNames(const SortedVector* sections) {
    std::string names;
    for (int32_t i = 0; i < sections->Count(); ++i) {
        if (i) names += "|";
        names += Str(static_cast<ConfigSection*>(sections->GetAt(i))->name);
    }
    return names;
}

class ConfigStoreTest : public TaskSystemTest {
protected:
    // The task system comes up before the store and goes down after it; derived fixtures keep the
    // same nesting.
    void SetUp() override {
        TaskSystemTest::SetUp();
        CreateConfigStore();
    }
    void TearDown() override {
        FreeConfigStore();
        // Several tests provoke errors on purpose, so the code is cleared while the task system is
        // still there.
        SetTaskError(0);
        TaskSystemTest::TearDown();
    }
};

TEST_F(ConfigStoreTest, KeysAreKeptInByteOrderAndSectionsDifferByCase) {
    CreateConfigSection(Text("Name"));
    CreateConfigSection(Text("name"));
    Write("Name", "b", "2");
    Write("Name", "B", "1");
    Write("Name", "a", "3");
    Write("name", "b", "lower");
    // In byte order 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62), whatever the order of
    // writing. It also shows that "b" and "B" are two keys, not one overwritten.
    EXPECT_EQ("B,a,b", Keys(FindConfigSection(Text("Name"))));
    EXPECT_EQ("2", Value("Name", "b"));
    EXPECT_EQ("lower", Value("name", "b"));
    EXPECT_EQ("<missing>", Value("NAME", "b"));
    EXPECT_EQ("Name|name", SectionNames(&g_ConfigSections));
}

TEST_F(ConfigStoreTest, WriteTrimsAndNeverWritesAnEmptyValue) {
    CreateConfigSection(Text("S"));
    Write("S", "k", "  some value  ");
    EXPECT_EQ("some value", Value("S", "k"));
    // Only blanks are left to trim here, so the write is dropped and the earlier value stays;
    // writing blanks is no way to erase a key.
    Write("S", "k", "    ");
    EXPECT_EQ("some value", Value("S", "k"));
    Write("S", "new", "");
    EXPECT_EQ("<missing>", Value("S", "new"));
    // Writing does not create the section it names; that takes CreateConfigSection first.
    Write("Missing", "k", "v");
    EXPECT_FALSE(ConfigSectionExists(Text("Missing")));
}

TEST_F(ConfigStoreTest, ChangesMarkTheStoreModifiedOnlyWhileTracking) {
    CreateConfigSection(Text("S"));
    // Creating the section may already have set the flag, so it is cleared to observe the next
    // write alone.
    g_ConfigModified = 0;
    Write("S", "k", "   ");  // nothing written, still a change
    EXPECT_EQ(1, g_ConfigModified);

    SetConfigChangeTracking(0);
    g_ConfigModified = 0;
    Write("S", "k", "v");
    CreateConfigSection(Text("T"));
    ClearConfigSection(Text("S"));
    DeleteConfigSection(Text("T"));
    EXPECT_EQ(0, g_ConfigModified);
    // Tracking is on again before the last delete, which must set the flag, and it stays on for
    // the tests that follow.
    SetConfigChangeTracking(1);
    DeleteConfigSection(Text("S"));
    EXPECT_EQ(1, g_ConfigModified);
}

TEST_F(ConfigStoreTest, CreateEmptiesAnExistingSectionAndDeleteRemovesIt) {
    CreateConfigSection(Text("S"));
    Write("S", "a", "1");
    // Creating a section that exists is not an error: the caller gets an empty pair vector, and
    // the earlier pairs are gone.
    SortedVector* pairs = CreateConfigSection(Text("S"));
    ASSERT_NE(nullptr, pairs);
    EXPECT_EQ(0, pairs->Count());
    EXPECT_EQ(pairs, FindConfigSection(Text("S")));
    Write("S", "a", "1");
    ClearConfigSection(Text("S"));
    EXPECT_EQ(0, FindConfigSection(Text("S"))->Count());
    DeleteConfigSection(Text("S"));
    EXPECT_EQ(nullptr, FindConfigSection(Text("S")));
}

TEST_F(ConfigStoreTest, PrefixListingFindsExactlyTheSectionsThatBeginWithIt) {
    // The names are created out of order and surround the wanted range: "Di" is shorter than the
    // prefix, while "Dir" and "DirX" differ from "Dir " only at the space.
    for (const char* name : {"Di", "Dir", "Dir A", "Dir B", "DirX", "E", "Dir C"})
        CreateConfigSection(Text(name));
    SortedVector* list = ListConfigSectionsByPrefix(Text("Dir "));
    EXPECT_EQ("Dir A|Dir B|Dir C", SectionNames(list));
    // The list borrows the store's sections. If it owned them, clearing it would free sections the
    // store still holds.
    EXPECT_FALSE(list->OwnsElements());
    ClearConfigSectionVector(list);
    delete list;
    EXPECT_EQ(7, g_ConfigSections.Count());  // the view did not free them

    list = ListConfigSectionsByPrefix(Text("Dir"));
    EXPECT_EQ("Dir|Dir A|Dir B|Dir C|DirX", SectionNames(list));
    ClearConfigSectionVector(list);
    delete list;
    // "F" sorts after every stored name, so the search runs off the end. The answer is still a
    // vector, an empty one, which the caller clears and deletes like the others.
    list = ListConfigSectionsByPrefix(Text("F"));
    EXPECT_EQ(0, list->Count());
    ClearConfigSectionVector(list);
    delete list;
}

TEST_F(ConfigStoreTest, ListedSectionByPrefixIsTheFirstListedInNameOrder) {
    for (const char* name : {"Dir A", "Dir B", "Dir C"}) CreateConfigSection(Text(name));
    EXPECT_EQ("", Take(FindListedSectionByPrefix(Text("Dir "))));
    // "Dir C" is marked first, so getting "Dir B" back shows that name order decides, not the
    // order of marking. "Dir A" comes earlier still but is passed over because it is not listed.
    FindNamedConfigSection(Text("Dir C"))->listed = 1;
    FindNamedConfigSection(Text("Dir B"))->listed = 1;
    EXPECT_EQ("Dir B", Take(FindListedSectionByPrefix(Text("Dir "))));
}

TEST_F(ConfigStoreTest, MarkedKeysAreCollectedWithoutTheirMark) {
    CreateConfigSection(Text("S"));
    Write("S", "!alpha", "1");
    Write("S", "beta", "2");
    Write("S", "!", "empty key");
    Write("S", "!gamma", "3");
    // This vector belongs to the test, which sets it up before the call and clears it afterwards.
    SortedVector pairs;
    InitConfigPairVector(&pairs);
    CollectMarkedKeys(Text("S"), &pairs);
    // The key "!" loses its only character and becomes an empty key, which sorts first and
    // explains the leading comma. "beta" has no mark and is left out.
    EXPECT_EQ(",alpha,gamma", Keys(&pairs));
    EXPECT_EQ("3", Str(FindConfigPair(&pairs, Text("gamma"))->value));
    ClearConfigPairVector(&pairs);
}

TEST_F(ConfigStoreTest, RenameAndCopyNeverMakeTwoSectionsOfOneName) {
    CreateConfigSection(Text("Old"));
    Write("Old", "k", "old");
    CreateConfigSection(Text("Taken"));
    Write("Taken", "k", "taken");
    // A return of 0 means refused, and the section that already has the name must keep its pairs.
    EXPECT_EQ(0, RenameConfigSection(Text("Old"), Text("Taken")));
    EXPECT_EQ(0, CopyConfigSection(Text("Old"), Text("Taken")));
    EXPECT_EQ("taken", Value("Taken", "k"));
    EXPECT_EQ(1, RenameConfigSection(Text("Old"), Text("New")));
    EXPECT_EQ(1, CopyConfigSection(Text("New"), Text("Copy")));
    // Exactly three names: the rename left no "Old" behind, and the refused calls added nothing.
    EXPECT_EQ("Copy|New|Taken", SectionNames(&g_ConfigSections));
    EXPECT_EQ("old", Value("Copy", "k"));
}

TEST_F(ConfigStoreTest, ConfigLockIsATaskLock) {
    EXPECT_FALSE(IsConfigLocked());
    LockConfig();
    EXPECT_TRUE(IsConfigLocked());
    UnlockConfig();
    EXPECT_FALSE(IsConfigLocked());
}

class AnonymousSectionTest : public ConfigStoreTest {
protected:
    // The vector lives in the fixture, outside the store; the tests reach it by a generated name.
    SortedVector pairs;
    void SetUp() override {
        ConfigStoreTest::SetUp();
        InitConfigPairVector(&pairs);
    }
    void TearDown() override {
        // Unregister first, so that no name leads to the vector while it is being cleared. This
        // also runs after tests that have already unregistered it or never registered it, so the
        // call must accept both.
        UnregisterAnonymousSection(&pairs);
        ClearConfigPairVector(&pairs);
        ConfigStoreTest::TearDown();
    }
};

TEST_F(AnonymousSectionTest, NameResolvesToTheRegisteredPairVector) {
    std::string name = Take(MakeAnonymousSectionName(&pairs));
    // One mark and eight uppercase hex digits. This is an ASSERT because the loop below indexes up
    // to position 8.
    ASSERT_EQ(9u, name.size());
    EXPECT_EQ('!', name[0]);
    for (size_t i = 1; i < 9; ++i) EXPECT_TRUE(strchr("0123456789ABCDEF", name[i])) << name;
    // Asking again for the same vector must give the same name, not a second registration.
    EXPECT_EQ(name, Take(MakeAnonymousSectionName(&pairs)));
    EXPECT_EQ(&pairs, FindConfigSection(Text(name)));

    // Ordinary reads and writes accept the generated name, and trimming applies as it does in the
    // store.
    Write(name.c_str(), "k", " v ");
    EXPECT_EQ("v", Value(name.c_str(), "k"));
    EXPECT_EQ(nullptr, CreateConfigSection(Text(name)));  // emptied, never a store section
    EXPECT_EQ(0, pairs.Count());
    EXPECT_EQ(0, g_ConfigSections.Count());
}

TEST_F(AnonymousSectionTest, ForgottenOrForgedNamesNameNothing) {
    std::string name = Take(MakeAnonymousSectionName(&pairs));
    UnregisterAnonymousSection(&pairs);
    EXPECT_EQ(nullptr, FindConfigSection(Text(name)));
    // A write through a dead name must do nothing, since the name's former vector might no longer
    // exist.
    Write(name.c_str(), "k", "v");
    EXPECT_EQ(0, pairs.Count());

    // The slot is reused by another vector under a new name.
    SortedVector other;
    InitConfigPairVector(&other);
    std::string otherName = Take(MakeAnonymousSectionName(&other));
    // A fresh name for the newcomer keeps holders of the old name from reaching a vector that is
    // not theirs.
    EXPECT_NE(name, otherName);
    EXPECT_EQ(nullptr, FindConfigSection(Text(name)));
    EXPECT_EQ(&other, FindConfigSection(Text(otherName)));
    // The fixture unregisters only its own vector; this local one must leave the registry before
    // it goes out of scope.
    UnregisterAnonymousSection(&other);

    // The first two have the right form but were not handed out. The others break the form: seven
    // digits, a 'G', no digits at all, and nine digits.
    for (const char* forged : {"!00000000", "!FFFFFFFF", "!0001000", "!0001000G", "!", "!000100000"})
        EXPECT_EQ(nullptr, FindConfigSection(Text(forged))) << forged;
}

TEST_F(AnonymousSectionTest, AnonymousNamesNeverBecomeStoreSections) {
    // The leading mark alone keeps a name out of the store, even when the rest does not look like
    // a generated name.
    CreateConfigSection(Text("!notregistered"));
    Write("!notregistered", "k", "v");
    EXPECT_EQ(0, g_ConfigSections.Count());
}

class TypedValueTest : public ConfigStoreTest {
protected:
    void SetUp() override {
        ConfigStoreTest::SetUp();
        CreateConfigSection(Text("S"));
    }
};

TEST_F(TypedValueTest, IntListsFollowTheNumberGrammar) {
    struct Case {
        const char* value;
        // How many numbers are asked for. "1 2" with a count of 3 fails for want of a third, and
        // "5 6" with a count of 1 fails because something is left over.
        int count;
        int32_t min, max;
        int32_t error;
        int32_t first, second;  // expected values kept (also on failure)
    } cases[] = {
        {"1 2", 3, 0, 100, ErrConfigBadValue, 1, 2},
        {"1 2 3 x", 3, 0, 100, ErrConfigBadValue, 1, 2},
        {"1  -2", 2, -5, 5, 0, 1, -2},
        {"1-2", 2, -5, 5, ErrConfigBadValue, 1, 0},
        {"-2147483648 2147483647", 2, INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MAX},
        {"2147483648", 1, INT32_MIN, INT32_MAX, ErrConfigBadValue, 0, 0},
        {"00000000001", 1, 0, 100, ErrConfigBadValue, 0, 0},  // 11 digits
        {"0000000001 7", 2, 0, 100, 0, 1, 7},                  // 10 digits
        {"- 1", 1, -5, 5, ErrConfigBadValue, 0, 0},
        {"5 101", 2, 0, 100, ErrConfigBadValue, 5, 0},
        {"5 6", 1, 0, 100, ErrConfigBadValue, 5, 0},           // the whole value is used
    };
    for (const Case& c : cases) {
        Write("S", "k", c.value);
        // Refilled with zeros for each case, so a slot the read did not reach shows as 0. In "1-2"
        // the 1 is stored before the missing blank is noticed, giving 1 and 0. Callers must
        // therefore check the error before using the numbers.
        int32_t values[3] = {0, 0, 0};
        SetTaskError(0);
        ReadConfigInts(Text("S"), Text("k"), values, c.count, c.min, c.max);
        EXPECT_EQ(c.error, TakeTaskError(1)) << c.value;
        EXPECT_EQ(c.first, values[0]) << c.value;
        EXPECT_EQ(c.second, values[1]) << c.value;
    }
}

TEST_F(TypedValueTest, FailedReadsGiveNeutralValuesAndTheirCode) {
    Write("S", "n", "12");
    Write("S", "bad", "12x");
    SetTaskError(0);
    EXPECT_EQ(12, ReadConfigInt(Text("S"), Text("n"), 0, 100));
    EXPECT_EQ(0, TakeTaskError(1));
    // The stored 12 lies below the minimum of 13. The result is 0, not the nearest limit, so it
    // can fall outside the range the caller asked for.
    EXPECT_EQ(0, ReadConfigInt(Text("S"), Text("n"), 13, 100));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_EQ(0, ReadConfigInt(Text("S"), Text("bad"), 0, 100));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_EQ(0, ReadConfigInt(Text("S"), Text("none"), 0, 100));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
    // A missing section gives the same code as a missing key.
    EXPECT_EQ(0, ReadConfigInt(Text("Nowhere"), Text("n"), 0, 100));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
    EXPECT_EQ("", Take(ReadConfigString(Text("S"), Text("none"))));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
    // Text that fails as a number is still a good string. The 0 expected next also shows that the
    // code from the previous read does not linger.
    EXPECT_EQ("12x", Take(ReadConfigString(Text("S"), Text("bad"))));
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST_F(TypedValueTest, BooleansAreTheTwoWordsOfTheTextTable) {
    WriteConfigBool(Text("S"), Text("t"), 1);
    WriteConfigBool(Text("S"), Text("f"), 0);
    // The expected words come from the text table, so the test does not depend on their wording.
    EXPECT_EQ(Str(GetText(kTextTrueWord)), Value("S", "t"));
    EXPECT_EQ(Str(GetText(kTextFalseWord)), Value("S", "f"));
    Write("S", "other", "maybe");
    SetTaskError(0);
    EXPECT_EQ(1, ReadConfigBool(Text("S"), Text("t")));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_EQ(0, ReadConfigBool(Text("S"), Text("f")));
    EXPECT_EQ(0, TakeTaskError(1));
    // An unknown word returns 0 just as a stored false does; only the task error tells them apart.
    EXPECT_EQ(0, ReadConfigBool(Text("S"), Text("other")));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_EQ(0, ReadConfigBool(Text("S"), Text("none")));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
}

TEST_F(TypedValueTest, IntsAreWrittenAsPlainDecimal) {
    WriteConfigInt(Text("S"), Text("a"), -42);
    // INT32_MIN has no positive counterpart in 32 bits, so formatting by negating first would
    // overflow.
    WriteConfigInt(Text("S"), Text("b"), INT32_MIN);
    EXPECT_EQ("-42", Value("S", "a"));
    EXPECT_EQ("-2147483648", Value("S", "b"));
}

TEST_F(TypedValueTest, PathsMustBeCompositePathsAndOnlyLocationsMayEndInAColon) {
    Write("S", "file", "C:\\dir\\a.zip");
    Write("S", "root", "C:\\dir\\a.zip:");
    Write("S", "relative", "dir\\a.zip");
    SetTaskError(0);
    EXPECT_EQ("C:\\dir\\a.zip", Take(ReadConfigPath(Text("S"), Text("file"))));
    EXPECT_EQ(0, TakeTaskError(1));
    // The same value is refused as a path and accepted below as a location; the trailing colon
    // makes the difference.
    EXPECT_EQ("", Take(ReadConfigPath(Text("S"), Text("root"))));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_EQ("C:\\dir\\a.zip:", Take(ReadConfigLocation(Text("S"), Text("root"))));
    EXPECT_EQ(0, TakeTaskError(1));
    // Allowing the colon does not loosen the rest: a path without a root is refused here too.
    EXPECT_EQ("", Take(ReadConfigLocation(Text("S"), Text("relative"))));
    EXPECT_EQ(ErrConfigBadValue, TakeTaskError(1));
    EXPECT_EQ("", Take(ReadConfigPath(Text("S"), Text("none"))));
    EXPECT_EQ(ErrConfigMissing, TakeTaskError(1));
}

// Built on the task fixture directly, because these tests use the global settings block and need
// no store.
class NumericSettingsTest : public TaskSystemTest {
protected:
    void TearDown() override {
        ResetNumericSettings();
        // The flags are separate copies, so resetting the block alone would leave them stale for
        // the next test.
        RefreshNumericSettingFlags();
        TaskSystemTest::TearDown();
    }
};

TEST_F(NumericSettingsTest, LimitsOfTheStoredBlock) {
    // Many cases sit on both sides of a limit: in word 0, 25 << 14 passes and 26 << 14 fails, and
    // word 9 accepts 30 but not 31.
    struct Case {
        int word;
        int32_t value;
        bool valid;
    } cases[] = {
        {0, 25 << 14, true},  {0, 26 << 14, false}, {0, -1, false},       {1, 0, false},
        {1, 1, true},         {2, 100000, true},    {3, 100001, false},   {4, 0x7FFFFFF, true},
        {6, 0x8000000, false}, {7, 0x3FFFFFF, true}, {7, 0x4000000, false}, {8, INT32_MAX, true},
        {8, -1, false},       {9, 30, true},        {9, 31, false},
    };
    for (const Case& c : cases) {
        int32_t words[kNumericSettingsCount];
        // Each case starts from the defaults and changes one word, so the verdict depends on that
        // word alone.
        memcpy(words, kNumericSettingsDefaults, sizeof words);
        words[c.word] = c.value;
        EXPECT_EQ(c.valid, AreNumericSettingsValid(words)) << "word " << c.word << " = " << c.value;
    }
}

TEST_F(NumericSettingsTest, DefaultsAreStoredInTheFixedWidths) {
    std::string text = Take(FormatNumericSettings(kNumericSettingsDefaults));
    // The widths are 10, three times 7, five times 10, and 3, which adds up to the 84 checked
    // below.
    EXPECT_EQ("  67668189    256     50      2 134217727 134217727 134217727  67108863         0  4", text);
    EXPECT_EQ(84u, text.size());
}

TEST_F(NumericSettingsTest, FullFieldsStillReadBackAsTenNumbers) {
    // Word 8 has ten digits and fills its ten-character field, leaving no room for a leading
    // blank. Without a separator it would run into the 67108863 before it, and the text would hold
    // nine numbers.
    int32_t words[kNumericSettingsCount] = {2147483647, 100000, 1, 1, 0x7FFFFFF, 0, 0,
                                            0x3FFFFFF,  2147483647, 30};
    RcString text = FormatNumericSettings(words);
    int32_t back[kNumericSettingsCount] = {};
    SetTaskError(0);
    EXPECT_EQ(0, ParseConfigInts(text, back, kNumericSettingsCount, 0, INT32_MAX)) << Str(text);
    EXPECT_EQ(0, memcmp(words, back, sizeof words)) << Str(text);
    // Released last because the failure messages above still print it.
    text.Release();
}

TEST_F(NumericSettingsTest, OlderLayoutsAreCompleted) {
    // Nine numbers: words 4-6 gain bit 26, the margin moves to word 9.
    int32_t nine[kNumericSettingsCount] = {1, 2, 3, 4, 0x10, 0x20, 0x30, 7, 8, 0};
    ASSERT_EQ(1, CompleteOldNumericSettings(nine, 9));
    int32_t nineExpected[kNumericSettingsCount] = {1, 2, 3, 4, 0x4000010, 0x4000020, 0x4000030, 0x3FFFFFF, 8, 7};
    EXPECT_EQ(0, memcmp(nine, nineExpected, sizeof nine));

    // Four numbers with bit 9: every step from the first.
    int32_t four[kNumericSettingsCount] = {0x201, 2, 3, 4, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(1, CompleteOldNumericSettings(four, 4));
    int32_t fourExpected[kNumericSettingsCount] = {1, 2, 3, 4, 0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF, 0x3FFFFFF, 0, 4};
    EXPECT_EQ(0, memcmp(four, fourExpected, sizeof four));

    // Six numbers match no older layout, and the 0 tells the caller that the block was not
    // completed.
    EXPECT_EQ(0, CompleteOldNumericSettings(four, 6));
}

TEST_F(NumericSettingsTest, FlagCopiesFollowWordZero) {
    // 0x8C supplies the three bits, and 0x08000000 is 2 << 26, the button mode. Writing the word
    // changes no flag until the refresh on the next line.
    g_NumericSettings[0] = 0x0800008C;  // bits 2, 3, 7; button mode 2
    RefreshNumericSettingFlags();
    EXPECT_EQ(0, UseRecycleBinDefault);
    EXPECT_EQ(1, QuickStartOperations);
    EXPECT_EQ(1, MinimizeProgressWindows);
    EXPECT_EQ(1, DeleteIncompleteCopies);
    // The mode turns on one of these three flags; mode 2 selects the middle one.
    EXPECT_EQ(0, TaskbarButtonsForMinimized);
    EXPECT_EQ(1, TaskbarButtonsForAll);
    EXPECT_EQ(0, TaskbarButtonsWithMinimizeBox);
    ResetNumericSettings();
    RefreshNumericSettingFlags();
    EXPECT_EQ(1, UseRecycleBinDefault);
    // The default word 0, 67668189, contains 1 << 26, so the mode is 1 and the choice moves to
    // this flag.
    EXPECT_EQ(1, TaskbarButtonsForMinimized);
}

}  // namespace
