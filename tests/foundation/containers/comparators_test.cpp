/*
 * Checks the comparators' results from small tables, one by one and then as the order of a
 * SortedVector. The results must be exactly -1, 0 or 1, as they are compared for equality. An
 * order comparator takes two elements and a mode; its key form takes an element and a bare key,
 * and both have to agree or Search would miss elements that Insert placed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/text/char_tables.h"
#include "foundation/containers/comparators.h"
#include "foundation/text/file_name_string.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"

namespace {

class ComparatorsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildCharTables();
    }
};

// mode is a value, not a set of bits. 0 compares unsigned bytes, 1 reverses that, 8 ignores case
// and lets bytes break ties, and the remaining modes in the table compare from the second
// character on. Mode 5 shows it: "" against "ab" compares "" with "b" and gives -1, not reversed
// although bit 0 is set.
struct StringCase {
    const char* a;
    const char* b;
    uint32_t mode;
    int expected;
};

TEST_F(ComparatorsTest, CompareStringsFollowsMode) {
    const StringCase cases[] = {
        {"abc", "abd", 0, -1},
        {"abc", "abc", 0, 0},
        {"ab", "abc", 0, -1},
        {"b", "a", 0, 1},
        {"B", "a", 0, -1},    // bytes: upper case first
        {"\xe4", "z", 0, 1},  // unsigned bytes
        {"abc", "abd", 1, 1},
        {"ab", "abc", 1, 1},
        {"abc", "abc", 1, 0},
        {"B", "a", 8, 1},  // no case: a before B
        {"abc", "ABC", 8, 1},  // tie-break by bytes
        {"ABC", "abc", 8, -1},
        {"abc", "ABD", 8, -1},
        {"ab", "AB", 8, 1},
        {"a", "AB", 8, -1},
        {"xb", "ya", 4, 1},  // other modes skip the first character
        {"za", "ab", 2, -1},
        {"q", "r", 3, 0},
        {"", "", 5, 0},  // empty texts stay inside their NUL
        {"", "a", 5, 0},
        {"", "ab", 5, -1},
    };
    for (const StringCase& c : cases) {
        RcString a, b;
        a.InitCStr(c.a);
        b.InitCStr(c.b);
        EXPECT_EQ(c.expected, CompareStrings(&a, &b, c.mode)) << c.a << " / " << c.b << " mode " << c.mode;
        // The 1 passed to CompareStringsIgnoringMode would reverse the order in CompareStrings;
        // here the mode 0 result must come back.
        if (c.mode == 0) {
            EXPECT_EQ(c.expected, CompareStringsIgnoringMode(&a, &b, 1));
            EXPECT_EQ(c.expected, CompareStringKey(&a, &b));
        }
        a.Release();
        b.Release();
    }
}

TEST_F(ComparatorsTest, FileNamesFollowTheirCaseRule) {
    // Letters are compared without case first, so "a" precedes "B" even between case-sensitive
    // names. Only when that ends equal and both names are kCaseSensitive do bytes decide: "abc"
    // against "ABC" is 0x61 against 0x41, giving 1. With one insensitive name it stays 0.
    struct Case {
        const char* a;
        int32_t modeA;
        const char* b;
        int32_t modeB;
        int expected;
    } cases[] = {
        {"readme.txt", kCaseInsensitive, "README.TXT", kCaseInsensitive, 0},
        {"abc", kCaseSensitive, "ABC", kCaseSensitive, 1},
        {"ABC", kCaseSensitive, "abc", kCaseSensitive, -1},
        {"abc", kCaseSensitive, "ABC", kCaseInsensitive, 0},  // tie-break needs both
        {"a", kCaseSensitive, "B", kCaseSensitive, -1},
        {"ab", kCaseInsensitive, "abc", kCaseInsensitive, -1},
    };
    for (const Case& c : cases) {
        FileNameString a, b;
        a.InitCStr(c.a, c.modeA);
        b.InitCStr(c.b, c.modeB);
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.expected, CompareFileNames(&a, &b, 0));
        EXPECT_EQ(-c.expected, CompareFileNames(&a, &b, 1));
        // Mode 1 reverses CompareFileNames but leaves this comparator's order alone.
        EXPECT_EQ(c.expected, CompareFileNameStrings(&a, &b, 1));
        EXPECT_EQ(c.expected, CompareFileNameKey(&a, &b));
        a.Release();
        b.Release();
    }
}

TEST_F(ComparatorsTest, NumberedTextsOrderByNumberThenNameMissingFirst) {
    RcString alpha, beta;
    alpha.InitCStr("alpha");
    beta.InitCStr("beta");
    // Listed in the expected order, so comparing indexes gives the expected result: -3 precedes 2
    // despite its later name, and among the three with 2 the missing name comes before "alpha" and
    // "beta".
    ActivityRecord records[5];
    records[0].Init(-3, &beta);
    records[1].Init(2, nullptr);
    records[2].Init(2, &alpha);
    records[3].Init(2, &beta);
    records[4].Init(7, nullptr);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(expected, CompareNumberedTexts(&records[i], &records[j], 0)) << i << "," << j;
        }
    }
    // A separate record shows that equality rests on number and name, not on being the same
    // object.
    ActivityRecord unnamed;
    unnamed.Init(2, nullptr);
    EXPECT_EQ(0, CompareNumberedTexts(&unnamed, &records[1], 0));
    for (ActivityRecord& record : records) record.Clear();
    unnamed.Clear();
    alpha.Release();
    beta.Release();
}

// Record shapes like those of the comparators' users; the comparators read
// the named members.
struct SampleRecord {
    void* owner;  // a pointer first: member offsets differ by build
    int32_t number;
    uint32_t context;
    RcString path;
    int32_t id;
};

TEST_F(ComparatorsTest, MemberComparatorsReadTheNamedMember) {
    // context 0x80000000 is the larger one only when read as unsigned; a signed reading would make
    // it negative and put high first.
    SampleRecord low{nullptr, -5, 0x80000000u, {}, -2};
    SampleRecord high{nullptr, 3, 1u, {}, 40};
    low.path.InitCStr("a\\b");
    high.path.InitCStr("a\\c");
    // Signed numbers: -5 before 3 (an unsigned reading would swap them).
    EXPECT_EQ(-1, (CompareFirstInts<SampleRecord, &SampleRecord::number>(&low, &high, 1)));
    EXPECT_EQ(1, (CompareFirstInts<SampleRecord, &SampleRecord::number>(&high, &low, 0)));
    EXPECT_EQ(0, (CompareFirstInts<SampleRecord, &SampleRecord::number>(&low, &low, 0)));
    int32_t key = 3;
    EXPECT_EQ(0, (CompareFirstIntKey<SampleRecord, &SampleRecord::number>(&high, &key)));
    EXPECT_EQ(-1, (CompareFirstIntKey<SampleRecord, &SampleRecord::number>(&low, &key)));
    // Unsigned, the larger first.
    EXPECT_EQ(-1, (CompareSecondWordDescending<SampleRecord, &SampleRecord::context>(&low, &high, 0)));
    EXPECT_EQ(1, (CompareSecondWordDescending<SampleRecord, &SampleRecord::context>(&high, &low, 0)));
    EXPECT_EQ(-1, (CompareSecondStrings<SampleRecord, &SampleRecord::path>(&low, &high, 0)));
    RcString pathKey;
    pathKey.InitCStr("a\\c");
    EXPECT_EQ(0, (CompareSecondStringKey<SampleRecord, &SampleRecord::path>(&high, &pathKey)));
    EXPECT_EQ(-1, (CompareSecondStringKey<SampleRecord, &SampleRecord::path>(&low, &pathKey)));
    EXPECT_EQ(-1, (CompareIconIds<SampleRecord, &SampleRecord::id>(&low, &high, 0)));
    int32_t idKey = -2;
    EXPECT_EQ(0, (CompareIdWordKey<SampleRecord, &SampleRecord::id>(&low, &idKey)));
    EXPECT_EQ(1, (CompareIdWordKey<SampleRecord, &SampleRecord::id>(&high, &idKey)));
    pathKey.Release();
    low.path.Release();
    high.path.Release();
}

// Each order comparator and its key form agree inside a vector.
TEST_F(ComparatorsTest, KeyComparatorsFindWhatOrderComparatorsSorted) {
    // Sized once and never grown, because byId holds pointers into it.
    std::vector<SampleRecord> records(30);
    SortedVector byId;
    byId.Init(kVectorNotOwning, CompareIconIds<SampleRecord, &SampleRecord::id>);
    for (int32_t i = 0; i < 30; ++i) {
        // 61 is prime, so the 30 ids are distinct and lie within -30 to 30: i = 0, 1, 2 give -30,
        // 7, -17. That makes each search result unique and 31 a missing key.
        records[i] = SampleRecord{nullptr, 0, 0, {}, (i * 37) % 61 - 30};
        byId.Insert(&records[i]);
    }
    for (int32_t i = 0; i < 30; ++i) {
        int32_t id = records[i].id;
        EXPECT_EQ(&records[i], byId.Search(CompareIdWordKey<SampleRecord, &SampleRecord::id>, &id));
    }
    int32_t missing = 31;
    EXPECT_EQ(nullptr, byId.Search(CompareIdWordKey<SampleRecord, &SampleRecord::id>, &missing));
    byId.FreeArray();

    const char* texts[] = {"delta", "Alpha", "charlie", "bravo", "echo"};
    std::vector<RcString> strings(5);
    SortedVector byText;
    byText.Init(kVectorNotOwning, CompareStringsIgnoringMode);
    for (int i = 0; i < 5; ++i) {
        strings[i].InitCStr(texts[i]);
        byText.Insert(&strings[i]);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(&strings[i], byText.Search(CompareStringKey, &strings[i]));
    // Frees only the vector's array; the strings belong to the std::vector and are released
    // afterwards.
    byText.FreeArray();
    for (RcString& s : strings) s.Release();
}

}  // namespace
