/*
 * Checks integer and random arithmetic, accelerator marks, size texts, the measuring and fitting
 * of text, and the conversion between line lists and text blocks. The helpers at the top turn
 * strings and lists into standard types and release them, so that the tables can state plain
 * expected values. Expected wordings and most widths come from GetText and TextWidth at run time,
 * because they depend on the text table and the font. The tick source, text context, measuring
 * font and pending task error are shared by the whole program, so the fixture resets them around
 * each test.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/char_tables.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/memory/memory_layout.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/text/size_text.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/ticks.h"
#include "foundation/system/utilities.h"

namespace {

// Helpers

std::string Str(const RcString& s) { return std::string(s.text, static_cast<size_t>(s.length)); }

// Takes over a string returned by value.
std::string Take(RcString s) {
    // The bytes are copied before the release, which may give up the last reference to them.
    std::string result = Str(s);
    s.Release();
    return result;
}

// The string from GetText is only read here and not released, unlike one handed to Take.
std::string Text(int id) { return Str(GetText(id)); }

// The ellipses and marks must have wording for the fitting rules to show.
#define REQUIRE_TEXTS(...)                                                         \
    for (int id : {__VA_ARGS__}) {                                                 \
        ASSERT_FALSE(Text(id).empty()) << "text " << id << " has no wording";     \
    }

// The length is passed explicitly, so the string need not end at a NUL. The caller releases the
// result.
RcString Rc(const std::string& s) {
    RcString result;
    result.InitBuffer(s.data(), static_cast<int32_t>(s.size()));
    return result;
}

int32_t Width(const std::string& s, HDC dc = nullptr) {
    RcString text = Rc(s);
    int32_t width = TextWidth(text, dc);
    text.Release();
    return width;
}

// Stores a separate copy of each line at the end of the list, so the order is kept and the
// temporary string can go. The caller frees the list with DeleteStringList.
CountedList* ListOf(const std::vector<std::string>& lines) {
    CountedList* list = NewCountedList();
    for (const std::string& line : lines) {
        RcString text = Rc(line);
        list->InsertAt(NewStringCopy(text), list->Count());
        text.Release();
    }
    return list;
}

// Copies the lines and leaves the list with the caller, so a test can look at the same list again
// after changing it.
std::vector<std::string> LinesOf(const CountedList* list) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list->Count(); ++i) lines.push_back(Str(*static_cast<const RcString*>(list->GetAt(i))));
    return lines;
}

// Frees the list it gets from LinesFromText. A null result becomes the marker "<null>", so it
// differs from an empty list in a comparison.
std::vector<std::string> Layout(const std::string& text, int32_t start, int32_t maxColumn, int32_t tab) {
    CountedList* list = LinesFromText(text.data(), text.size(), start, maxColumn, tab);
    if (!list) return {"<null>"};
    std::vector<std::string> lines = LinesOf(list);
    DeleteStringList(list);
    return lines;
}

// Takes the whole block by GlobalSize instead of stopping at a NUL, so header zeros and
// terminators take part in the comparison.
std::string BlockBytes(HGLOBAL block) {
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string result(bytes, GlobalSize(block));
    GlobalUnlock(block);
    return result;
}

class UtilitiesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    // The returned code is dropped on purpose: taking the error clears what an earlier test may
    // have left pending.
    void SetUp() override { TakeTaskError(1); }
    // A failed ASSERT leaves a test at once, so the hooks are reset here and not only in the test
    // bodies. Otherwise later tests could measure with a context that its test had set and never
    // taken back.
    void TearDown() override {
        SetTickSourceForTesting(nullptr);
        SetScreenTextContext(nullptr);
        SetTextMeasureFont(nullptr);
    }
};

// Integers, time and random numbers

TEST_F(UtilitiesTest, ClampIntAppliesHighBoundFirst) {
    // For 5 with low 10 and high 0, the high bound first gives 0 and the low bound then raises it
    // to 10. Applied the other way round, the result would be 0.
    struct Case {
        int32_t value, low, high, expected;
    } cases[] = {
        {5, 10, 0, 10},  // low wins when the bounds cross
        {5, 0, 10, 5},
        {-3, 0, 10, 0},
        {15, 0, 10, 10},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        int32_t value = c.value;
        ClampInt(&value, c.low, c.high);
        EXPECT_EQ(value, c.expected) << c.value << " in " << c.low << " .. " << c.high;
    }
    EXPECT_EQ(MaxInt(-1, -7), -1);
    EXPECT_EQ(MaxInt(INT32_MIN, 0), 0);
}

TEST_F(UtilitiesTest, MulDivTruncUsesWideProductAndTruncatesTowardsZero) {
    // 7 * 3 / 2 is 10.5 and gives 10, and the negative case gives -10. The product 100000 * 100000
    // needs more than 32 bits although the quotient fits again, so the multiplication has to be
    // done wide. A zero divisor yields 0.
    struct Case {
        int32_t a, b, c, expected;
    } cases[] = {
        {7, 3, 2, 10},
        {-7, 3, 2, -10},                   // not floored to -11
        {7, -3, -2, 10},
        {100000, 100000, 100000, 100000},  // product beyond 32 bits
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX, 2, 1, INT32_MAX},      // quotient beyond 32 bits is clamped
        {INT32_MIN, 2, 1, INT32_MIN},
        {5, 5, 0, 0},                      // no division by zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDivTrunc(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

// The tick source is a plain function without an argument, so the time it reports has to live in a
// global that the test sets.
uint32_t g_FakeTicks = 0;
uint32_t FakeTicks() { return g_FakeTicks; }

TEST_F(UtilitiesTest, CoarseTicksCountUnitsOf64Milliseconds) {
    SetTickSourceForTesting(FakeTicks);
    // 383 milliseconds still lie in unit 5, and 384 begin unit 6.
    g_FakeTicks = 64 * 5 + 63;
    EXPECT_EQ(GetCoarseTicks(), 5u);
    g_FakeTicks = 64 * 6;
    EXPECT_EQ(GetCoarseTicks(), 6u);
    // The highest tick value divided by 64 is 0x3FFFFFF, so the coarse count starts again at 0
    // after 26 bits. Code that compares coarse ticks cannot rely on a 32-bit wrap.
    g_FakeTicks = 0xFFFFFFFFu;
    EXPECT_EQ(GetCoarseTicks(), 0x3FFFFFFu);
}

TEST_F(UtilitiesTest, RandomUpToFollowsTheGeneratorAndStaysInRange) {
    SeedRandom(0);
    EXPECT_EQ(RandomUpTo(0), 0);  // still advances: the seed is now 1
    EXPECT_EQ(RandomUpTo(INT32_MAX), 22695478);
    // The generator multiplies the seed by 22695477 and adds 1: from 0 it goes to 1 and then to
    // 22695478. This line works out the state after the next call, which shows that a negative
    // limit returns 0 but still advances the seed.
    uint32_t seed = 22695478u * 22695477u + 1u;
    EXPECT_EQ(RandomUpTo(-5), 0);
    seed = seed * 22695477u + 1u;
    // The result is the new seed modulo the limit plus one, so the limit itself can occur.
    EXPECT_EQ(RandomUpTo(1000), static_cast<int32_t>(seed % 1001u));

    SeedRandom(12345);
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        int32_t r = RandomUpTo(9);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 9);
        seen.insert(r);
    }
    // The fixed seed makes the 1000 draws repeatable. All ten values from 0 to 9 must turn up,
    // both ends included.
    EXPECT_EQ(seen.size(), 10u);
}

// Accelerator marks

TEST_F(UtilitiesTest, SplitAcceleratorRemovesFirstMarkAndUpperCasesKey) {
    // The position counts in the text without the mark: in "Sa\bve" the marked "v" has index 2 of
    // "Save". A mark at the end gives the index just past the last character and no key, while a
    // text without a mark gives -1 and no key.
    struct Case {
        const char* text;
        const char* plain;
        int32_t position;
        uint8_t key;
    } cases[] = {
        {"Sa\bve", "Save", 2, 'V'},
        {"Save", "Save", -1, 0},
        {"\bopen", "open", 0, 'O'},
        {"a\b", "a", 1, 0},                 // mark at the end
        {"x\by\bz", "xy\bz", 1, 'Y'},       // only the first mark counts
        {"", "", -1, 0},
    };
    for (const Case& c : cases) {
        RcString text;
        text.InitCStr(c.text);
        RcString plain;
        // Position and key start at 99, which no row expects, so a call that left them unset would
        // be noticed.
        int32_t position = 99;
        uint8_t key = 99;
        SplitAccelerator(text, &plain, &position, &key);
        EXPECT_EQ(Str(plain), c.plain);
        EXPECT_EQ(position, c.position) << c.plain;
        EXPECT_EQ(key, c.key) << c.plain;
        plain.Release();
        text.Release();
    }
    // The key goes through the program's case table, letters beyond ASCII too.
    RcString umlaut;
    umlaut.InitCStr("\b\xe4nder");
    RcString plain;
    int32_t position;
    uint8_t key;
    SplitAccelerator(umlaut, &plain, &position, &key);
    EXPECT_EQ(key, g_UpperCase[0xe4]);
    // The table must really change the letter, otherwise the comparison above would also hold for
    // a key that was never converted.
    EXPECT_NE(key, 0xe4);
    plain.Release();
    umlaut.Release();
}

// Size texts

TEST_F(UtilitiesTest, FormatSizeTextPicksUnitAndAlignment) {
    const std::string point = Text(95);
    const std::string bytes = Text(153), kb = Text(154), mb = Text(155), gb = Text(156);
    // The field width covers the number only, with the unit following it. 10239 is the last size
    // shown in bytes; 10240 is 10.0 in the next unit. 11263 / 1024 is about 10.999 and shows 10.9.
    // From 1000 on the decimal is dropped, and 10485760 moves on to the next unit. The wordings
    // for sizes 0 and 1 take one place of the field, hence the 7 blanks before them.
    struct Case {
        int32_t width;
        uint64_t size;
        std::string expected;
    } cases[] = {
        {8, 0, "       " + Text(151)},
        {8, 1, "       " + Text(152)},
        {1, 0, Text(151)},
        {0, 1, Text(152)},
        {8, 2, "       2" + bytes},
        {8, 10239, "   10239" + bytes},
        {2, 10239, "10239" + bytes},  // wider than the field, never cut
        {8, 10240, "    10" + point + "0" + kb},
        {8, 11263, "    10" + point + "9" + kb},  // the decimal is truncated
        {1, 10240, "10" + point + "0" + kb},
        {8, 1023999, "   999" + point + "9" + kb},
        {1, 1023999, "999" + point + "9" + kb},     // three places from 100 on
        {8, 1024000, "    1000" + kb},
        {1, 1024000, "1000" + kb},
        {1, 10485759, "10239" + kb},                // five places above 10239999
        {8, 10485760, "    10" + point + "0" + mb},
        {8, 10737418239ull, "   10239" + mb},
        {8, 10737418240ull, "    10" + point + "0" + gb},
        {8, 0xFFFFFFFFFFFFFFFFull, "17179869183" + gb},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(FormatSizeText(c.width, c.size)), c.expected) << c.size << " in " << c.width;
    }
}

// Text measurement

TEST_F(UtilitiesTest, TextWidthIgnoresAcceleratorMarks) {
    EXPECT_GT(Width("Save"), 0);
    EXPECT_EQ(Width("S\bave"), Width("Save"));
    // The marks take no width, so a text of nothing but marks measures 0.
    EXPECT_EQ(Width("\b\b"), 0);
    EXPECT_EQ(Width(""), 0);
}

TEST_F(UtilitiesTest, TextWidthAgreesWithTheSystemForTheDialogFont) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The stock GUI font is the one TextWidth is expected to use when no context is given, so both
    // calls below must agree with the system's figure.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const char* sample = "Velwin: Grüße, WWW.iii";
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, sample, static_cast<int>(strlen(sample)), &size));
    EXPECT_EQ(Width(sample), size.cx);
    EXPECT_EQ(Width(sample, dc), size.cx);
    // The former font is selected again before the context is deleted, as GDI expects.
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST_F(UtilitiesTest, TextWidthMeasuresOnTheScreenContextOrTheSetFont) {
    HFONT big = CreateFontA(48, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(big, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, big);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Wide text", 9, &size));
    int32_t dialogWidth = Width("Wide text");
    // The two fonts must give different widths, or the equalities below could not tell which of
    // them was used.
    ASSERT_GT(size.cx, dialogWidth);

    SetScreenTextContext(dc);
    EXPECT_EQ(Width("Wide text"), size.cx);
    SetScreenTextContext(nullptr);
    EXPECT_EQ(Width("Wide text"), dialogWidth);

    SetTextMeasureFont(big);
    EXPECT_EQ(Width("Wide text"), size.cx);
    SetTextMeasureFont(nullptr);
    EXPECT_EQ(Width("Wide text"), dialogWidth);

    // The big font has to leave the context before it is deleted, because GDI does not delete a
    // font that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(big);
}

TEST_F(UtilitiesTest, FreedWidthBufferAndContextAreMadeAgain) {
    int32_t before = Width("O\bpen file");
    RcString empty;
    empty.InitBlanks(0);
    // The constant takes the place of a device context and asks for the buffer to be dropped. The
    // result is 0, and the next measurement has to work as before.
    EXPECT_EQ(TextWidth(empty, VEL_FREE_TEXT_WIDTH_BUFFER), 0);
    EXPECT_EQ(Width("O\bpen file"), before);
    // Frees the shared objects as well, after which measuring has to set up what it needs by
    // itself.
    FreeUtilityTexts();
    EXPECT_EQ(Width("O\bpen file"), before);
}

TEST_F(UtilitiesTest, FitTextPrefixAndSuffixGiveTheLongestPartThatFits) {
    const std::string text = "abcdefghijklmnop";
    RcString rc = Rc(text);
    // For each length n the exact width must give n characters and one pixel less must give n - 1.
    // This pins the limit as inclusive and rules out a result that is merely short enough.
    for (size_t n = 0; n <= text.size(); ++n) {
        int32_t exact = Width(text.substr(0, n));
        EXPECT_EQ(Take(FitTextPrefix(rc, exact)), text.substr(0, n));
        // Length 0 is left out, since n - 1 would wrap around in an unsigned type.
        if (n > 0) {
            EXPECT_EQ(Take(FitTextPrefix(rc, exact - 1)), text.substr(0, n - 1));
        }
        std::string tail = text.substr(text.size() - n);
        EXPECT_EQ(Take(FitTextSuffix(rc, Width(tail))), tail);
        if (n > 0) {
            // A suffix loses its first character when it gets too wide, whereas a prefix loses its
            // last.
            EXPECT_EQ(Take(FitTextSuffix(rc, Width(tail) - 1)), tail.substr(1));
        }
    }
    // A negative width counts as no room and gives an empty text.
    EXPECT_EQ(Take(FitTextPrefix(rc, -5)), "");
    EXPECT_EQ(Take(FitTextSuffix(rc, -5)), "");
    rc.Release();
}

std::string Shorten(const std::string& path, int32_t width) {
    RcString rc = Rc(path);
    std::string result = Take(ShortenPathText(rc, width));
    rc.Release();
    return result;
}

TEST_F(UtilitiesTest, ShortenPathTextKeepsDriveAndTrailingComponents) {
    REQUIRE_TEXTS(164);
    const std::string path = "C:\\alpha\\beta\\gamma.txt";
    const std::string dots = Text(164);
    // A path that fits exactly comes back unchanged, without an ellipsis.
    EXPECT_EQ(Shorten(path, Width(path)), path);

    const std::string two = "C:" + dots + "\\beta\\gamma.txt";
    EXPECT_EQ(Shorten(path, Width(two)), two);
    const std::string one = "C:" + dots + "\\gamma.txt";
    // Components are dropped whole, from the front: one pixel less than "beta" and the name need
    // costs all of "beta", not a few of its letters.
    EXPECT_EQ(Shorten(path, Width(two) - 1), one);
    EXPECT_EQ(Shorten(path, Width(one)), one);

    // A trailing backslash belongs to the last component.
    const std::string dir = "C:\\alpha\\beta\\gamma\\";
    EXPECT_EQ(Shorten(dir, Width("C:" + dots + "\\gamma\\")), "C:" + dots + "\\gamma\\");
    // Without a backslash inside, the drive alone.
    EXPECT_EQ(Shorten("C:\\", Width("C:")), "C:");
    // Without a backslash there is no last component to keep, so the result is the drive even
    // where one more letter would fit.
    EXPECT_EQ(Shorten("C:name.txt", Width("C:n")), "C:");
}

TEST_F(UtilitiesTest, ShortenPathTextEndsNameWithEllipsisWhenLastComponentIsTooWide) {
    REQUIRE_TEXTS(163, 164);
    const std::string name = "a rather long file name.text";
    const std::string path = "C:\\alpha\\" + name;
    const std::string ellipsis = Text(163);
    // Just too narrow for drive, ellipsis and last component: the name
    // still fits behind the ellipsis alone.
    EXPECT_EQ(Shorten(path, Width("C:" + Text(164) + "\\" + name) - 1), ellipsis + name);
    // The three widths are one pixel short of the whole name, about half of it, and just enough
    // for its last letter.
    for (int32_t w : {Width(ellipsis + name) - 1, Width(ellipsis + name) / 2, Width(ellipsis + "t")}) {
        std::string result = Shorten(path, w);
        ASSERT_EQ(result.compare(0, ellipsis.size(), ellipsis), 0) << result;
        std::string tail = result.substr(ellipsis.size());
        // The tail has to be shorter than the name, or the index in the last check of this loop
        // would wrap below zero.
        ASSERT_LT(tail.size(), name.size());
        EXPECT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0) << result;
        EXPECT_LE(Width(result), w);
        // One more character in front of the tail would exceed the width, which proves that the
        // longest possible tail was chosen.
        EXPECT_GT(Width(ellipsis + name.substr(name.size() - tail.size() - 1)), w) << result;
    }
}

TEST_F(UtilitiesTest, ShortenPathTextKeepsBracketPartInFront) {
    REQUIRE_TEXTS(163, 164);
    const std::string kept = "[ARCHIVE]";
    const std::string path = kept + "WW\\alpha\\beta\\gamma.txt";
    const std::string one = kept + "WW" + Text(164) + "\\gamma.txt";
    // The bracket part stays in front, and the shortening applies to the rest as if the path began
    // at "WW", which takes the place of the drive.
    EXPECT_EQ(Shorten(path, Width(one)), one);

    // Not even the drive fits after the kept part.
    int32_t keptWidth = Width(kept);
    int32_t ellipsisWidth = Width(Text(163));
    // The ellipsis must be narrower than "WW", so that the next width has room for the ellipsis
    // but not for the drive.
    ASSERT_LT(ellipsisWidth, Width("WW"));
    EXPECT_EQ(Shorten(path, keptWidth + ellipsisWidth), kept + Text(163));
    // With an ellipsis only one pixel wide, this width would equal the kept part's own width. That
    // is the next case, and it expects an empty text.
    if (ellipsisWidth > 1) {
        EXPECT_EQ(Shorten(path, keptWidth + ellipsisWidth - 1), kept);
    }
    // The kept part alone is shown only when some room is left behind it; at exactly its width
    // nothing is shown.
    EXPECT_EQ(Shorten(path, keptWidth), "");
}

std::string FitList(const std::vector<std::string>& strings, int32_t width) {
    SortedVector vector;
    vector.Init(kVectorNotOwning);
    std::vector<RcString> texts;
    for (const std::string& s : strings) texts.push_back(Rc(s));
    // The vector stores addresses, so the texts are all in place before the first one is appended.
    // A later push_back could move them and leave the vector pointing at freed memory.
    for (RcString& text : texts) vector.Append(&text);
    std::string result = Take(FitListText(vector, width));
    // The vector does not own its items, so this frees only its array and the texts are released
    // one by one afterwards.
    vector.FreeArray();
    for (RcString& text : texts) text.Release();
    return result;
}

TEST_F(UtilitiesTest, FitListTextJoinsWhatFitsAndMarksTheRest) {
    REQUIRE_TEXTS(157, 161, 164);
    const std::string sep = Text(157), mark = Text(161);
    const std::vector<std::string> paths = {"C:\\one", "C:\\two", "C:\\a much longer third path"};
    const std::string all = paths[0] + sep + paths[1] + sep + paths[2];
    EXPECT_EQ(FitList(paths, Width(all)), all);

    // The mark follows the last path that fits directly, without a separator, and its own width
    // counts against the limit.
    const std::string two = paths[0] + sep + paths[1] + mark;
    // If the mark were as wide as the part it replaces, the whole list would fit into this width
    // and the next check would test nothing.
    ASSERT_LT(Width(two), Width(all));
    EXPECT_EQ(FitList(paths, Width(two)), two);
    EXPECT_EQ(FitList(paths, Width(paths[0] + mark)), paths[0] + mark);

    // The first path alone does not fit: it is shortened before the mark.
    const std::vector<std::string> deep = {"C:\\alpha\\beta\\gamma.txt", "D:\\x"};
    const std::string shortened = "C:" + Text(164) + "\\gamma.txt";
    // The room for the mark is set aside first, and the path is shortened to what remains.
    EXPECT_EQ(FitList(deep, Width(shortened + mark)), shortened + mark);

    // A single path is shortened without a mark.
    EXPECT_EQ(FitList({deep[0]}, Width(shortened)), shortened);
    EXPECT_EQ(FitList({}, 100), "");
}

// Line lists

TEST_F(UtilitiesTest, JoinLinesUsesTheListSeparator) {
    REQUIRE_TEXTS(157);
    const std::string sep = Text(157);
    CountedList* list = ListOf({"a", "bc", ""});
    // The empty last line adds no text but still has its separator in front, so the result ends in
    // one.
    EXPECT_EQ(Take(JoinLines(list)), "a" + sep + "bc" + sep);
    DeleteStringList(list);
    list = ListOf({});
    EXPECT_EQ(Take(JoinLines(list)), "");
    DeleteStringList(list);
}

TEST_F(UtilitiesTest, LineListsConvertBetweenCodePagesLikeTheSystem) {
    const char ansi[] = "Gr\xfc\xdf" "e \xe9t\xe9";
    char oem[sizeof(ansi)];
    CharToOemBuffA(ansi, oem, sizeof(ansi) - 1);
    // The conversion above leaves the terminator out, so it is written here.
    oem[sizeof(ansi) - 1] = 0;
    // The two encodings must differ, otherwise a conversion that did nothing would pass.
    ASSERT_STRNE(ansi, oem);

    CountedList* list = ListOf({ansi, "plain"});
    // The list is changed in place. "plain" has only ASCII letters and must come through both
    // directions untouched.
    LinesAnsiToOem(list);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{oem, "plain"}));
    LinesOemToAnsi(list);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{ansi, "plain"}));
    DeleteStringList(list);
}

TEST_F(UtilitiesTest, LinesFromTextLaysOutColumns) {
    using Lines = std::vector<std::string>;
    // Tabs stop at multiples of the tab width: "a" begun at column 3 ends at 4, and the tab adds 4
    // blanks up to 8. A tab can be split by the cut: after "abcdefghi" it runs from column 9 to
    // 16, so with a limit of 10 one blank stays on the first line and six open the next. A line
    // that fills the limit exactly gets no empty continuation, but a final CR LF does add an empty
    // line.
    struct Case {
        std::string text;
        int32_t start, maxColumn, tab;
        Lines expected;
    } cases[] = {
        {"a\tb", 0, 80, 8, {"a       b"}},
        {"a\tb", 3, 80, 8, {"a    b"}},                 // columns count from the start column
        {"a\r\n\tb", 3, 80, 8, {"a", "        b"}},  // ... on the first line only
        {"", 0, 80, 8, {""}},
        {"a\r\nb", 0, 80, 8, {"a", "b"}},
        {"a\r\n", 0, 80, 8, {"a", ""}},
        {"a\nb\rc", 0, 80, 8, {"a b c"}},               // lone LF and CR are control characters
        {"a\x01\x1f" "b\xe4\x7f", 0, 80, 8, {"a  b\xe4\x7f"}},
        {std::string("ab\0cd", 5), 0, 80, 8, {"ab"}},    // NUL ends the text
        {"abcdefgh", 0, 3, 8, {"abc", "def", "gh"}},
        {"abc", 0, 3, 8, {"abc"}},                      // no empty continuation
        {"abc\r\nd", 0, 3, 8, {"abc", "d"}},
        {"abcdefghi\tX", 0, 10, 8, {"abcdefghi ", "      X"}},   // tab crossing the cut
        {"abcdefghij\tX", 0, 10, 8, {"abcdefghij", "      X"}},  // tab right at the cut
        {"ab\tc", 0, 80, 0, {"ab c"}},                  // nonsense tab width counts as 1
        {"abc", 5, 3, 8, {"", "abc"}},                  // start beyond the cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout(c.text, c.start, c.maxColumn, c.tab), c.expected)
            << testing::PrintToString(c.text) << " start " << c.start << " max " << c.maxColumn;
    }
}

TEST_F(UtilitiesTest, LinesFromTextReadsOnlyTheGivenBytes) {
    const char text[] = "abcdef";
    // Only 3 of the 6 letters are offered and no NUL follows them, so the length alone must end
    // the text.
    CountedList* list = LinesFromText(text, 3, 0, 80, 8);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LinesOf(list), std::vector<std::string>{"abc"});
    DeleteStringList(list);
}

TEST_F(UtilitiesTest, LinesFromTextBlockStopsAtTheBlockEndWithoutNul) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(block, nullptr);
    // Filling all 64 bytes before the block shrinks makes it likely that a read past the new end
    // would meet further x and lengthen the line.
    memset(GlobalLock(block), 'x', 64);
    GlobalUnlock(block);
    HGLOBAL shrunk = GlobalReAlloc(block, 5, GMEM_MOVEABLE);
    ASSERT_NE(shrunk, nullptr);
    // The expected text depends on the block being exactly 5 bytes, so a size rounded up is caught
    // here first.
    ASSERT_EQ(GlobalSize(shrunk), 5u);
    CountedList* list = LinesFromTextBlock(shrunk, 0, 80, 8);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LinesOf(list), std::vector<std::string>{"xxxxx"});
    DeleteStringList(list);
    GlobalFree(shrunk);

    EXPECT_EQ(LinesFromTextBlock(nullptr, 0, 80, 8), nullptr);
}

// Refuses only a request of exactly the reserve's size and serves others from malloc. The memory
// manager can then still allocate but cannot get its emergency reserve back.
void* NoReserveHeap(size_t size) { return size == memlayout::kEmergencyReserve ? nullptr : malloc(size); }

TEST_F(UtilitiesTest, LinesFromTextGivesUpWhenMemoryRunsLow) {
    ExitMemory();  // gives the reserve back; it cannot be taken again
    SetHeapAllocatorForTesting(NoReserveHeap);
    CountedList* list = LinesFromText("one\r\ntwo", 8, 0, 80, 8);
    EXPECT_EQ(list, nullptr);
    // Besides checking the code, this takes the error away so that it does not stay pending.
    EXPECT_EQ(TakeTaskError(1), kErrOutOfMemory);
    SetHeapAllocatorForTesting(nullptr);
    // With the normal heap back, memory must no longer count as low, since the tests after this
    // one allocate as usual.
    EXPECT_FALSE(IsMemoryLow());
}

TEST_F(UtilitiesTest, LinesToTextBlockWritesSeparatorsAndTerminators) {
    using std::string;
    // "ab" and "c" take 6 bytes either way: with CR LF between them and one NUL at the end, or
    // with a NUL after each line and one more to close the list. No lines and a single empty line
    // both give two NULs in both forms. The lengths are spelled out because a plain literal would
    // end at its first NUL.
    struct Case {
        std::vector<string> lines;
        bool nulSeparated;
        string expected;
    } cases[] = {
        {{}, false, string("\0\0", 2)},
        {{}, true, string("\0\0", 2)},
        {{""}, false, string("\0\0", 2)},
        {{""}, true, string("\0\0", 2)},
        {{"ab", "c"}, false, string("ab\r\nc\0", 6)},
        {{"ab", "c"}, true, string("ab\0c\0\0", 6)},
        {{"a", "", "b"}, false, string("a\r\n\r\nb\0", 7)},
    };
    for (const Case& c : cases) {
        CountedList* list = ListOf(c.lines);
        HGLOBAL block = LinesToTextBlock(list, c.nulSeparated, 0, nullptr);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(BlockBytes(block), c.expected) << testing::PrintToString(c.lines) << c.nulSeparated;
        GlobalFree(block);

        // After a header of a new block: zeros, then the same text.
        block = LinesToTextBlock(list, c.nulSeparated, 8, nullptr);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(BlockBytes(block), string(8, '\0') + c.expected);
        GlobalFree(block);
        DeleteStringList(list);
    }
}

TEST_F(UtilitiesTest, LinesToTextBlockFillsAGivenBlockOnlyWhenLargeEnough) {
    CountedList* list = ListOf({"ab", "c"});
    // The text needs 6 bytes, so a header of 4 fills the 10 bytes exactly and a header of 5 is one
    // byte too many.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 + 6);
    memset(GlobalLock(block), 0x55, 10);
    GlobalUnlock(block);
    EXPECT_EQ(LinesToTextBlock(list, false, 5, block), nullptr);
    // A refused block must keep its contents, so the size has to be checked before anything is
    // written.
    EXPECT_EQ(BlockBytes(block), std::string(10, 0x55));
    EXPECT_EQ(LinesToTextBlock(list, false, 4, block), block);
    // In a given block the header bytes are left as they were, while a new block has zeros there.
    EXPECT_EQ(BlockBytes(block), std::string(4, 0x55) + std::string("ab\r\nc\0", 6));
    // The block comes back unlocked.
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(block);
    // A negative header size is refused with null.
    EXPECT_EQ(LinesToTextBlock(list, false, -1, nullptr), nullptr);
    DeleteStringList(list);
}

TEST_F(UtilitiesTest, TextBlockRoundTripKeepsLines) {
    // No line holds a tab or another control character, and all are far shorter than the limit of
    // 1000. With such characters the text would come back changed.
    const std::vector<std::string> lines = {"first", "", "  indented", "last \xe4"};
    CountedList* list = ListOf(lines);
    HGLOBAL block = LinesToTextBlock(list, false, 0, nullptr);
    // The block has its own copy of the text, so the list can go before the block is read back.
    DeleteStringList(list);
    CountedList* back = LinesFromTextBlock(block, 0, 1000, 8);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(LinesOf(back), lines);
    DeleteStringList(back);
    // LinesFromTextBlock leaves the block to the caller, who frees it here.
    GlobalFree(block);
}

}  // namespace
