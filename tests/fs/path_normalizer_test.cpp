/*
 * Checks how typed paths, and lists of them, are turned into normal form. Normalize and Parse wrap
 * the calls under test and convert between std::string and the counted strings. Stored names come
 * from three sources: none for the missing drive Q:, a real scratch tree on W:, and a map served
 * through the look-up hook. Expected questions are scripted before the call that asks them, and
 * the fixture resets the hooks around each test because they are global.
 */
#include "fs/path_normalizer.h"

#include <windows.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/question_script.h"

namespace {

// Both counted strings are released here, the result only after its text has been copied.
std::string Normalize(const std::string& path, uint32_t flags = 0) {
    RcString text;
    text.InitCStr(path.c_str());
    RcString result = NormalizePath(text, flags, nullptr);
    std::string normal = result.CStr();
    result.Release();
    text.Release();
    return normal;
}

// Keeps the order of the vector, so comparing the result also checks the sorting.
std::vector<std::string> Strings(const SortedVector* vector) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < vector->Count(); ++i) {
        out.push_back(static_cast<const RcString*>(vector->GetAt(i))->CStr());
    }
    return out;
}

// The vector holds pointers to strings it does not free itself: the strings go first, then the
// array, then the vector object.
void FreeStrings(SortedVector* vector) {
    for (int32_t i = 0; i < vector->Count(); ++i) DeleteString(static_cast<RcString*>(vector->GetAt(i)));
    vector->FreeArray();
    delete vector;
}

// Gives null when the list is refused; otherwise the caller must pass the vector to FreeStrings. A
// nonzero fileNames parses names and masks instead of paths.
SortedVector* Parse(const char* text, int fileNames) {
    RcString list;
    list.InitCStr(text);
    SortedVector* paths = ParsePathList(list, nullptr, fileNames);
    list.Release();
    return paths;
}

// Stored names served instead of the disk's, for aliases Wine never makes:
// Wine's 8.3 aliases always hold a '~'.
struct FakeName {
    std::string longName;
    std::string shortName;
};
// Keyed by the whole path in upper case, up to and including the component looked up.
std::map<std::string, FakeName> g_FakeNames;
std::vector<std::string> g_LookedUp;

// Each call is logged before the search, so failed look-ups count as well. On a miss the two
// output strings are left untouched.
int LookUpFakeName(const char* path, RcString* longName, RcString* shortName) {
    g_LookedUp.push_back(path);
    std::string key = path;
    // The cast to an unsigned byte is needed because toupper is undefined for negative char
    // values.
    for (char& c : key) c = char(toupper(uint8_t(c)));
    auto found = g_FakeNames.find(key);
    if (found == g_FakeNames.end()) return 0;
    longName->InitCStr(found->second.longName.c_str());
    shortName->InitCStr(found->second.shortName.c_str());
    return 1;
}

class PathNormalizerTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetPathNormalizerHooks();
        ResetFsErrorTextBox();
        g_FakeNames.clear();
        g_LookedUp.clear();
    }
    void TearDown() override {
        ResetPathNormalizerHooks();
        ResetPathServices();
        TaskSystemTest::TearDown();
    }
};

// Drive Q: does not exist, so no long name replaces what was typed.
struct TextCase {
    const char* typed;
    const char* normal;
};
// A run of n dots climbs n-1 levels. One level above the root still gives the drive, two give the
// empty text: below Q:\a\b four dots climb three levels, one too many, and give "Q:"; below Q:\a
// the same dots are two too many and give "". A container counts as one level, so ".." right
// inside a.zip: lands in the directory that holds it.
const TextCase kTextCases[] = {
    {"c:dir\\..\\name.", "C:\\name"},  // lower-case drive, '\' added, ".." and the final dot
    {"Q:\\a\\b\\....", "Q:"},          // four dots below two directories leave the drive
    {"Q:\\a\\....", ""},               // below one directory they are too many
    {"Q:\\a\\b\\...", "Q:"},
    {"Q:\\a\\b\\c\\...", "Q:\\a"},
    {"Q:\\..", "Q:"},
    {"Q:\\...", ""},
    {"   q:\\dir", "Q:\\dir"},  // leading blanks
    {"Q:\\a. .\\b", "Q:\\a\\b"},  // trailing blanks and dots of a component
    {"Q:\\a\\b .. ", "Q:\\a\\b"},
    {"Q:\\ . \\b", ""},         // only blanks and dots, not a run of dots first
    {"Q:\\a\\. .\\b", ""},
    {"Q:\\a\\  \\b", ""},       // only blanks
    {"Q:\\a\\..  \\b", "Q:\\b"},  // a run of dots loses its blanks
    {"Q:\\a\\.\\b\\.", "Q:\\a\\b"},
    {"Q:\\a\\.. x", "Q:\\a\\.. x"},  // not only dots: a plain name
    {"Q:\\a\\", "Q:\\a"},     // trailing '\'
    {"Q:\\", "Q:"},
    {"Q:", "Q:"},
    {"Q:a.zip:b", "Q:\\a.zip:\\b"},  // ':' always followed by '\'
    {"Q:\\a.zip:", "Q:\\a.zip:"},
    {"Q:\\a .zip .:\\x", "Q:\\a .zip:\\x"},
    {"Q:\\a.zip:\\..", "Q:"},          // out of a container into its directory
    {"Q:\\d\\a.zip:\\in\\..\\..", "Q:\\d"},
    {"q:\\A\\b", "Q:\\A\\b"},  // only the drive letter changes case
};

TEST_F(PathNormalizerTest, NormalizesTypedTextAsTheTableSays) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.normal, Normalize(c.typed));
    }
}

TEST_F(PathNormalizerTest, InstalledNormalizerServesTheFoundation) {
    // NormalizeValidPath belongs to the foundation and reaches this normalizer only once it is
    // installed; TearDown resets the path services again.
    InstallPathNormalizer();
    RcString typed;
    typed.InitCStr("c:dir\\..\\name.");
    RcString normal = NormalizeValidPath(typed);
    EXPECT_STREQ("C:\\name", normal.CStr());
    normal.Release();
    typed.Release();
}

// A scratch folder on the build drive with long and mixed-case names.
class LongNameTest : public PathNormalizerTest {
protected:
    void SetUp() override {
        PathNormalizerTest::SetUp();
        // The results of the directory calls are ignored, since the folders may be left from an
        // earlier run. Creating the file fails if either is missing, so the assertion below covers
        // them too.
        CreateDirectoryA(kRoot, nullptr);
        CreateDirectoryA((std::string(kRoot) + "\\Long Directory Name").c_str(), nullptr);
        HANDLE file = CreateFileA(File().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
    }
    void TearDown() override {
        // Goes from the inside out, because RemoveDirectoryA removes only empty directories.
        DeleteFileA(File().c_str());
        RemoveDirectoryA((std::string(kRoot) + "\\Long Directory Name").c_str());
        RemoveDirectoryA(kRoot);
        PathNormalizerTest::TearDown();
    }
    static std::string File() { return std::string(kRoot) + "\\Long Directory Name\\Mixed Case File.txt"; }
    static constexpr const char* kRoot = "W:\\normalizer_scratch";
};

TEST_F(LongNameTest, ComponentsTakeTheirStoredSpelling) {
    EXPECT_EQ(File(), Normalize("w:\\NORMALIZER_SCRATCH\\long directory name\\MIXED CASE FILE.TXT"));
}

TEST_F(LongNameTest, TheLastComponentKeepsItsTypedCaseOnRequest) {
    EXPECT_EQ(std::string(kRoot) + "\\Long Directory Name\\MIXED CASE FILE.TXT",
              Normalize("w:\\NORMALIZER_SCRATCH\\long directory name\\MIXED CASE FILE.TXT",
                        kNormalizeKeepLastCase));
    // The trailing '\' is dropped first, so the directory becomes the last component and is the
    // one that keeps its typed case.
    EXPECT_EQ(std::string(kRoot) + "\\long directory name",
              Normalize("w:\\NORMALIZER_SCRATCH\\long directory name\\", kNormalizeKeepLastCase));
}

TEST_F(LongNameTest, ShortAliasesBecomeLongNamesWithoutAQuestion) {
    char shortPath[MAX_PATH];
    // Zero means failure, in which case the buffer could not be used.
    DWORD length = GetShortPathNameA(File().c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    // Wine's aliases carry a '~', which marks a deliberate alias: no question
    // even with flag 8.
    EXPECT_NE(std::string::npos, std::string(shortPath).find('~'));
    EXPECT_EQ(File(), Normalize(shortPath, kNormalizeAskShortAlias));
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(LongNameTest, AComponentNotFoundLeavesTheRestAsTyped) {
    // The parent before the gap already has its stored spelling. The file name stays in lower
    // case, as nothing below a missing directory can be looked up.
    EXPECT_EQ(std::string(kRoot) + "\\Long Directory Name\\missing\\mixed case file.txt",
              Normalize("W:\\normalizer_scratch\\long directory name\\missing\\mixed case file.txt"));
}

TEST_F(PathNormalizerTest, ShortAliasAsksWithFlag8AndKeepsTheTypedRestOnShort) {
    g_PathNormalizerHooks.lookUpStoredName = LookUpFakeName;
    g_FakeNames["Q:\\PROGFILE"] = {"Program Files", "PROGFILE"};
    // This key holds the long parent name because the second component is looked up after the
    // first has been replaced.
    g_FakeNames["Q:\\PROGRAM FILES\\DATA"] = {"Data", ""};

    Questions().Expect(QuestionKind::Confirm, 124, IDYES);
    EXPECT_EQ("Q:\\Program Files\\Data", Normalize("q:\\progfile\\data", kNormalizeAskShortAlias));
    ASSERT_EQ(1u, Questions().Recorded().size());
    const std::string& asked = Questions().Recorded()[0].text;
    EXPECT_NE(std::string::npos, asked.find("Q:\\progfile")) << asked;
    EXPECT_NE(std::string::npos, asked.find("Program Files")) << asked;
    EXPECT_NE(std::string::npos, asked.find("PROGFILE")) << asked;

    g_LookedUp.clear();
    // A refusal keeps the alias and what follows as typed; only the drive letter is still put in
    // upper case.
    Questions().Expect(QuestionKind::Confirm, 124, IDNO);
    EXPECT_EQ("Q:\\progfile\\data", Normalize("q:\\progfile\\data", kNormalizeAskShortAlias));
    EXPECT_EQ(1u, g_LookedUp.size());  // the replacement stopped there

    // Without flag 8 the long name is taken silently.
    EXPECT_EQ("Q:\\Program Files\\Data", Normalize("q:\\progfile\\data"));
}

TEST_F(PathNormalizerTest, NoAliasQuestionForTildeNamesOrNamesThatAreTheirOwnAlias) {
    g_PathNormalizerHooks.lookUpStoredName = LookUpFakeName;
    g_FakeNames["Q:\\PROGFI~1"] = {"Program Files", "PROGFI~1"};
    // Here the typed name equals both the alias and, apart from case, the long name, so there is
    // nothing to ask about.
    g_FakeNames["Q:\\README.TXT"] = {"readme.txt", "README.TXT"};
    EXPECT_EQ("Q:\\Program Files", Normalize("Q:\\progfi~1", kNormalizeAskShortAlias));
    EXPECT_EQ("Q:\\readme.txt", Normalize("Q:\\README.TXT", kNormalizeAskShortAlias));
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(PathNormalizerTest, InvalidPathsAreNotLookedUp) {
    g_PathNormalizerHooks.lookUpStoredName = LookUpFakeName;
    EXPECT_EQ("Q:\\a\\", Normalize("Q:\\a\\\\"));  // an empty component stays and is not valid
    // A path without a drive comes back unchanged.
    EXPECT_EQ("abc\\def", Normalize("abc\\def"));
    EXPECT_TRUE(g_LookedUp.empty());
}

TEST_F(PathNormalizerTest, PathListSplitsTrimsNormalisesAndSorts) {
    // The blank piece between the bars is skipped, and the order of the result does not depend on
    // the typed order.
    SortedVector* paths = Parse("  q:\\b\\ | Q:\\A. |   | c:x\\..\\y", 0);
    ASSERT_NE(nullptr, paths);
    EXPECT_EQ((std::vector<std::string>{"C:\\y", "Q:\\A", "Q:\\b"}), Strings(paths));
    FreeStrings(paths);
}

TEST_F(PathNormalizerTest, PathListRefusesAnInvalidPathWithItsText) {
    // One invalid path refuses the whole list. The message quotes that path, and no vector is
    // returned that would need freeing.
    Questions().ExpectText(QuestionKind::Message, "\"Q:\\a*b\"\nis not a valid path.", IDOK);
    EXPECT_EQ(nullptr, Parse("Q:\\good|Q:\\a*b|Q:\\later", 0));
}

TEST_F(PathNormalizerTest, EmptyPathListIsRefusedWithAMessage) {
    Questions().ExpectText(QuestionKind::Message, GetText(160).CStr(), IDOK);
    // Pieces of blanks alone count as no path at all, so this list is empty despite its separator.
    EXPECT_EQ(nullptr, Parse("  |   ", 0));
}

TEST_F(PathNormalizerTest, NameListKeepsMasksAsTyped) {
    SortedVector* names = Parse("*.txt | a?c|*. ", 1);
    // Blanks around a name are trimmed, but "*." keeps the final dot that a path component would
    // lose.
    ASSERT_NE(nullptr, names);
    EXPECT_EQ((std::vector<std::string>{"*.", "*.txt", "a?c"}), Strings(names));
    FreeStrings(names);

    SortedVector* none = Parse("   ", 1);
    ASSERT_NE(nullptr, none);  // an empty name list is no error
    EXPECT_EQ(0, none->Count());
    FreeStrings(none);

    // Wildcards are allowed in a name list but '<' is not, and the valid mask before it does not
    // save the list.
    EXPECT_EQ(nullptr, Parse("*.txt|a<b", 1));
}

}  // namespace
