/*
 * Checks the copy dialog's rules as plain functions, without a window or a task, mostly from
 * tables of inputs and expected results. The attribute word gives each button one hex digit in its
 * upper half, and a click steps that digit. The path rules write into a buffer of the caller: a
 * target renamed for an archive type, and the directory tail that all sources share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/copy/copy_dialog_rules.h"

namespace {

// Button numbers, not digit positions: read-only has the top digit (bits 28 to 31), while hidden,
// system and archive start at bits 16, 20 and 24.
constexpr int32_t kReadOnly = 0, kHidden = 1, kSystem = 2, kArchive = 3;

// Code 0 keeps, 1 clears and 2 sets. In the last row archive's digit F steps to 0, while
// read-only's 2 stays.
TEST(CopyDialogRules, APlainClickCyclesKeepClearSetAndTheLowHalfStaysZero) {
    struct Case {
        int32_t button;
        uint32_t word;
        uint32_t after;
        char markAfter;
    } cases[] = {
        {kReadOnly, 0x00000000u, 0x10000000u, '-'}, {kReadOnly, 0x10000000u, 0x20000000u, 'R'},
        {kReadOnly, 0x20000000u, 0x00000000u, '?'}, {kHidden, 0x0000FFFFu, 0x00010000u, '-'},
        {kSystem, 0x00200000u, 0x00000000u, '?'},   {kArchive, 0x01000000u, 0x02000000u, 'A'},
        {kArchive, 0x2F000000u, 0x20000000u, '?'},  // a stray code counts as keep
    };
    for (const Case& c : cases) {
        const uint32_t after = AdvanceAttributeButton(c.word, c.button);
        EXPECT_EQ(c.after, after) << c.button << " " << std::hex << c.word;
        EXPECT_EQ(c.markAfter, AttributeButtonMark(after, c.button)) << c.button;
    }
}

TEST(CopyDialogRules, EachButtonShowsItsOwnLetterWhenSet) {
    const uint32_t allSet = 0x22220000u;
    EXPECT_EQ(std::string("RHSA"), std::string({AttributeButtonMark(allSet, kReadOnly), AttributeButtonMark(allSet, kHidden),
                                                AttributeButtonMark(allSet, kSystem), AttributeButtonMark(allSet, kArchive)}));
    EXPECT_EQ(0x22120000u, WithAttributeButtonCode(allSet, kSystem, 1));
}

TEST(CopyDialogRules, TheArchiveTypeMenuCutsTheLastExtensionAndATrailingColon) {
    struct Case {
        const char* target;
        bool valid;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"C:\\DATA\\WORK", true, ".ZIP", "C:\\DATA\\WORK.ZIP"},
        {"C:\\DATA\\WORK.LZH", true, ".ZIP", "C:\\DATA\\WORK.ZIP"},
        {"C:\\DATA\\A.B.TAR", true, ".TGZ", "C:\\DATA\\A.B.TGZ"},
        {"C:\\DATA\\OLD.ZIP:", true, ".LZH", "C:\\DATA\\OLD.LZH"},
        {"C:\\V1.0\\WORK", true, ".ZIP", "C:\\V1.0\\WORK.ZIP"},  // a dot further up stays
        {"C:", true, ".ZIP", "C:.ZIP"},                           // too short to cut
        {"no.path:", false, ".ZIP", "no.path:.ZIP"},             // invalid: only appended
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_EQ(1, ArchiveTypeTarget(c.target, c.valid, c.suffix, '.', out, sizeof out)) << c.target;
        EXPECT_STREQ(c.expected, out) << c.target;
    }
    // The full result, C:\LONGNAME.ZIP, needs 16 bytes with its terminator, so 8 are too few and
    // the call reports 0.
    char small[8];
    EXPECT_EQ(0, ArchiveTypeTarget("C:\\LONGNAME", true, ".ZIP", '.', small, sizeof small));
}

TEST(CopyDialogRules, TheRebuiltPathPartIsWhatAllSourceDirectoriesEndWith) {
    struct Case {
        const char* first;
        std::vector<const char*> others;
        const char* expected;
    } cases[] = {
        {"\\X\\Work\\Old", {"\\Y\\Work\\Old"}, "\\Work\\Old"},
        {"\\Data\\Work\\Old", {}, "\\Data\\Work\\Old"},
        {"\\A\\B", {"\\C\\D"}, ""},
        {"\\A\\Work\\Old", {"\\B\\Work\\Old", "\\Old"}, "\\Old"},
        {"\\A\\Old", {"\\BOld"}, ""},  // a name ending alike is no common part
        {"\\", {"\\"}, ""},
    };
    for (const Case& c : cases) {
        char part[64];
        // The constructor puts the first directory into part and each Meet shortens it there:
        // \A\Work\Old becomes \Work\Old after \B\Work\Old, then \Old after \Old. With no others it
        // stays whole.
        TrailingPathPart trailing(c.first, part, sizeof part);
        for (const char* other : c.others) trailing.Meet(other);
        EXPECT_STREQ(c.expected, part) << c.first;
    }
}

}  // namespace
