#pragma once
#include <cstdint>

// The name under which a save keeps the old file: the file's name without
// its extension (and its dot), followed by the suffix of the chosen form;
// the third form keeps the old extension behind its suffix.

constexpr int32_t kBackupNameFormSuffix = 0;
constexpr int32_t kBackupNameFormOtherSuffix = 1;
constexpr int32_t kBackupNameFormKeepExtension = 2;
constexpr int32_t kBackupNameFormCount = 3;

enum class BackupNameResult {
    kMade,
    // The backup name is the file's own name (as the file system compares
    // names): no backup can be made and nothing may be written.
    kEqualsFileName,
    // The path does not fit the output, or the form is unknown.
    kInvalid,
};

struct BackupNameRule {
    // The suffix text of each form, indexed by kBackupNameForm*.
    const char* suffixes[kBackupNameFormCount];
    // Folds characters for comparing names (the upper-case table of a file
    // system that ignores case); null compares bytes.
    const uint8_t* foldTable;
};

// path: the file's path ('\\' separates directories); out receives the
// directory and the backup name, NUL-terminated, in outSize bytes.
BackupNameResult MakeBackupName(const char* path, int32_t form, const BackupNameRule& rule, char* out,
                                int32_t outSize);
