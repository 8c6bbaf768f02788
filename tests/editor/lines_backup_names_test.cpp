// The name a save keeps the old file under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/backup_names.h"

namespace {

// Runs MakeBackupName over paths and suffix forms and compares the result code and, where one is
// made, the name. The rule passed in carries three suffixes and an upper-case table or null, and
// that table decides whether names differing only in case are equal. This array holds the table.
uint8_t g_TestUpper[256];

// Refills the shared array on each call and returns a pointer to it, so the result stays valid
// after the call. Only a to z are folded.
const uint8_t* UpperTable() {
    for (int c = 0; c < 256; ++c) g_TestUpper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    return g_TestUpper;
}

// A null backup marks the rows where no name is made; the output buffer is then not looked at.
struct BackupCase {
    const char* path;
    int32_t form;
    bool ignoreCase;
    BackupNameResult result;
    const char* backup;
};

// Only a dot in the last path part starts an extension, and only the last such dot: A.B\FILE gains
// a suffix, while X.TAR.GZ changes behind its second dot.
TEST(BackupNames, BackupNameByForm) {
    const std::vector<BackupCase> cases = {
        {"C:\\DIR\\README.TXT", kBackupNameFormSuffix, true, BackupNameResult::kMade, "C:\\DIR\\README.BAK"},
        {"C:\\DIR\\README.TXT", kBackupNameFormOtherSuffix, true, BackupNameResult::kMade, "C:\\DIR\\README.$$$"},
        {"C:\\DIR\\README.TXT", kBackupNameFormKeepExtension, true, BackupNameResult::kMade,
         "C:\\DIR\\README.~TXT"},
        {"C:\\DIR\\MAKEFILE", kBackupNameFormSuffix, true, BackupNameResult::kMade, "C:\\DIR\\MAKEFILE.BAK"},
        {"C:\\DIR\\MAKEFILE", kBackupNameFormKeepExtension, true, BackupNameResult::kMade, "C:\\DIR\\MAKEFILE.~"},
        {"C:\\A.B\\FILE", kBackupNameFormSuffix, true, BackupNameResult::kMade, "C:\\A.B\\FILE.BAK"},
        {"C:\\X.TAR.GZ", kBackupNameFormKeepExtension, true, BackupNameResult::kMade, "C:\\X.TAR.~GZ"},
        {"NOTES.TXT", kBackupNameFormSuffix, true, BackupNameResult::kMade, "NOTES.BAK"},
        // The file is its own backup name: nothing may be written.
        {"C:\\NOTES.BAK", kBackupNameFormSuffix, true, BackupNameResult::kEqualsFileName, nullptr},
        {"C:\\notes.bak", kBackupNameFormSuffix, true, BackupNameResult::kEqualsFileName, nullptr},
        {"C:\\notes.bak", kBackupNameFormSuffix, false, BackupNameResult::kMade, "C:\\notes.BAK"},
        {"C:\\NOTES.TXT", 3, true, BackupNameResult::kInvalid, nullptr},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " form " + std::to_string(c.form));
        // Without a table the comparison is exact, so notes.bak and notes.BAK count as different
        // names.
        BackupNameRule rule = {{".BAK", ".$$$", ".~"}, c.ignoreCase ? UpperTable() : nullptr};
        char out[260];
        EXPECT_EQ(MakeBackupName(c.path, c.form, rule, out, sizeof out), c.result);
        if (c.backup) EXPECT_STREQ(out, c.backup);
    }
}

TEST(BackupNames, ANameThatDoesNotFitIsRefused) {
    BackupNameRule rule = {{".BAK", ".$$$", ".~"}, nullptr};
    // Room for 11 characters and the closing zero. C:\READ.BAK has exactly 11, while C:\README.BAK
    // has 13.
    char out[12];
    EXPECT_EQ(MakeBackupName("C:\\README.TXT", kBackupNameFormSuffix, rule, out, 12), BackupNameResult::kInvalid);
    EXPECT_EQ(MakeBackupName("C:\\READ.TXT", kBackupNameFormSuffix, rule, out, 12), BackupNameResult::kMade);
    EXPECT_STREQ(out, "C:\\READ.BAK");
}

}  // namespace
