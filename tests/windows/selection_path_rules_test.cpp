// The file-selection dialog's path rules on plain strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "windows/selection/selection_path_rules.h"

namespace {

// Tables of literal paths are run through the path rules and the results compared. The rules take
// a pointer and an explicit length, so Length measures each literal before the call, and they
// answer with an index, a length or a step into the same text, from which the tests cut the
// expected piece. No dialog or disk is involved, and the cases share no state.
int32_t Length(const char* text) { return int32_t(std::strlen(text)); }

// In "T:\A.ZIP:\DIR" the drive colon is at 1 and the archive's at 8. Starting at 2 steps over the
// drive and finds 8, while starting at 9, just past that colon, finds no further container and
// gives -1.
TEST(SelectionPathRules, TheNextContainerBeginsAtTheFirstColonAfterTheRoot) {
    struct Case {
        const char* path;
        int32_t from;
        int32_t colon;
    } const cases[] = {
        {"T:\\A.ZIP:\\DIR", 2, 8},
        {"T:\\A.ZIP:\\DIR", 9, -1},
        {"T:\\N.VEL:\\A.ZIP:\\SUB", 9, 15},
        {"T:\\SUB", 2, -1},
        {"T:", 2, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.colon, FindColonFrom(c.path, Length(c.path), c.from)) << c.path;
}

// The last character decides the container case: a path ending in a colon after the drive leaves
// the container, another path below the drive loses a component, and a bare drive or empty path
// falls back to the default root.
TEST(SelectionPathRules, AnUnreadableDirectoryGivesWayUpwards) {
    struct Case {
        const char* path;
        SelectionUpStep step;
        std::string containerDirectory;  // for container roots
    } const cases[] = {
        {"T:", SelectionUpStep::kDefaultRoot, ""},
        {"", SelectionUpStep::kDefaultRoot, ""},
        {"T:\\SUB", SelectionUpStep::kParentDirectory, ""},
        {"T:\\A.ZIP:\\DIR", SelectionUpStep::kParentDirectory, ""},
        {"T:\\A.ZIP:", SelectionUpStep::kContainerDirectory, "T:"},
        {"T:\\SUB\\DEEP\\A.ZIP:", SelectionUpStep::kContainerDirectory, "T:\\SUB\\DEEP"},
        // A container inside a container: the directory holding the inner
        // file is the outer container's root.
        {"T:\\N.VEL:\\A.ZIP:", SelectionUpStep::kContainerDirectory, "T:\\N.VEL:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.step, ChooseUpStep(c.path, Length(c.path))) << c.path;
        // The length is asked for container roots only, the one step that uses it. For "T:\A.ZIP:"
        // it is 2, which cuts out "T:".
        if (c.step == SelectionUpStep::kContainerDirectory)
            EXPECT_EQ(c.containerDirectory,
                      std::string(c.path, size_t(ContainerDirectoryLength(c.path, Length(c.path)))))
                << c.path;
    }
}

// The directory is matched without regard to case and must end at a component boundary, so
// "T:\SUBWAY\X" names nothing below "T:\SUB". The name keeps the path's own case, and deeper
// components are dropped.
TEST(SelectionPathRules, APathNamesTheEntryRightBelowTheShownDirectory) {
    struct Case {
        const char* path;
        const char* directory;
        std::string name;
    } const cases[] = {
        {"C:\\A.ZIP:\\DIR\\X.TXT", "C:\\A.ZIP:\\DIR", "X.TXT"},
        {"c:\\a.zip:\\dir\\x.txt", "C:\\A.ZIP:\\DIR", "x.txt"},
        {"T:\\SUB\\GONE\\DEEPER", "T:\\SUB", "GONE"},
        {"T:\\SUB\\B.ZIP:\\X", "T:\\SUB", "B.ZIP"},
        {"T:\\SUB", "T:\\SUB", ""},
        {"T:\\SUBWAY\\X", "T:\\SUB", ""},
        {"Q:\\ELSEWHERE", "T:", ""},
        {"T:\\", "T:", ""},
    };
    for (const Case& c : cases) {
        int32_t start = -1;
        const int32_t length = NamedEntrySpan(c.path, Length(c.path), c.directory, Length(c.directory), &start);
        // A length of 0 means no entry is named. The start is then left out of the sum, so the
        // check does not depend on what it holds.
        EXPECT_EQ(c.name, std::string(c.path + (length > 0 ? start : 0), size_t(length))) << c.path;
    }
}

// Kind and path both count. Kind -3 gives true for "T:\SUB\X.TXT" but false for a path ending in a
// container's colon, and for the same file path -9000 gives true where -8999 gives false.
TEST(SelectionPathRules, AFileChoiceIsRememberedByItsDirectory) {
    struct Case {
        int32_t kind;
        const char* path;
        bool directoryPart;
    } const cases[] = {
        {-3, "T:\\SUB\\X.TXT", true},
        {-9040, "T:\\SUB\\X.TXT", true},
        {-9000, "T:\\SUB\\X.TXT", true},
        {-3, "T:\\SUB\\A.ZIP:", false},
        {-9037, "T:\\SUB", false},
        {-1, "T:\\SUB", false},
        {-2, "T:", false},
        {-8999, "T:\\SUB\\X.TXT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.directoryPart, RemembersDirectoryPart(c.kind, c.path, Length(c.path))) << c.kind << " " << c.path;
}

}  // namespace
