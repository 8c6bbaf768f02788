/*
 * Builds a backup name in the caller's buffer by replacing the extension with a suffix, then
 * compares it with the file's own name.
 */
#include "editor/text/backup_names.h"

#include <cstring>

namespace {

bool SameName(const char* a, const char* b, const uint8_t* fold) {
    for (;; ++a, ++b) {
        uint8_t x = uint8_t(*a);
        uint8_t y = uint8_t(*b);
        if (fold) {
            x = fold[x];
            y = fold[y];
        }
        if (x != y) return false;
        if (x == 0) return true;
    }
}

}  // namespace

BackupNameResult MakeBackupName(const char* path, int32_t form, const BackupNameRule& rule, char* out,
                                int32_t outSize) {
    if (form < 0 || form >= kBackupNameFormCount || outSize <= 0) return BackupNameResult::kInvalid;
    const char* name = strrchr(path, '\\');
    name = name ? name + 1 : path;
    // Searched only behind the last '\\', so "A.B\NOTES" has no extension and is kept whole. With
    // suffix ".BAK", "NOTES.TXT" gives "NOTES.BAK".
    const char* dot = strrchr(name, '.');
    size_t keep = size_t((dot ? dot : name + strlen(name)) - path);
    const char* suffix = rule.suffixes[form] ? rule.suffixes[form] : "";
    const char* extension = (form == kBackupNameFormKeepExtension && dot) ? dot + 1 : "";
    size_t total = keep + strlen(suffix) + strlen(extension);
    // Equality is refused too, since the NUL needs one more byte.
    if (total >= size_t(outSize)) return BackupNameResult::kInvalid;
    // Copies by length: the i686 build must not import strcpy or strcat,
    // which the oldest systems' runtime lacks.
    const size_t suffixLength = strlen(suffix);
    memcpy(out, path, keep);
    memcpy(out + keep, suffix, suffixLength);
    memcpy(out + keep + suffixLength, extension, strlen(extension) + 1);
    const char* backupName = out + (name - path);
    // The directories are equal, so only the names are compared; on a match out is already filled
    // but must not be used.
    if (SameName(backupName, name, rule.foldTable)) return BackupNameResult::kEqualsFileName;
    return BackupNameResult::kMade;
}
