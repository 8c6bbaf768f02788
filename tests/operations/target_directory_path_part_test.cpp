// The part of the source path a copy rebuilds below its target: the common
// trailing levels of the sources, the rows the dialog offers of them and
// the part each row gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "operations/copy/source_path_part.h"

namespace {

// The path functions take a pointer with an int32_t length, so strlen's size_t is narrowed here
// once; the paths in these tests are short literals.
int32_t Length(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

// `common` is spelled as in `first`, because the test cuts the result out of that string:
// \X\WORK\old against \Y\Work\Old gives \WORK\old. An empty `common` means no shared level.
struct TrailingCase {
    const char* name;
    const char* first;
    const char* second;
    const char* common;
};

const TrailingCase kTrailingCases[] = {
    {"one source set", "\\Data\\Work\\Old", "\\Data\\Work\\Old", "\\Data\\Work\\Old"},
    {"two sets below other directories", "\\X\\Work\\Old", "\\Y\\Work\\Old", "\\Work\\Old"},
    {"case does not matter", "\\X\\WORK\\old", "\\Y\\Work\\Old", "\\WORK\\old"},
    {"a trailing separator is no level", "\\X\\Work\\Old\\", "\\Y\\Work\\Old", "\\Work\\Old"},
    {"the last levels differ", "\\Data\\Work\\Old", "\\Data\\Work\\New", ""},
    {"a level ending alike is no common level", "\\Data\\Bold", "\\Data\\Old", ""},
    {"a root has no levels", "\\", "\\Data", ""},
    {"a shorter path inside the other's end", "\\Old", "\\Work\\Old", "\\Old"},
};

TEST(SourcePathPartTest, TheCommonPartIsTheWholeLevelsBothSourcesEndIn) {
    for (const TrailingCase& c : kTrailingCases) {
        const TrailingPart part = CommonTrailingPart(c.first, Length(c.first), c.second, Length(c.second));
        // The result is an offset and a length into `first`, not a copy. For \X\Work\Old against
        // \Y\Work\Old that is start 2, length 9. With length 0 the start must still lie within the
        // string.
        EXPECT_EQ(std::string(c.first + part.start, part.length), c.common) << c.name;
    }
}

struct RowView {
    int32_t level;
    std::string name;
    bool last;
    // EXPECT_EQ on the vectors compares their elements through this operator.
    bool operator==(const RowView& other) const {
        return level == other.level && name == other.name && last == other.last;
    }
};

std::vector<RowView> RowsOf(const char* part) {
    std::vector<RowView> rows;
    const int32_t count = CountPathPartRows(part, Length(part));
    for (int32_t row = 0; row < count; ++row) {
        const PathPartRow r = GetPathPartRow(part, Length(part), row);
        // Only ordinary rows are cut from the part, separator included: row 1 of \Data\Work\Old is
        // start 5, length 5. The last row gets a fixed name, so its start and length go unchecked.
        rows.push_back({r.level, r.last ? std::string("\\") : std::string(part + r.start, r.length), r.last});
    }
    return rows;
}

TEST(SourcePathPartTest, EachLevelIsARowIndentedByItsDepthAndTheLastRowIsTheSeparator) {
    const std::vector<RowView> expected = {
        {0, "\\Data", false}, {1, "\\Work", false}, {2, "\\Old", false}, {3, "\\", true}};
    EXPECT_EQ(RowsOf("\\Data\\Work\\Old"), expected);
    EXPECT_TRUE(RowsOf("").empty()) << "an empty part opens no dialog";
}

struct FromRowCase {
    const char* name;
    int32_t row;
    const char* rebuilt;
};

TEST(SourcePathPartTest, AChosenRowKeepsTheLevelsFromItOn) {
    const char* part = "\\Data\\Work\\Old";
    const FromRowCase cases[] = {
        {"the first level", 0, "\\Data\\Work\\Old\\"},
        {"the row of Work", 1, "\\Work\\Old\\"},
        {"the last level", 2, "\\Old\\"},
        {"the last row rebuilds nothing", 3, "\\"},
    };
    for (const FromRowCase& c : cases) {
        char out[64];
        const int32_t length = PathPartFromRow(part, Length(part), c.row, out, sizeof out);
        EXPECT_STREQ(out, c.rebuilt) << c.name;
        EXPECT_EQ(length, Length(c.rebuilt)) << c.name;
    }
}

TEST(SourcePathPartTest, APartThatDoesNotFitIsRefused) {
    const char* part = "\\Data\\Work\\Old";
    char out[6];
    // Row 1 needs 10 characters and a zero, 11 bytes against the 6 available.
    EXPECT_EQ(PathPartFromRow(part, Length(part), 1, out, sizeof out), -1);
    EXPECT_EQ(PathPartFromRow(part, Length(part), 3, out, 2), 1) << "'\\' and its zero fit in two bytes";
}

}  // namespace
