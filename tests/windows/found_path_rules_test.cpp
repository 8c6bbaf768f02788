// The path rules of a find's result list: where a recorded directory's
// parent ends, and which recorded paths a renamed directory carries along.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "windows/search/found_path_rules.h"

namespace {

// A count of 0 compares equal, which the cases with an empty old path rely on.
bool ExactBytes(const char* a, const char* b, int32_t count) { return std::memcmp(a, b, size_t(count)) == 0; }

bool AnyCase(const char* a, const char* b, int32_t count) {
    // The casts matter because toupper is undefined for negative values, which a plain char above
    // 127 can have. Both texts must have at least count characters.
    for (int32_t i = 0; i < count; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int32_t ParentLength(const std::string& path) { return FoundParentLength(path.data(), int32_t(path.size())); }

bool AtOrBelow(const std::string& path, const std::string& old, FoundCharsEqual equal) {
    return FoundPathIsAtOrBelow(path.data(), int32_t(path.size()), old.data(), int32_t(old.size()), equal);
}

TEST(FoundPathRulesTest, TheParentEndsAtTheLastBackslashAndTheRootHasNone) {
    struct Case {
        std::string path;
        std::string parent;
    };
    // The length is the position of the last backslash: in \A\B\C it is at 4, which leaves \A\B.
    // In \A it is at 0, so the parent is the empty root path, and the empty path gives 0 as well.
    const Case cases[] = {
        {"\\A\\B\\C", "\\A\\B"},
        {"\\A\\B", "\\A"},
        {"\\A", ""},
        {"", ""},
        {"\\LONG NAME.DIR\\X", "\\LONG NAME.DIR"},
        {"\\A\\B.ZIP\\C", "\\A\\B.ZIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.parent, c.path.substr(0, size_t(ParentLength(c.path))));
    }
}

// Climbing by parent lengths from any path ends at the root in as many steps
// as the path has components.
TEST(FoundPathRulesTest, ClimbingFromADeepPathReachesTheRoot) {
    std::string path;
    for (int i = 0; i < 200; ++i) path += "\\D" + std::to_string(i);
    int32_t length = int32_t(path.size());
    int steps = 0;
    while (length > 0) {
        const int32_t parent = FoundParentLength(path.data(), length);
        // Each parent must be strictly shorter, or the climb would never end.
        ASSERT_LT(parent, length);
        length = parent;
        ++steps;
    }
    EXPECT_EQ(200, steps);
}

TEST(FoundPathRulesTest, APathIsAtOrBelowTheOldPathOnlyAtAComponentBoundary) {
    struct Case {
        std::string path;
        std::string old;
        bool exact;
        bool anyCase;
    };
    // \A\BC begins with \A\B, but the next character is C and not a backslash, so it is a sibling
    // and must not be carried along. An empty old path is the root, and every path lies at or
    // below it.
    const Case cases[] = {
        {"\\A\\B", "\\A\\B", true, true},
        {"\\A\\B\\C", "\\A\\B", true, true},
        {"\\A\\B\\C\\D", "\\A\\B", true, true},
        {"\\A\\BC", "\\A\\B", false, false},
        {"\\A\\B.OLD", "\\A\\B", false, false},
        {"\\A", "\\A\\B", false, false},
        {"\\X\\B", "\\A\\B", false, false},
        {"\\a\\b\\c", "\\A\\B", false, true},
        {"", "", true, true},
        {"\\A", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " below " + c.old);
        EXPECT_EQ(c.exact, AtOrBelow(c.path, c.old, ExactBytes));
        EXPECT_EQ(c.anyCase, AtOrBelow(c.path, c.old, AnyCase));
    }
}

}  // namespace
