/*
 * Exercises the reference-counted RcString, the FileNameString with its case mode, and the free
 * functions that build, trim and compare texts. The tests wrap their strings in Str or Name, whose
 * destructors release the reference, and then call the string's methods directly on the wrapped
 * member. Many checks compare block pointers and reference counts as well as text, because sharing
 * a block until a change is part of the behaviour under test. Memory and the text table are set up
 * once for the suite, and the task error is cleared before each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/char_tables.h"
#include "foundation/text/file_name_string.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"

namespace {

class RcStringTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void SetUp() override { SetTaskError(kErrNone); }
};

// Owns a string for the length of a test.
struct Str {
    // Left public so that tests can call RcString methods on it and look at its block and length.
    RcString s;
    explicit Str(const char* text) { s.InitCStr(text); }
    // Takes over the caller's reference instead of adding one, so a string handed in here must not
    // be released by the caller as well.
    explicit Str(RcString taken) : s(taken) {}
    Str(const char* text, int32_t count) { s.InitBuffer(text, count); }
    ~Str() { s.Release(); }
    // Builds from the stored length, not from the terminating zero, so a wrong length shows up as
    // a wrong text. The terminator is checked separately where it matters.
    std::string Text() const { return std::string(s.text, size_t(s.length)); }
};

// Owns a file name in the same way. The mode matters at construction: a name made with
// kCaseInsensitive is stored in upper case, so "abc" becomes "ABC".
struct Name {
    FileNameString n;
    Name(const char* text, int32_t mode) { n.InitCStr(text, mode); }
    explicit Name(FileNameString taken) : n(taken) {}
    ~Name() { n.Release(); }
};

TEST_F(RcStringTest, InitNumberRightAlignsOrFillsWithHashes) {
    struct Case {
        int32_t value;
        int32_t width;
        const char* expected;
    } cases[] = {
        {-42, 5, "  -42"},       {12345, 4, "####"},         {0, 3, "  0"},
        {-5, 1, "#"},            {INT_MIN, 11, "-2147483648"}, {INT_MIN, 10, "##########"},
        {INT_MAX, 10, "2147483647"}, {7, 1, "7"},            {-1, 2, "-1"},
    };
    // The width is exact: shorter numbers get leading blanks, and a number that does not fit gives
    // only hashes, never cut digits. INT_MIN needs 11 characters with its sign, so width 11 shows
    // it and width 10 gives ten hashes.
    for (const Case& c : cases) {
        RcString s;
        s.InitNumber(c.value, c.width);
        Str owned(s);
        EXPECT_EQ(owned.Text(), c.expected) << c.value << " in " << c.width;
        // s still points at the block that owned now holds, so it may be read until owned goes out
        // of scope.
        EXPECT_EQ(s.text[s.length], 0);
    }
}

// Sizes and counts of 64 bits in descriptions, the most negative value
// included (its magnitude has no signed form).
TEST_F(RcStringTest, DecimalTextWritesEverySixtyFourBitValue) {
    // 4294967296 is 2 to the power of 32; a conversion that went through 32 bits would write "0"
    // for it.
    const struct {
        int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {4294967296LL, "4294967296"},
        {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        Str alone(DecimalText(c.value));
        EXPECT_EQ(alone.Text(), c.expected);
        EXPECT_EQ(alone.s.text[alone.s.length], 0) << c.expected;
        Str appended("n=");
        AppendDecimal(appended.s, c.value);
        EXPECT_EQ(appended.Text(), std::string("n=") + c.expected);
    }
}

TEST_F(RcStringTest, ToIntInRangeAcceptsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"  1aH ", 26},   {"$FF", 255},   {"0XFF", 255},        {"0xff", 255},
        {"ffh", 255},     {"-12", -12},   {"0", 0},             {"-0", 0},
        {"2147483647", INT_MAX},          {"-2147483648", INT_MIN},
        {"$FFFFFFFF", -1}, {"0012", 12},  {"$7FFFFFFF", INT_MAX},
    };
    // Blanks around the number are ignored, and "$", "0x" or a closing "h" in either case marks
    // hexadecimal: "  1aH " is 1 * 16 + 10 = 26. Eight hex digits fill all 32 bits, so "$FFFFFFFF"
    // reads as -1.
    for (const Case& c : cases) {
        Str s(c.text);
        SetTaskError(kErrNone);
        EXPECT_EQ(s.s.ToIntInRange(INT_MIN, INT_MAX), c.expected) << c.text;
        // The return value alone cannot tell success from failure, since -1 is both a valid result
        // and the failure value. Only the task error separates them.
        EXPECT_EQ(TakeTaskError(1), kErrNone) << c.text;
    }
}

TEST_F(RcStringTest, ToIntInRangeRejectsMalformedAndOutOfRangeWithBadNumber) {
    struct Case {
        const char* text;
        int32_t min;
        int32_t max;
    } cases[] = {
        {"H", INT_MIN, INT_MAX},
        {"-", INT_MIN, INT_MAX},
        {"12-", INT_MIN, INT_MAX},
        {"$123456789", INT_MIN, INT_MAX},
        {"4294967296", INT_MIN, INT_MAX},
        {"-5000000000", INT_MIN, INT_MAX},
        {"2147483648", INT_MIN, INT_MAX},
        {"-2147483649", INT_MIN, INT_MAX},
        {"12345678901", INT_MIN, INT_MAX},
        {"", INT_MIN, INT_MAX},
        {"   ", INT_MIN, INT_MAX},
        {"1 2", INT_MIN, INT_MAX},
        {"0X", INT_MIN, INT_MAX},
        {"$", INT_MIN, INT_MAX},
        {"$G1", INT_MIN, INT_MAX},
        {"--1", INT_MIN, INT_MAX},
        {"+1", INT_MIN, INT_MAX},
        {"1.5", INT_MIN, INT_MAX},
        {"12", 13, 20},
        {"21", 13, 20},
        {"-1", 0, 10},
        {"$FFFFFFFF", 0, INT_MAX},  // -1 as a signed value
    };
    // A bad number gives -1 and ErrBadNumber whether the text is malformed, too large for 32 bits
    // or just outside min and max. "4294967296" would wrap to 0 if overflow went unnoticed, and
    // "$FFFFFFFF" fails here only because min is 0.
    for (const Case& c : cases) {
        Str s(c.text);
        SetTaskError(kErrNone);
        EXPECT_EQ(s.s.ToIntInRange(c.min, c.max), -1) << c.text;
        EXPECT_EQ(TakeTaskError(1), ErrBadNumber) << c.text;
    }
}

TEST_F(RcStringTest, ToIntReadsLeadingNumberAndIgnoresTheRest) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"  -17abc", -17}, {"abc", 0},       {"12345678901", 0}, {"", 0},
        {"-", 0},          {"42", 42},       {"0042x", 42},      {" - 5", 0},
        // Ten digits beyond 32 bits give the nearest limit, not a wrapped value.
        {"9999999999", INT_MAX}, {"-9999999999", INT_MIN}, {"-2147483648", INT_MIN},
    };
    // Unlike ToIntInRange, this accepts trailing text and gives 0 when no number can be read. The
    // sign must stand directly before the digits, so " - 5" is 0. Eleven digits also give 0, while
    // ten digits are held at the nearest limit.
    for (const Case& c : cases) {
        Str s(c.text);
        EXPECT_EQ(s.s.ToInt(), c.expected) << c.text;
    }
}

TEST_F(RcStringTest, RemoveAmpersandsDropsSinglesAndHalvesDoubles) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"A&&B&C", "A&BC"}, {"&", ""}, {"&&&", "&"}, {"&&", "&"},
        {"abc", "abc"},     {"a&", "a"}, {"&&&&", "&&"},
    };
    // Pairs are taken from the left: in "&&&" the first two become one "&" and the third is
    // dropped as a single.
    for (const Case& c : cases) {
        Str s(c.text);
        s.s.RemoveAmpersands();
        EXPECT_EQ(s.Text(), c.expected) << c.text;
        EXPECT_EQ(s.s.text[s.s.length], 0);
    }
}

TEST_F(RcStringTest, AccelMarkToAmpersandLeavesTextTableEntryIntact) {
    Str copy(RcString{});
    // The copy starts out sharing the table's block, so the conversion has to move to a private
    // block before writing, or later readers of text 1 would see "&" too.
    copy.s.InitCopy(GetText(1));
    EXPECT_EQ(copy.s.AccelMarkToAmpersand(), 3);
    EXPECT_EQ(copy.Text(), "&OK");
    EXPECT_STREQ(GetText(1).CStr(), "\bOK");
}

TEST_F(RcStringTest, FindByBytes) {
    Str s("abcabc");
    Str five("abcde");
    Str empty("");
    Str bc("bc");
    // An empty pattern matches at the start position itself, up to and including the end of the
    // text: 5 is found in "abcde", 6 is not.
    EXPECT_EQ(five.s.Find(3, empty.s), 3);
    EXPECT_EQ(five.s.Find(5, ""), 5);
    EXPECT_EQ(five.s.Find(6, ""), -1);
    EXPECT_EQ(s.s.Find(0, bc.s), 1);
    // The result counts from the beginning of the text, not from the start position.
    EXPECT_EQ(s.s.Find(2, bc.s), 4);
    EXPECT_EQ(s.s.Find(5, bc.s), -1);
    EXPECT_EQ(s.s.Find(0, "abcabcd"), -1);
    EXPECT_EQ(s.s.Find(0, "cab"), 2);
    EXPECT_EQ(s.s.Find(3, 'a'), 3);
    EXPECT_EQ(s.s.Find(4, 'a'), -1);
    EXPECT_EQ(empty.s.Find(0, ""), 0);
}

TEST_F(RcStringTest, ChangingACopyLeavesTheOriginal) {
    Str original("abc");
    Str copy(RcString{});
    copy.s.InitCopy(original.s);
    EXPECT_EQ(original.s.RefCount(), 2);
    copy.s.ToUpper();
    // The change gives copy its own block and drops its reference to the shared one, so both
    // counts end at 1.
    EXPECT_EQ(original.Text(), "abc");
    EXPECT_EQ(copy.Text(), "ABC");
    EXPECT_EQ(original.s.RefCount(), 1);
    EXPECT_EQ(copy.s.RefCount(), 1);
}

TEST_F(RcStringTest, ChangingAPrivateStringWorksInPlace) {
    Str s("abc");
    // With a count of 1 nobody else can see the block, so a change of case may write into it. The
    // unchanged pointer proves that no new block was made.
    char* block = s.s.text;
    s.s.ToUpper();
    EXPECT_EQ(s.s.text, block);
    EXPECT_EQ(s.Text(), "ABC");
    s.s.ToLower();
    EXPECT_EQ(s.s.text, block);
    EXPECT_EQ(s.Text(), "abc");
}

TEST_F(RcStringTest, CodePageConversionCopiesOnlyWhenACharacterChanges) {
    Str plain(RcString{});
    plain.s.InitCopy(GetText(7));  // "*": the same in both code pages
    plain.s.AnsiToOem();
    // Still the table's own block: a conversion that changes nothing must not cost a copy.
    EXPECT_EQ(plain.s.text, GetText(7).text);

    Str umlaut("\xE4");  // a-umlaut in ANSI 1252, 0x84 in OEM 437
    Str copy(RcString{});
    copy.s.InitCopy(umlaut.s);
    copy.s.AnsiToOem();
    EXPECT_EQ(copy.Text(), "\x84");
    EXPECT_EQ(umlaut.Text(), "\xE4");
    copy.s.OemToAnsi();
    EXPECT_EQ(copy.Text(), "\xE4");
}

// The count is 32 bits and static blocks are not counted: 70,000 copies (a
// listing of that many entries sharing one text) neither wrap a count nor
// free static data.
TEST_F(RcStringTest, SeventyThousandCopiesLeaveSharedBlocksIntact) {
    constexpr int kCopies = 70000;
    const RcString& entry = GetText(3);
    // Three groups of kCopies each: copies of a table entry, empty strings, and copies of a
    // dynamic string. The first two use static blocks, the last a counted one.
    std::vector<RcString> copies(kCopies * 3);
    Str dynamic("shared");
    for (int i = 0; i < kCopies; ++i) {
        copies[i].InitCopy(entry);
        copies[kCopies + i].InitBlanks(0);
        copies[2 * kCopies + i].InitCopy(dynamic.s);
    }
    // The extra one is the reference that dynamic itself holds.
    EXPECT_EQ(dynamic.s.RefCount(), kCopies + 1);
    EXPECT_TRUE(entry.IsStaticBlock());
    EXPECT_TRUE(copies[kCopies].IsStaticBlock());

    // A copy made unique gets a private block; the shared ones stay.
    copies[0].MakeUnique();
    EXPECT_NE(copies[0].text, entry.text);
    EXPECT_EQ(copies[0].RefCount(), 1);
    EXPECT_STREQ(copies[0].text, "\bYes");
    copies[2 * kCopies].MakeUnique();
    EXPECT_NE(copies[2 * kCopies].text, dynamic.s.text);
    EXPECT_EQ(dynamic.s.RefCount(), kCopies);

    // Releases the two strings made unique above along with the shared ones. Afterwards the static
    // texts must be unharmed and dynamic must hold the last reference to its block.
    for (RcString& s : copies) s.Release();
    EXPECT_STREQ(GetText(3).CStr(), "\bYes");
    EXPECT_EQ(GetText(3).length, 4);
    EXPECT_EQ(SharedEmptyText().length, 0);
    EXPECT_EQ(SharedEmptyText().text[0], 0);
    EXPECT_EQ(dynamic.s.RefCount(), 1);
    EXPECT_EQ(dynamic.Text(), "shared");

    // Static blocks are always copied before a change.
    Str fromTable(RcString{});
    fromTable.s.InitCopy(GetText(3));
    fromTable.s.MakeUnique();
    EXPECT_NE(fromTable.s.text, GetText(3).text);
    // Writing through text directly is allowed only after MakeUnique; otherwise this would change
    // the table entry.
    fromTable.s.text[1] = 'y';
    EXPECT_STREQ(GetText(3).CStr(), "\bYes");
}

TEST_F(RcStringTest, EmptyStringsShareOneBlock) {
    // An empty text, a null pointer and a negative blank count all lead to the same shared block,
    // which is why pointers are compared here.
    Str a(""), b(nullptr), c(RcString{});
    c.s.InitBlanks(-3);
    EXPECT_EQ(a.s.text, SharedEmptyText().text);
    EXPECT_EQ(b.s.text, SharedEmptyText().text);
    EXPECT_EQ(c.s.text, SharedEmptyText().text);
    a.s.MakeUnique();  // nothing to change in place
    EXPECT_EQ(a.s.text, SharedEmptyText().text);
}

// Mid clamps start and count to the text; MidPadded gives exactly count
// characters, blanks where the text ends.
TEST_F(RcStringTest, MidClampsAndMidPaddedPadsWithBlanks) {
    Str s("abcdef");
    struct Case {
        bool padded;
        int32_t start;
        int32_t count;
        const char* expected;
    } cases[] = {
        {false, 0, 6, "abcdef"}, {false, 2, 2, "cd"}, {false, 4, 100, "ef"}, {false, 6, 1, ""},
        {false, 9, 1, ""},       {false, 2, -1, ""},  {false, -2, 2, "ab"},
        {true, 4, 4, "ef  "},    {true, 0, 2, "ab"},  {true, 8, 2, "  "},    {true, 0, -3, ""},
        {true, 6, 1, " "},
    };
    // A negative start moves to 0 without shortening the count, so Mid(-2, 2) gives "ab".
    // MidPadded(4, 4) takes "ef" and adds two blanks, and a start past the end gives blanks only.
    for (const Case& c : cases) {
        Str part(c.padded ? s.s.MidPadded(c.start, c.count) : s.s.Mid(c.start, c.count));
        EXPECT_EQ(part.Text(), c.expected) << c.padded << " " << c.start << "," << c.count;
    }
}

TEST_F(RcStringTest, GetLineAndCountLines) {
    Str s("one\n\nthree");
    EXPECT_EQ(s.s.CountLines(), 3);
    // A line number past the end gives the same empty text as a line that is really empty. Only
    // CountLines tells them apart; it is one more than the number of line breaks, so "a\n" has two
    // lines.
    const char* lines[] = {"one", "", "three", "", ""};
    for (int n = 0; n < 5; ++n) {
        Str line(s.s.GetLine(n));
        EXPECT_EQ(line.Text(), lines[n]) << n;
    }
    Str none(s.s.GetLine(-1));
    EXPECT_EQ(none.Text(), "");
    Str empty("");
    EXPECT_EQ(empty.s.CountLines(), 1);
    Str trailing("a\n");
    EXPECT_EQ(trailing.s.CountLines(), 2);
}

TEST_F(RcStringTest, MaxLineWidthIsTheWidestLine) {
    Str shortLine("ab"), longLine("abcdWWW");
    Str text("ab\nabcdWWW\n");
    int32_t widest = TextWidth(longLine.s);
    // Makes sure that the two lines differ in width, as the check below would otherwise pass
    // whichever line was measured.
    ASSERT_GT(widest, TextWidth(shortLine.s));
    EXPECT_EQ(text.s.MaxLineWidth(), widest);
    Str single("abcdWWW");
    EXPECT_EQ(single.s.MaxLineWidth(), widest);
}

TEST_F(RcStringTest, CompareOrdersUnsignedBytesShorterFirst) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"b", "abc", 1},
        {"\xE4", "z", 1},  {"", "", 0},      {"abc", "abc", 0},
    };
    // The first differing byte decides before length does, so "b" comes after "abc". Bytes count
    // as unsigned: 0xE4 is above "z", where a signed comparison would put it below.
    for (const Case& c : cases) {
        Str a(c.a), b(c.b);
        EXPECT_EQ(a.s.Compare(b.s), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(a.s.Equals(b.s), c.expected == 0);
        EXPECT_EQ(a.s.EqualsCStr(c.b), c.expected == 0);
    }
}

TEST_F(RcStringTest, CompareNamesNoCaseBreaksTiesByBytesOnlyWhenAsked) {
    struct Case {
        const char* a;
        const char* b;
        bool tieBreak;
        int expected;
    } cases[] = {
        {"abc", "ABC", false, 0}, {"abc", "ABC", true, 1}, {"ABC", "abc", true, -1},
        {"ab", "ABC", false, -1}, {"ABD", "abc", false, 1}, {"\xE4", "\xC4", false, 0},
        {"", "", true, 0},        {"a.b", "A.B", false, 0},
    };
    // With the tie break, names equal apart from case are ordered by their bytes: "abc" follows
    // "ABC" because 97 is greater than 65. Without it they compare as 0.
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNamesNoCase(c.a, c.b, c.tieBreak), c.expected) << c.a << " " << c.b;
    }
}

TEST_F(RcStringTest, AssignKeepsSelfAndCopiesFromOwnText) {
    Str s("abcdef");
    // The string holds the only reference to its block, so releasing the old text before taking
    // the new one would destroy the source.
    s.s.Assign(s.s);
    EXPECT_EQ(s.Text(), "abcdef");
    EXPECT_EQ(s.s.RefCount(), 1);
    // The source lies inside the block being replaced, so its text must be copied before that
    // block is released.
    s.s.AssignCStr(s.s.text + 2);
    EXPECT_EQ(s.Text(), "cdef");
}

TEST_F(RcStringTest, ConcatenationAndTrimming) {
    Str a("ab"), b("cd");
    Str ab(ConcatStr(a.s, b.s));
    Str xcd(ConcatCStrStr("x", b.s));
    Str aby(ConcatStrCStr(a.s, "y"));
    EXPECT_EQ(ab.Text(), "abcd");
    EXPECT_EQ(xcd.Text(), "xcd");
    EXPECT_EQ(aby.Text(), "aby");

    Str both("  a b  ");
    TrimBlanks(both.s);
    EXPECT_EQ(both.Text(), "a b");
    Str trailing("  a b  ");
    TrimTrailingBlanks(trailing.s);
    EXPECT_EQ(trailing.Text(), "  a b");
    Str blanks("   ");
    TrimBlanks(blanks.s);
    EXPECT_EQ(blanks.s.text, SharedEmptyText().text);

    // Only the first 7 characters are taken, "line" and three blanks, and the blanks are then
    // trimmed. The result is a heap object and goes back through DeleteString.
    RcString* line = NewTrimmedString("line   x", 7);
    EXPECT_STREQ(line->CStr(), "line");
    DeleteString(line);
    // CopyTo is given no buffer size, so the caller must leave room for the text and its
    // terminating zero, here 5 bytes.
    char buffer[8];
    ab.s.CopyTo(buffer);
    EXPECT_STREQ(buffer, "abcd");
}

TEST_F(RcStringTest, FileNameJoinTakesCaseModeOfFirstDecidedPart) {
    struct Case {
        const char* a;
        int32_t modeA;
        const char* b;
        int32_t modeB;
        const char* expected;
        int32_t mode;
    } cases[] = {
        {"C:\\", kCaseInsensitive, "dir", kCaseSensitive, "C:\\DIR", kCaseInsensitive},
        {"c:\\", kCaseUndecided, "Dir", kCaseSensitive, "c:\\Dir", kCaseSensitive},
        {"x\\", kCaseUndecided, "ab", kCaseInsensitive, "X\\AB", kCaseInsensitive},
        {"Dir\\", kCaseSensitive, "ab", kCaseInsensitive, "Dir\\AB", kCaseSensitive},
        {"a", kCaseUndecided, "b", kCaseUndecided, "ab", kCaseUndecided},
    };
    // If the first part is undecided, the second sets the mode, and an insensitive one turns the
    // whole name to upper case: "x\\" and "ab" give "X\\AB". In the fourth row "AB" was already in
    // upper case when b was made, and the joined name stays case-sensitive.
    for (const Case& c : cases) {
        Name a(c.a, c.modeA), b(c.b, c.modeB);
        Name joined(FileNameString::Join(a.n, b.n));
        EXPECT_STREQ(joined.n.CStr(), c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(joined.n.caseMode, c.mode) << c.a << " + " << c.b;
    }
    Name root("C:\\", kCaseInsensitive);
    // A plain C string carries no mode, so it takes on the root's and is turned to upper case.
    Name sub(FileNameString::Join(root.n, "sub"));
    EXPECT_STREQ(sub.n.CStr(), "C:\\SUB");
}

TEST_F(RcStringTest, FileNameCompareIsExactOnlyBetweenCaseSensitiveNames) {
    Name lowerSensitive("abc", kCaseSensitive), upperSensitive("ABC", kCaseSensitive);
    Name undecided("abc", kCaseUndecided), insensitive("abc", kCaseInsensitive);
    EXPECT_STREQ(insensitive.n.CStr(), "ABC");
    EXPECT_EQ(FileNameString::Compare(lowerSensitive.n, upperSensitive.n), 1);
    EXPECT_FALSE(FileNameString::Equals(lowerSensitive.n, upperSensitive.n));
    EXPECT_EQ(FileNameString::Compare(upperSensitive.n, undecided.n), 0);
    // Equality does not carry over between mixed modes: the insensitive "ABC" equals both
    // case-sensitive names, yet those two differ from each other.
    EXPECT_TRUE(FileNameString::Equals(lowerSensitive.n, insensitive.n));
}

TEST_F(RcStringTest, FileNameSubstringKeepsCaseMode) {
    Name path("c:\\dir\\file", kCaseSensitive);
    Name part(GetFileNameSubstring(path.n, 3, 3));
    EXPECT_STREQ(part.n.CStr(), "dir");
    EXPECT_EQ(part.n.caseMode, kCaseSensitive);
    Name upper("C:\\DIR", kCaseInsensitive);
    // A count beyond the end is cut to what is left, here 3 of the 10 characters asked for.
    Name tail(GetFileNameSubstring(upper.n, 3, 10));
    EXPECT_STREQ(tail.n.CStr(), "DIR");
    EXPECT_EQ(tail.n.caseMode, kCaseInsensitive);
}

}  // namespace
