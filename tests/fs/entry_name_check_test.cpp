/*
 * Checks the verdict of CheckEntryName and the name it leaves in the string it is given. A table
 * covers the single rules and feeds the same text to CheckEntryNameBytes, which gets just a
 * pointer and a size. A second test walks a shared list of hostile names and works out the
 * expected verdict from whether the safe name equals the stored one.
 */
#include "fs/entry_name_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hostile_entry_names.h"
#include "tests/support/string_helpers.h"

namespace {

struct NameCase {
    const char* input;
    int32_t verdict;
    const char* result;  // the mended name (ignored when refused)
    // Left at -1, the byte form must give the same verdict as the string form; a value of 0 or
    // more replaces it.
    int32_t bytesVerdict = -1;  // CheckEntryNameBytes when it differs
};

class EntryNameCheckTest : public testing::TestWithParam<NameCase> {};

TEST_P(EntryNameCheckTest, NamesNeverLeaveTheirDirectory) {
    const NameCase& c = GetParam();
    RcString name;
    name.InitCStr(c.input);
    EXPECT_EQ(c.verdict, CheckEntryName(&name));
    if (c.verdict != kEntryNameRefused) {
        EXPECT_EQ(std::string(c.result), Str(name));
    }
    name.Release();

    // The byte form edits its buffer in place, so it gets its own copy, whose length cannot
    // change. "name." would lose a byte and "CON" would gain one, so those rows are mapped as
    // strings but refused as bytes. For the empty row &bytes[0] is the terminator, still a valid
    // address.
    std::string bytes(c.input);
    EXPECT_EQ(c.bytesVerdict >= 0 ? c.bytesVerdict : c.verdict,
              CheckEntryNameBytes(&bytes[0], static_cast<int32_t>(bytes.size())));
    if (c.verdict == kEntryNameMapped && c.bytesVerdict < 0) {
        EXPECT_EQ(std::string(c.result), bytes);
    }
}

// Device names match in any case and with an extension, but with just one digit: "com1" is mended
// while "com10" and "console" pass. The bytes B9, B2 and B3 count as such a digit, BC does not.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryNameCheckTest,
    testing::Values(NameCase{"readme.txt", kEntryNameAccepted, "readme.txt"},
                    NameCase{"Long file name.txt", kEntryNameAccepted, "Long file name.txt"},
                    NameCase{".profile", kEntryNameAccepted, ".profile"},
                    NameCase{"", kEntryNameRefused, ""},
                    NameCase{".", kEntryNameRefused, ""},
                    NameCase{"..", kEntryNameRefused, ""},
                    NameCase{"...", kEntryNameRefused, ""},
                    NameCase{". .", kEntryNameRefused, ""},
                    NameCase{"..\\x", kEntryNameMapped, "___x"},
                    NameCase{"../x", kEntryNameMapped, "___x"},
                    NameCase{"C:x", kEntryNameMapped, "C_x"},
                    NameCase{"a:b", kEntryNameMapped, "a_b"},
                    NameCase{"\\", kEntryNameMapped, "_"},
                    NameCase{"tab\there", kEntryNameMapped, "tab_here"},
                    NameCase{"star*?\"<>|", kEntryNameMapped, "star______"},
                    NameCase{"name.", kEntryNameMapped, "name", kEntryNameRefused},
                    NameCase{"name ", kEntryNameMapped, "name", kEntryNameRefused},
                    NameCase{"a..b", kEntryNameMapped, "a__b"},
                    NameCase{"CON", kEntryNameMapped, "_CON", kEntryNameRefused},
                    NameCase{"nul.txt", kEntryNameMapped, "_nul.txt", kEntryNameRefused},
                    NameCase{"com1", kEntryNameMapped, "_com1", kEntryNameRefused},
                    NameCase{"console", kEntryNameAccepted, "console"},
                    NameCase{"com10", kEntryNameAccepted, "com10"},
                    NameCase{"COM\xB9", kEntryNameMapped, "_COM\xB9", kEntryNameRefused},
                    NameCase{"com\xB2.txt", kEntryNameMapped, "_com\xB2.txt", kEntryNameRefused},
                    NameCase{"Com\xB3", kEntryNameMapped, "_Com\xB3", kEntryNameRefused},
                    NameCase{"LPT\xB9.doc", kEntryNameMapped, "_LPT\xB9.doc", kEntryNameRefused},
                    NameCase{"lpt\xB2", kEntryNameMapped, "_lpt\xB2", kEntryNameRefused},
                    NameCase{"lPt\xB3 .x", kEntryNameMapped, "_lPt\xB3 .x", kEntryNameRefused},
                    NameCase{"COM\xB9\xB2", kEntryNameAccepted, "COM\xB9\xB2"},
                    NameCase{"LPT\xBC", kEntryNameAccepted, "LPT\xBC"}));

TEST(EntryNameCheck, HostileNamesBecomeTheSharedRulesNames) {
    int count = 0;
    const HostileEntryName* names = HostileEntryNames(&count);
    for (int i = 0; i < count; ++i) {
        const HostileEntryName& c = names[i];
        RcString name;
        // The length is passed along, so a zero byte inside a stored name would not cut it short
        // here.
        name.InitBuffer(c.stored.data(), static_cast<int32_t>(c.stored.size()));
        const int32_t verdict = CheckEntryName(&name);
        if (c.name == kNoSafeName) {
            EXPECT_EQ(kEntryNameRefused, verdict) << "'" << c.stored << "'";
        } else {
            // An unchanged name must be reported as accepted, not as mapped.
            EXPECT_EQ(c.name == c.stored ? kEntryNameAccepted : kEntryNameMapped, verdict) << "'" << c.stored << "'";
            EXPECT_EQ(c.name, Str(name)) << "'" << c.stored << "'";
        }
        name.Release();
    }
}

}  // namespace
