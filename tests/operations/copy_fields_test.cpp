// The copy dialog's field rules and the attribute word: plain rules without
// windows, built and run natively as well as under Wine.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "operations/copy/attribute_changes.h"
#include "operations/copy/copy_fields.h"

namespace {

// One row of the field table: the members up to kind go into the input in this order, and the want
// members and the two flags are compared with the output after one call.
struct FieldCase {
    const char* what;
    const char* s;
    // Set in one row only, where E:\z wins over the stored target D:\t. With it empty and both
    // fields stored, the path in s replaces both.
    const char* t0;
    const char* source;
    const char* target;
    const char* pattern;
    // The rows use -3 where the source is one file and -1 for the others.
    int32_t kind;
    const char* wantSource;
    const char* wantTarget;
    const char* wantPattern;
    // Differs from kind only for a file without a target: C:\x\A.ZIP goes in as -3 and comes out
    // as C:\x\A.ZIP: with -1, while the target becomes C:\x\A.
    int32_t wantKind;
    bool browseSource;
    // Expected when the target ends empty but a source is there. With both empty only browseSource
    // is set.
    bool browseTarget;
};

TEST(CopyFieldsTest, TheCommandAndTheStoredFieldsGiveTheFields) {
    const FieldCase cases[] = {
        {"the keyword empties the target", "C:\\a", "", "", " none ", "*.*", -1,
         "C:\\a", "", "*.*", -1, false, true},
        {"a dot target lies beside a file source", "C:\\dir\\f.txt", "", "", ".\\bak", "*.*", -3,
         "C:\\dir\\f.txt", "C:\\dir.\\bak", "f.txt", -3, false, false},
        {"a dot target lies in a directory source", "C:\\dir", "", "", " .\\out ", "*.*", -1,
         "C:\\dir", "C:\\dir.\\out", "*.*", -1, false, false},
        {"a file without target is extracted into its name", "C:\\x\\A.ZIP", "", "", "", "*.*", -3,
         "C:\\x\\A.ZIP:", "C:\\x\\A", "*.*", -1, false, false},
        {"a file without extension", "C:\\x\\data", "", "", "", "*.*", -3,
         "C:\\x\\data:", "C:\\x\\data", "*.*", -1, false, false},
        {"a directory without target gets the suffix", "C:\\x\\d", "", "", "", "*.*", -1,
         "C:\\x\\d", "C:\\x\\d.ZIP", "*.*", -1, false, false},
        {"a stored target stays when the source field is empty", "C:\\a", "", "", "D:\\t", "*.*", -1,
         "C:\\a", "D:\\t", "*.*", -1, false, false},
        {"both fields stored: the command's path goes to both", "C:\\a", "", "C:\\old", "D:\\t", "*.*", -1,
         "C:\\a", "C:\\a", "*.*", -1, false, false},
        {"arguments give the target", "C:\\a", "E:\\z", "C:\\old", "D:\\t", "*.*", -1,
         "C:\\a", "E:\\z", "*.*", -1, false, false},
        {"nothing given: the source is browsed", "", "", "", "", "*.*", -1,
         "", "", "*.*", -1, true, false},
        {"stored fields without a command stay", "", "", "C:\\s", "", "*.*", -1,
         "C:\\s", "", "*.*", -1, false, true},
        {"one file shows its name for '*'", "C:\\d\\n.c", "", "", "D:\\", "*", -3,
         "C:\\d\\n.c", "D:\\", "n.c", -3, false, false},
        {"one file shows its name for blanks", "C:\\d\\n.c", "", "", "D:\\", "   ", -3,
         "C:\\d\\n.c", "D:\\", "n.c", -3, false, false},
        {"another pattern stays", "C:\\d\\n.c", "", "", "D:\\", "*.BAK", -3,
         "C:\\d\\n.c", "D:\\", "*.BAK", -3, false, false},
    };
    for (const FieldCase& c : cases) {
        // The fixed strings are the keyword, the suffix and a pattern. The keyword matches without
        // regard to case or outer blanks, so " none " empties the target, and the suffix turns
        // C:\x\d into C:\x\d.ZIP.
        CopyFieldInput in = {c.s, c.t0, c.source, c.target, c.pattern, c.kind, "NONE", ".ZIP", "*.*"};
        CopyFieldOutput out;
        EXPECT_EQ(1, ComputeCopyFields(in, &out)) << c.what;
        EXPECT_STREQ(c.wantSource, out.sourceField) << c.what;
        EXPECT_STREQ(c.wantTarget, out.targetField) << c.what;
        EXPECT_STREQ(c.wantPattern, out.patternField) << c.what;
        EXPECT_EQ(c.wantKind, out.pathKind) << c.what;
        EXPECT_EQ(c.browseSource, out.browseSource) << c.what;
        EXPECT_EQ(c.browseTarget, out.browseTargetFromOtherWindow) << c.what;
    }
}

TEST(CopyFieldsTest, AFieldTooLongForItsRoomLeavesTheFieldsAsLoaded) {
    // Three characters longer than kCopyFieldSize, even before the terminating zero.
    const std::string longPath = "C:\\" + std::string(kCopyFieldSize, 'x');
    CopyFieldInput in = {longPath.c_str(), "", "C:\\s", "", "*.*", -1, "NONE", ".ZIP", "*.*"};
    CopyFieldOutput out;
    EXPECT_EQ(0, ComputeCopyFields(in, &out));
    // The stored source comes back whole, not a cut piece of the long path.
    EXPECT_STREQ("C:\\s", out.sourceField);
    EXPECT_STREQ("", out.targetField);
}

// The attribute word: 1 clears, 2 sets, other codes keep; the low bits
// pass.
TEST(AttributeChangesTest, CodesClearSetOrKeepTheirBit) {
    struct Case {
        int32_t attributes;
        // One hex digit for each attribute, from the top: read-only, archive, system, hidden. So
        // 0x22220000 adds 0x01, 0x20, 0x04 and 0x02 to 0x10, which gives 0x37.
        uint32_t word;
        int32_t expected;
    };
    const Case cases[] = {
        {0x21, 0x00000000u, 0x21},
        {0x21, 0x10000000u, 0x20},  // read-only cleared
        {0x00, 0x20000000u, 0x01},  // read-only set
        {0x20, 0x01000000u, 0x00},  // archive cleared
        {0x00, 0x00200000u, 0x04},  // system set
        {0x02, 0x00010000u, 0x00},  // hidden cleared
        {0x27, 0x33333333u, 0x27},  // code 3: keep
        {0x10, 0x22220000u, 0x37},  // the directory bit passes
    };
    for (const Case& c : cases) {
        // A failing row is named by its word in hex, as the table writes it.
        EXPECT_EQ(c.expected, ApplyAttributeChanges(c.attributes, c.word)) << std::hex << c.word;
    }
}

}  // namespace
