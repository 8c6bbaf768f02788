// Composite paths, name checks, path parts, the two path orders, numbered
// names and the short-path look-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/worker_threads.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/string_helpers.h"

namespace {

// Holds a file name in a given case mode for the length of a scope. The destructor releases the
// string, so the table-driven tests need no clean-up of their own when an expectation fails.
struct Name {
    FileNameString s;
    Name(const std::string& text, int32_t mode) {
        Text plain(text);
        s.Init(plain, mode);
    }
    ~Name() { s.Release(); }
};

// Turns a string result into a std::string for comparing and gives up the caller's reference. The
// bytes are copied by length before Release, because the text may be gone afterwards. The string
// passed in must not be used again.
std::string Take(RcString s) {
    std::string result(s.CStr(), size_t(s.GetLength()));
    s.Release();
    return result;
}

// Gives the path tests a running task system and a filled text table. Tests install hooks in
// g_PathServices and leave them there, so the reset in TearDown keeps one test's hooks from
// reaching the next.
class PathsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        BuildTextTable();
    }
    void TearDown() override {
        ResetPathServices();
        TaskSystemTest::TearDown();
    }
};

struct ValidityCase {
    const char* path;
    bool valid;
};

// A component is refused when it is empty or ends in a dot or a blank, though it may begin with a
// blank. A colon may only close a component: the end of the path or a backslash has to follow it.
TEST_F(PathsTest, CompositePathValidity) {
    // 260 characters are the longest component allowed. With "C:\" in front the valid path has 263
    // characters, so the limit applies to the name and not to the whole path.
    const std::string longName(260, 'n');
    const std::string tooLong(261, 'n');
    // The bare drive "C:" is valid while "C:\" is not, since a path never ends in a backslash. The
    // same holds for a container: "C:\a.zip:" stands for its root without one.
    const ValidityCase cases[] = {
        {"C:", true},
        {"c:\\a", true},
        {"C:\\a.zip:", true},
        {"C:\\a.zip:\\b\\c.tar:\\d", true},
        {"C:\\x.zip:\\y.tar:", true},
        {"z:\\ leading blank", true},
        {"C:\\\xE9t\xE9", true},
        {"C:\\", false},
        {"C:\\a\\", false},
        {"C::", false},
        {"1:\\a", false},
        {"@:\\a", false},
        {"[:\\a", false},
        {"C:a", false},
        {"C", false},
        {"", false},
        {"C:\\a*b", false},
        {"C:\\a?", false},
        {"C:\\a.", false},
        {"C:\\a ", false},
        {"C:\\a.zip:\\b.", false},
        {"C:\\a\\\\b", false},
        {"C:\\a.zip::", false},
        {"C:\\a:b", false},
        {"C:\\a|b", false},
        {"C:\\a\"b", false},
        {"C:\\a/b", false},
        {"C:\\a\tb", false},
        {"C:\\a<b>", false},
    };
    for (const ValidityCase& c : cases) {
        EXPECT_EQ(c.valid, IsValidCompositePath(Text(c.path))) << "'" << c.path << "'";
    }
    EXPECT_TRUE(IsValidCompositePath(Text("C:\\" + longName)));
    EXPECT_FALSE(IsValidCompositePath(Text("C:\\" + tooLong)));
    // The length of 6 is given explicitly because a plain C string would end at the NUL and leave
    // the valid "C:\a". With the NUL and the 'b' included, the path has to be refused.
    EXPECT_FALSE(IsValidCompositePath(Text(std::string("C:\\a\0b", 6))));
}

// Short names have one to eight characters, then optionally one dot and one to three more. Blanks
// may stand inside either part, as in "A B.TXT", but " A", "NAME .TXT" and "A.B " show that they
// may not begin the name or end a part.
TEST_F(PathsTest, ShortNameValidity) {
    const ValidityCase cases[] = {
        {"README", true},       {"A.B", true},         {"12345678.123", true}, {"A B.TXT", true},
        {"\xC9T\xC9.TXT", true}, {"A.B C", true},      {".TXT", false},        {"A.", false},
        {"NAME .TXT", false},   {"A.B.C", false},      {"123456789", false},   {"A+B", false},
        {"", false},            {" A", false},         {"A ", false},          {"A.1234", false},
        {"A[1]", false},        {"A.B ", false},       {"A;B", false},         {"A=B", false},
        {"A,B", false},         {"123456789.TX", false},
    };
    for (const ValidityCase& c : cases) {
        EXPECT_EQ(c.valid, IsValidShortName(c.path, int32_t(strlen(c.path)))) << "'" << c.path << "'";
    }
}

// The second argument is the length in characters after the escapes are resolved, so "\\a\\b"
// counts 4. An empty text is a valid rooted path, meaning the root itself, but it is no valid file
// path. A lone backslash is not accepted for the root.
TEST_F(PathsTest, LongNameAndRootedPathValidity) {
    EXPECT_TRUE(IsValidNameString(Text("a b.c")));
    EXPECT_FALSE(IsValidNameString(Text("")));
    EXPECT_FALSE(IsValidNameString(Text("a:b")));
    EXPECT_TRUE(IsValidRootedPath("", 0));
    EXPECT_FALSE(IsValidRootedPath("\\", 1));
    EXPECT_TRUE(IsValidRootedPath("\\a\\b", 4));
    EXPECT_FALSE(IsValidRootedPath("a\\b", 3));
    EXPECT_FALSE(IsValidFilePath("", 0));
    EXPECT_TRUE(IsValidFilePath("\\a.zip", 6));
}

// Selects the function under test, so that one table can cover six functions of the same shape.
enum class Part { Name, Dir, Container, Inner, Extension, StripZip };

struct PartCase {
    Part part;
    const char* path;
    const char* expected;
};

// Calls the function that belongs to the part and hands its result to Take, which releases it. The
// return after the switch is reached only by a value outside the enumeration.
std::string ApplyPart(Part part, const RcString& path) {
    switch (part) {
        case Part::Name: return Take(GetNamePart(path));
        case Part::Dir: return Take(GetDirPart(path));
        case Part::Container: return Take(GetContainerPart(path));
        case Part::Inner: return Take(GetInnerPart(path));
        case Part::Extension: return Take(GetExtension(path));
        case Part::StripZip: return Take(StripZipColon(path));
    }
    return "";
}

// The last backslash divides directory and name, and the last colon divides container and inner
// path. Where a path has a colon, container and inner part add up to the whole: "C:\x.zip:\y.tar:"
// and "\z". Without a colon both are empty, as for "abc".
TEST_F(PathsTest, PartsOfPaths) {
    // An extension is looked for in the last component only, so the dot in "C:\dir.x\file" does
    // not count. StripZip takes off ":" or ":\" after ".zip" in either case, but leaves the text
    // alone when something follows, when the colon is absent or when the dot before "zip" is.
    const PartCase cases[] = {
        {Part::Name, "abc", "abc"},
        {Part::Name, "C:\\a\\b.txt", "b.txt"},
        {Part::Name, "C:\\a\\", ""},
        {Part::Dir, "\\a", ""},
        {Part::Dir, "C:\\a\\b", "C:\\a"},
        {Part::Dir, "C:\\a", "C:"},
        {Part::Dir, "abc", ""},
        {Part::Container, "C:\\x.zip:\\y.tar:\\z", "C:\\x.zip:\\y.tar:"},
        {Part::Container, "C:\\dir\\f", "C:"},
        {Part::Container, "C:", "C:"},
        {Part::Container, "abc", ""},
        {Part::Inner, "C:\\x.zip:\\y.tar:\\z", "\\z"},
        {Part::Inner, "C:\\a.zip:", ""},
        {Part::Inner, "C:\\dir", "\\dir"},
        {Part::Inner, "abc", ""},
        {Part::Extension, "C:\\dir.x\\file", ""},
        {Part::Extension, "a.tar.gz", "gz"},
        {Part::Extension, "name.", ""},
        {Part::Extension, "C:\\dir\\.profile", "profile"},
        {Part::StripZip, "C:\\A.ZIP:\\", "C:\\A.ZIP"},
        {Part::StripZip, "C:\\a.Zip:", "C:\\a.Zip"},
        {Part::StripZip, "C:\\a.rar:", "C:\\a.rar:"},
        {Part::StripZip, "C:\\a.zip\\", "C:\\a.zip\\"},
        {Part::StripZip, "C:\\a.zip:\\b", "C:\\a.zip:\\b"},
        {Part::StripZip, "zip:", "zip:"},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(c.expected, ApplyPart(c.part, Text(c.path))) << int(c.part) << " of '" << c.path << "'";
    }
}

// A part taken from a file name carries the mode of its source. The insensitive name yields its
// part in capitals, the sensitive one keeps the letters as given. Both results belong to the test
// and are released by hand.
TEST_F(PathsTest, PartsOfFileNamesKeepTheCaseMode) {
    Name insensitive("C:\\Dir\\File.Txt", kCaseInsensitive);
    FileNameString name = GetNamePartOfFileName(insensitive.s);
    EXPECT_EQ("FILE.TXT", std::string(name.CStr()));
    EXPECT_EQ(kCaseInsensitive, name.caseMode);
    name.Release();
    Name sensitive("C:\\Dir\\File.Txt", kCaseSensitive);
    FileNameString dir = GetDirPartOfFileName(sensitive.s);
    EXPECT_EQ("C:\\Dir", std::string(dir.CStr()));
    EXPECT_EQ(kCaseSensitive, dir.caseMode);
    dir.Release();
}

// After the prefix the path must either end or go on with a backslash. "C:\a" is therefore no
// prefix of "C:\ab", and "C:\a.zip" none of "C:\a.zip:\x", where a colon follows. Letters are
// compared with their case.
TEST_F(PathsTest, PathPrefixNeedsAComponentBoundary) {
    struct Case {
        const char* prefix;
        const char* path;
        bool expected;
    } cases[] = {
        {"C:\\a", "C:\\a\\b", true},  {"C:\\a", "C:\\a", true},      {"C:\\a", "C:\\ab", false},
        {"C:\\A", "C:\\a\\b", false}, {"C:", "C:\\x", true},         {"C:\\a\\b", "C:\\a", false},
        {"C:\\a.zip", "C:\\a.zip:\\x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, IsPathPrefix(Text(c.prefix), Text(c.path))) << c.prefix << " / " << c.path;
    }
}

TEST_F(PathsTest, TrimPathTextRemovesBlanksAndOneBackslash) {
    const char* cases[][2] = {
        {"  C:\\dir\\  ", "C:\\dir"}, {"C:\\", "C:"}, {"C:\\dir\\\\", "C:\\dir\\"}, {"   ", ""}, {"\\", ""},
    };
    for (const auto& c : cases) {
        // TrimPathText changes the string in place, so each case gets a string of its own, which
        // Take releases after the check.
        RcString text;
        text.InitCStr(c[0]);
        TrimPathText(text);
        EXPECT_EQ(c[1], Take(text)) << "'" << c[0] << "'";
    }
}

// The last extension decides, whatever its case, and it must belong to the last component: neither
// "a.exe.txt" nor "dir.zip\file" counts. A name without a dot, such as "exe", has no extension.
TEST_F(PathsTest, ProgramAndContainerExtensions) {
    struct Case {
        const char* name;
        bool program;
        bool container;
        bool containerWithExe;
    } cases[] = {
        {"a.exe", true, false, true},   {"A.CMD", true, false, false},  {"x.Bat", true, false, false},
        {"x.btm", true, false, false},  {"l.lnk", true, false, false},  {"p.pif", true, false, false},
        {"c.com", true, false, false},  {"a.exe.txt", false, false, false}, {"exe", false, false, false},
        {"a.zip", false, true, true},   {"A.TGZ", false, true, true},   {"a.gz", false, true, true},
        {"i.vel", false, true, true},   {"i.VCP", false, true, true},   {"a.lzs", false, true, true},
        {"a.zipx", false, false, false}, {"dir.zip\\file", false, false, false},
        {"C:\\d\\a.arj", false, true, true},
    };
    // An .exe is a container only when the second argument of IsContainerName asks for it.
    // IsContainerNameEntry has to agree with the answer given without that wish.
    for (const auto& c : cases) {
        EXPECT_EQ(c.program, IsProgramName(Text(c.name))) << c.name;
        EXPECT_EQ(c.container, IsContainerName(Text(c.name), false)) << c.name;
        EXPECT_EQ(c.container, IsContainerNameEntry(Text(c.name))) << c.name;
        EXPECT_EQ(c.containerWithExe, IsContainerName(Text(c.name), true)) << c.name;
    }
}

// The last run of digits is raised by one, even inside the extension: "img7.v2" becomes "img7.v3".
// A carry may lengthen the run, as "a9" to "a10", and leading zeros keep their width, as "v1.09"
// to "v1.10". A name without digits gets a 1 before its last dot, or at its end when it has no
// dot.
TEST_F(PathsTest, NextNumberedNameCountsTheLastRunOfDigits) {
    // This entry comes from the table that SetUp builds. The assertion ends the test before the
    // cases run if the table holds something else there.
    ASSERT_EQ("1", std::string(GetText(123).CStr())) << "text 123 must be the digit 1";
    const char* cases[][2] = {
        {"DISK1.VEL", "DISK2.VEL"}, {"a19", "a20"},     {"a9", "a10"},        {"99", "100"},
        {"name.txt", "name1.txt"},  {"name", "name1"},  {"a0b9.c", "a0b10.c"}, {"img7.v2", "img7.v3"},
        {".txt", "1.txt"},          {"", "1"},          {"x.tar.gz", "x.tar1.gz"}, {"v1.09", "v1.10"},
    };
    for (const auto& c : cases) {
        Text name(c[0]);
        EXPECT_EQ(c[1], Take(NextNumberedName(name))) << "'" << c[0] << "'";
        // The new name must be a separate string, so the text passed in is checked for being
        // unchanged.
        EXPECT_EQ(c[0], std::string(name.s.CStr())) << "the source stays";
    }
}

// Expected sign of ComparePaths(a, b); the reverse comparison must give the
// opposite sign.
struct OrderCase {
    const char* a;
    // The modes are kept per side because a comparison may mix them.
    int32_t modeA;
    const char* b;
    int32_t modeB;
    int expected;
};

// Reduces a comparison result to -1, 0 or 1, because only its sign matters and its size may vary.
// The reverse comparison can then be checked against the negated expectation.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// A backslash sorts before any other character, even before \x01, although its own code is 0x5C.
// The end of a path sorts before the backslash, so a directory comes right before its contents.
TEST_F(PathsTest, ComparePathsPutsEndBeforeBackslashBeforeEverything) {
    const int32_t I = kCaseInsensitive;
    const int32_t U = kCaseUndecided;
    const int32_t S = kCaseSensitive;
    // Case counts only when both sides are case-sensitive: "C:\a" and "C:\A" are equal as soon as
    // one side is insensitive, or when both are undecided. Folding goes to capitals, which the
    // pair "aZ" and "a_" shows: 'Z' is 0x5A and lies below '_' at 0x5F, whereas 'z' at 0x7A would
    // lie above it.
    const OrderCase cases[] = {
        {"C:\\a", I, "C:\\a\\b", I, -1},
        {"C:\\a\\b", I, "C:\\a b", I, -1},
        {"C:\\a", I, "C:\\a b", I, -1},
        {"C:\\a\\z", I, "C:\\a!", I, -1},
        {"C:\\a\\z", I, "C:\\a\x01", I, -1},
        {"C:\\a", I, "C:\\a\\", I, -1},
        {"C:\\a", U, "C:\\A", U, 0},
        {"C:\\a", S, "C:\\A", I, 0},
        {"C:\\A", S, "C:\\a", S, -1},
        {"C:\\B\\a", S, "C:\\b\\A", S, -1},
        {"C:\\a\\B", S, "C:\\a\\b", S, -1},
        {"C:\\aZ", U, "C:\\a_", U, -1},
        {"C:\\ab", U, "C:\\B", U, -1},
        {"C:\\x.zip:\\a", I, "C:\\x.zip:\\a", I, 0},
        {"C:\\\xE9", U, "C:\\\xC9", U, 0},
        {"", I, "C:", I, -1},
    };
    for (const OrderCase& c : cases) {
        Name a(c.a, c.modeA);
        Name b(c.b, c.modeB);
        EXPECT_EQ(c.expected, Sign(ComparePaths(a.s, b.s))) << "'" << c.a << "' vs '" << c.b << "'";
        EXPECT_EQ(-c.expected, Sign(ComparePaths(b.s, a.s))) << "'" << c.b << "' vs '" << c.a << "'";
    }
}

// Sorted by ComparePaths, everything inside a directory follows it directly:
// a listing cache finds a subtree as one run.
TEST_F(PathsTest, ComparePathsKeepsEverySubtreeContiguous) {
    // Blank, '!' and '.' lie below the backslash in byte order, '_' and '~' above it. Plain byte
    // order would put "C:\a!" between "C:\a" and "C:\a\b" and so split the subtree.
    const char pieces[] = {'a', 'b', 'A', ' ', '!', '.', '_', '~', '\xE9'};
    // A fixed seed gives the same paths on each run with the same C runtime, so a failure can be
    // repeated.
    srand(7);
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        std::string path = "C:";
        // One to three levels of one or two characters make only 90 different components, so among
        // 400 paths repeats and parents of other paths are likely.
        const int depth = 1 + rand() % 3;
        for (int d = 0; d < depth; ++d) {
            path += '\\';
            const int length = 1 + rand() % 2;
            for (int k = 0; k < length; ++k) path += pieces[rand() % sizeof(pieces)];
        }
        paths.push_back(path);
    }
    // The vector holds pointers so that sorting moves only these. A Name releases its string on
    // destruction and should not be copied about. The loop at the end deletes them.
    std::vector<Name*> names;
    for (const std::string& path : paths) names.push_back(new Name(path, kCaseInsensitive));
    std::sort(names.begin(), names.end(),
              [](const Name* x, const Name* y) { return ComparePaths(x->s, y->s) < 0; });
    for (size_t i = 0; i < names.size(); ++i) {
        // The added backslash limits the prefix to real descendants; without it "C:\AB" would pass
        // for something inside "C:\A".
        const std::string prefix = std::string(names[i]->s.CStr()) + "\\";
        // Stays true while the names after names[i] still lie below it. The first name outside
        // ends the run, and a descendant found after that means the subtree was split.
        bool inside = true;
        for (size_t j = i + 1; j < names.size(); ++j) {
            // A repeat of the path is not below itself. It must be skipped, or it would end the
            // run before the descendants that follow it.
            if (ComparePaths(names[i]->s, names[j]->s) == 0) continue;  // the same path twice
            const bool below = std::string(names[j]->s.CStr()).compare(0, prefix.size(), prefix) == 0;
            if (below) {
                EXPECT_TRUE(inside) << names[j]->s.CStr() << " is cut off from " << names[i]->s.CStr();
            } else {
                inside = false;
            }
        }
    }
    for (Name* name : names) delete name;
}

// Here whole components are ordered, unlike in ComparePaths. At the same level a plain component
// comes before a container, so "C:\z\y" precedes "C:\a.zip:\b" despite the letters, and
// "C:\a.zip:" follows "C:\a.zipx". Names are compared without case first, which puts "C:\a" before
// "C:\B"; case only breaks ties, capitals first.
TEST_F(PathsTest, ComparePathTextsOrdersComponents) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"C:\\a", "C:\\a\\b", -1},         {"C:\\a\\b", "C:\\a b", -1},      {"C:\\b", "C:\\a.zip:", -1},
        {"C:\\z\\y", "C:\\a.zip:\\b", -1}, {"C:\\a", "C:\\B", -1},           {"C:\\A", "C:\\a", -1},
        {"C:\\a", "C:\\ab", -1},           {"C:\\a.zip:", "C:\\a.zip:\\x", -1}, {"C:", "D:", -1},
        {"C:\\a.zip:", "C:\\A.ZIP:", 1},   {"C:\\a\\b", "C:\\a\\b", 0},      {"", "C:", -1},
        {"C:\\a.zip:", "C:\\a.zipx", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Sign(ComparePathTexts(c.a, c.b))) << "'" << c.a << "' vs '" << c.b << "'";
        EXPECT_EQ(-c.expected, Sign(ComparePathTexts(c.b, c.a))) << "'" << c.b << "' vs '" << c.a << "'";
    }
}

// A normalizing hook that succeeds. It works on its own copy, since the path it is given is
// constant, and passes the new string to the caller.
RcString NormalizeToUpper(const RcString& path) {
    RcString upper;
    upper.InitCopy(path);
    upper.ToUpper();
    return upper;
}

// A hook whose result breaks the path rules by its trailing backslash, whatever path it gets.
RcString NormalizeToSomethingInvalid(const RcString&) {
    RcString bad;
    bad.InitCStr("C:\\trailing\\");
    return bad;
}

// The result is empty unless a valid path comes out. "c:\dir\" still ends in a backslash after the
// first hook, and the second hook spoils even the valid "C:\fine". TearDown takes the hooks out
// again.
TEST_F(PathsTest, NormalizeValidPathGivesOnlyValidResults) {
    g_PathServices.normalizePath = NormalizeToUpper;
    EXPECT_EQ("C:\\DIR\\A.ZIP:", Take(NormalizeValidPath(Text("c:\\dir\\a.zip:"))));
    EXPECT_EQ("", Take(NormalizeValidPath(Text("c:\\dir\\"))));
    g_PathServices.normalizePath = NormalizeToSomethingInvalid;
    EXPECT_EQ("", Take(NormalizeValidPath(Text("C:\\fine"))));
}

TEST_F(PathsTest, ExpandEnvironmentTextHandlesLongValues) {
    // 1000 characters are far more than MAX_PATH, so the expansion cannot rely on a buffer of that
    // size. With the two brackets the result has 1002.
    const std::string longValue(1000, 'v');
    SetEnvironmentVariableA("VELWIN_PATHS_TEST", longValue.c_str());
    EXPECT_EQ("<" + longValue + ">", Take(ExpandEnvironmentText(Text("<%VELWIN_PATHS_TEST%>"))));
    SetEnvironmentVariableA("VELWIN_PATHS_TEST", "short");
    EXPECT_EQ("x short", Take(ExpandEnvironmentText(Text("x %VELWIN_PATHS_TEST%"))));
    // A variable that is not set stays in the text as written, percent signs included.
    EXPECT_EQ("%VELWIN_NOT_SET_ANYWHERE%", Take(ExpandEnvironmentText(Text("%VELWIN_NOT_SET_ANYWHERE%"))));
    // A null value deletes the variable. The environment belongs to the whole process, so later
    // tests would otherwise still see it.
    SetEnvironmentVariableA("VELWIN_PATHS_TEST", nullptr);
}

// A scratch directory with a long-named directory inside it.
class ShortPathTest : public PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA returns its path with a backslash at the end, so the name is appended
        // directly.
        base = std::string(temp) + "velwin paths test";
        // The blanks and the length keep this name from being a valid 8.3 name, so a short form
        // has to differ from it.
        longDir = base + "\\A rather long directory name.with dots";
        CreateDirectoryA(base.c_str(), nullptr);
        CreateDirectoryA(longDir.c_str(), nullptr);
        // Both are static and outlive the fixture object, so they are set back before each test.
        notifications = 0;
        notifyThread = 0;
    }
    void TearDown() override {
        // The inner directory has to go first, because RemoveDirectoryA removes only empty
        // directories.
        RemoveDirectoryA(longDir.c_str());
        RemoveDirectoryA(base.c_str());
        PathsTest::TearDown();
    }
    // Hook for notifyArchiveDriver. It is static so that it can be installed without an object,
    // which is why the counter and the thread id are static too.
    static void CountNotification() {
        ++notifications;
        notifyThread = GetCurrentThreadId();
    }
    // Asks Windows for the expected value, as the number in a short name depends on what else is
    // in the directory. The function returns 0 on failure and the size needed when the buffer is
    // too small; both become an empty string.
    std::string SystemShortForm(const std::string& path) {
        char buffer[MAX_PATH];
        DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
        return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
    }

    std::string base;
    std::string longDir;
    static int notifications;
    static DWORD notifyThread;
};

int ShortPathTest::notifications = 0;
DWORD ShortPathTest::notifyThread = 0;

// With false as second argument the look-up stays on the calling thread, which the thread id left
// by the hook proves. The driver is notified once.
TEST_F(ShortPathTest, ReplacesThePathByItsShortForm) {
    g_PathServices.notifyArchiveDriver = CountNotification;
    const std::string expected = SystemShortForm(longDir);
    ASSERT_FALSE(expected.empty());
    RcString path;
    path.InitCStr(longDir.c_str());
    EXPECT_TRUE(ToShortPath(&path, false));
    EXPECT_EQ(expected, Take(path));
    EXPECT_EQ(1, notifications);
    EXPECT_EQ(GetCurrentThreadId(), notifyThread);
}

// Shared by the test and its task. It lives on the test's stack, so the test waits for done before
// it reads the outcome.
struct ShortPathRequest {
    RcString path;
    bool result;
    bool done;
};

// Task body for the look-up with true as second argument. The result is stored before done is set,
// because the waiting test reads it as soon as done is true.
void ShortenOnOwnThread(void* argument) {
    ShortPathRequest* request = static_cast<ShortPathRequest*>(argument);
    request->result = ToShortPath(&request->path, true);
    request->done = true;
}

TEST_F(ShortPathTest, LookUpRunsOnAOneShotThreadWhileTheTaskYields) {
    g_PathServices.notifyArchiveDriver = CountNotification;
    const std::string expected = SystemShortForm(longDir);
    ShortPathRequest request;
    request.path.InitCStr(longDir.c_str());
    request.result = false;
    request.done = false;
    CreateTask(ShortenOnOwnThread, &request, kTaskOrdinary);
    ASSERT_TRUE(RunUntil([&] { return request.done; }));
    EXPECT_TRUE(request.result);
    EXPECT_EQ(expected, Take(request.path));
    EXPECT_EQ(1, notifications);
    // The hook ran on a thread other than the one the test runs on, so the look-up did not block
    // it.
    EXPECT_NE(GetCurrentThreadId(), notifyThread);
}

// Wildcards, quotes, bars, control characters and the empty text are turned down before the
// look-up. The path keeps its text, and the count of 0 shows that the driver was not notified.
TEST_F(ShortPathTest, RefusesForbiddenCharactersWithoutAskingTheSystem) {
    g_PathServices.notifyArchiveDriver = CountNotification;
    const char* refused[] = {"C:\\a?b", "C:\\*", "C:\\a\"b", "C:\\a|b", "C:\\a\tb", ""};
    for (const char* text : refused) {
        RcString path;
        path.InitCStr(text);
        EXPECT_FALSE(ToShortPath(&path, true)) << text;
        EXPECT_EQ(text, Take(path));
    }
    EXPECT_EQ(0, notifications);
}

// When the look-up fails, the caller still holds the path it passed in and can go on using it.
TEST_F(ShortPathTest, MissingPathStaysAsItWas) {
    const std::string missing = base + "\\no such directory here";
    RcString path;
    path.InitCStr(missing.c_str());
    EXPECT_FALSE(ToShortPath(&path, false));
    EXPECT_EQ(missing, Take(path));
}

TEST_F(ShortPathTest, ExistingDirectoryCheck) {
    EXPECT_TRUE(IsExistingDirectory(Text(longDir)));
    EXPECT_FALSE(IsExistingDirectory(Text(longDir + "\\missing")));
    // A directory search would find matches for both patterns, the second one being longDir
    // itself. A pattern is still no directory name.
    EXPECT_FALSE(IsExistingDirectory(Text(base + "\\*")));
    EXPECT_FALSE(IsExistingDirectory(Text(base + "\\A rather long*")));
    EXPECT_FALSE(IsExistingDirectory(Text("")));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The first two characters are the drive alone, such as "C:", which counts as an existing
    // directory without a backslash.
    EXPECT_TRUE(IsExistingDirectory(Text(std::string(windows, 2))));
    const std::string file = base + "\\plain.txt";
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    CloseHandle(handle);
    // The name exists but belongs to a file, so existence alone is not enough.
    EXPECT_FALSE(IsExistingDirectory(Text(file)));
    // The file must go before TearDown, which can remove base only when it is empty.
    DeleteFileA(file.c_str());
}

}  // namespace
