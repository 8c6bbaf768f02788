// The companion programs' string: numbers in a fixed width, the path parts,
// Trim, Mid and Find at their edges, and the comparison's order.
#include <gtest/gtest.h>

#include <string>

#include "companions/common/setup_string.h"
#include "companions/common/text_order.h"

namespace {

struct NumberCase {
    int32_t value;
    int32_t width;
    const char* text;
};

TEST(SetupStringTest, NumbersAreRightAlignedOrAllHashWhenTheyDoNotFit) {
    // The minus sign takes up a place: -42 fits in width 3 but turns into "##" in width 2, and
    // INT32_MIN needs 11. That value also has no positive counterpart in 32 bits, so it cannot
    // simply be negated to get its digits. Width 0 gives an empty text.
    const NumberCase cases[] = {
        {42, 3, " 42"},    {-42, 3, "-42"},   {-42, 2, "##"},  {1234, 3, "###"}, {0, 3, "  0"},
        {7, 0, ""},        {-7, 1, "#"},      {100, 3, "100"}, {-1, 6, "    -1"},
        {INT32_MIN, 11, "-2147483648"},       {INT32_MIN, 10, "##########"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_STREQ(SetupString::Number(c.value, c.width).Text(), c.text) << c.value << " in " << c.width;
    }
}

struct PartCase {
    const char* path;
    const char* fileName;
    const char* extension;
    const char* directory;
    const char* drive;
    const char* title;
};

TEST(SetupStringTest, PathPartsStopAtTheRightCharacters) {
    // The dot is looked for in the file name alone, so "dir.d" in front of the last backslash
    // gives no extension. The directory is what precedes the last backslash, without it: "C:\"
    // gives "C:" and "\name" gives an empty text. A dot at the end leaves the extension empty and
    // is still cut from the title.
    const PartCase cases[] = {
        {"C:\\Velwin\\VELWIN.EXE", "VELWIN.EXE", "EXE", "C:\\Velwin", "C:", "VELWIN"},
        {"C:\\dir.d\\name", "name", "", "C:\\dir.d", "C:", "name"},
        {"C:\\Group\\Velwin.lnk", "Velwin.lnk", "lnk", "C:\\Group", "C:", "Velwin"},
        {"C:\\Group\\name.", "name.", "", "C:\\Group", "C:", "name"},
        {"\\name", "name", "", "", "", "name"},
        {"C:\\name", "name", "", "C:", "C:", "name"},
        {"C:\\", "", "", "C:", "C:", ""},
        {"plain", "plain", "", "", "", "plain"},
        {"", "", "", "", "", ""},
    };
    for (const PartCase& c : cases) {
        const SetupString path(c.path);
        EXPECT_STREQ(path.FileNamePart().Text(), c.fileName) << c.path;
        EXPECT_STREQ(path.ExtensionPart().Text(), c.extension) << c.path;
        EXPECT_STREQ(path.DirectoryPart().Text(), c.directory) << c.path;
        EXPECT_STREQ(path.DrivePart().Text(), c.drive) << c.path;
        EXPECT_STREQ(path.TitlePart().Text(), c.title) << c.path;
    }
}

TEST(SetupStringTest, TrimDropsOnlyBlanksAtBothEnds) {
    // A tab is not a blank here, so it stays and also protects what follows it.
    const char* const cases[][2] = {{"  42", "42"}, {"a b  ", "a b"}, {"   ", ""}, {"\tx ", "\tx"}, {"", ""}};
    for (const auto& c : cases) EXPECT_STREQ(SetupString(c[0]).Trim().Text(), c[1]) << "'" << c[0] << "'";
}

TEST(SetupStringTest, MidAndFindKeepInsideTheText) {
    const SetupString text("REMOVE.DAT");
    EXPECT_STREQ(text.Mid(7, 3).Text(), "DAT");
    EXPECT_STREQ(text.Mid(7, 99).Text(), "DAT");
    // The text has 10 characters, so position 10 is just past its end. Starting there or further
    // on gives an empty text, and a count that is too large is cut to what is left.
    EXPECT_STREQ(text.Mid(10, 1).Text(), "");
    EXPECT_STREQ(text.Mid(42, 1).Text(), "");
    EXPECT_EQ(text.Find(0, SetupString(".")), 6);
    // The letters E stand at 1 and 5, both before the start position 7. Unlike strstr, a search
    // for an empty text finds nothing and gives -1.
    EXPECT_EQ(text.Find(7, SetupString("E")), -1);
    EXPECT_EQ(text.Find(0, SetupString()), -1);
    EXPECT_EQ(SetupString().Find(0, text), -1);
}

TEST(SetupStringTest, ConstructionAssignmentAndConcatenation) {
    EXPECT_STREQ(SetupString::Blanks(3).Text(), "   ");
    EXPECT_EQ(SetupString::Blanks(-1).Length(), 0);
    EXPECT_STREQ(SetupString("abcdef", 3).Text(), "abc");
    EXPECT_EQ(SetupString("abc", 0).Length(), 0);
    SetupString path("C:\\Velwin");
    // The old text is part of the new one, so the joined string has to be complete before path
    // gives up its content.
    path.Assign(path + "\\" + SetupString("remove.exe"));
    path.ToUpper();
    EXPECT_STREQ(path.Text(), "C:\\VELWIN\\REMOVE.EXE");
    path.Assign(path.Text() + 3);  // a text inside the string itself
    EXPECT_STREQ(path.Text(), "VELWIN\\REMOVE.EXE");
    char buffer[32];
    SetupString().CopyTo(buffer);
    EXPECT_STREQ(buffer, "");
}

struct OrderCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(SetupStringTest, CompareFollowsTheSystemOrder) {
    // Letters are compared first without case: "a" comes before "B" and "A" before "b". Case
    // decides between otherwise equal texts, lower case first, at the first place where they
    // differ, so "Ab" follows "aB". A hyphen counts just as a last resort, which puts "co-op"
    // between "coop" and "cop".
    const OrderCase cases[] = {
        {"", "", 0},           {"a", "", 1},         {"", "a", -1},        {"VELWIN.EXE", "VELWIN.EXE", 0},
        {"velwin.exe", "VELWIN.EXE", -1},            {"a", "B", -1},       {"B", "a", 1},
        {"A", "b", -1},        {"1", "a", -1},       {"_", "1", -1},       {"coop", "co-op", -1},
        {"co-op", "cop", -1},  {"abc", "ab", 1},     {"Ab", "aB", 1},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(CompareSystemOrder(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
        // Swapping the texts must flip the sign; an order that broke this would make sorting
        // unreliable.
        EXPECT_EQ(CompareSystemOrder(c.b, c.a), -c.expected) << c.b << " ~ " << c.a;
    }
    // A string built without a text compares equal to an empty one, in either form.
    EXPECT_EQ(SetupString::Compare(SetupString(), SetupString("")), 0);
    EXPECT_EQ(SetupString("x").CompareWith(SetupString()), 1);
    EXPECT_TRUE(SetupString().Equals(""));
    EXPECT_FALSE(SetupString("Setup.exe").Equals("SETUP.EXE"));
}

}  // namespace
