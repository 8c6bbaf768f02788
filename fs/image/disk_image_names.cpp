/*
 * Derives 8.3 directory names from long names and turns them back into text. MakeShortName builds
 * a candidate, reads it back through ShortNameText and compares the two to judge what was lost;
 * only a lossy result gets a numeric tail at once. When a name is already taken, AddNumericTail
 * gives a plain one its first tail and BumpNumericTail counts that tail up. The functions change
 * only the caller's 11-byte buffer.
 */
#include "fs/image/disk_image_names.h"

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/text/file_name_string.h"
#include "fs/image/disk_image_layout.h"

namespace {

uint8_t ShortChar(uint8_t c) {
    const uint8_t oem = g_AnsiToOem[ToUpperChar(c)];
    return IsShortNameChar(oem) ? oem : static_cast<uint8_t>('_');
}

int32_t BaseLength(const uint8_t* name) {
    int32_t length = 8;
    while (length > 0 && name[length - 1] == ' ') --length;
    return length;
}

// Writes "~1" over the base: at positions 6 and 7 of a long base, else
// right behind it.
void WriteFirstTail(uint8_t* name) {
    const int32_t base = BaseLength(name);
    // The two tail characters must end within the eight base bytes: LONGNAME becomes LONGNA~1,
    // while ABC becomes ABC~1.
    const int32_t at = base >= 7 ? 6 : base;
    name[at] = '~';
    name[at + 1] = '1';
}

}  // namespace

int32_t MakeShortName(const RcString& longName, uint8_t shortName[kShortNameBytes]) {
    memset(shortName, ' ', kShortNameBytes);
    const uint8_t* text = reinterpret_cast<const uint8_t*>(longName.CStr());
    const int32_t length = longName.GetLength();
    int32_t start = 0;
    while (start < length && (text[start] == ' ' || text[start] == '.')) ++start;
    // The search begins behind leading blanks and dots, so .profile has no extension and yields
    // PROFIL~1. In archive.tar.gz only the last dot separates, which gives ARCHIV~1.GZ.
    int32_t lastDot = -1;
    for (int32_t i = start; i < length; ++i) {
        if (text[i] == '.') lastDot = i;
    }
    const int32_t baseEnd = lastDot >= 0 ? lastDot : length;
    int32_t base = 0;
    for (int32_t i = start; i < baseEnd && base < 8; ++i) {
        if (text[i] == ' ' || text[i] == '.') continue;
        shortName[base++] = ShortChar(text[i]);
    }
    if (lastDot >= 0) {
        int32_t extension = 0;
        for (int32_t i = lastDot + 1; i < length && extension < 3; ++i) {
            if (text[i] == ' ') continue;
            shortName[8 + extension++] = ShortChar(text[i]);
        }
    }
    // Must precede the read-back, because ShortNameText turns 0x05 into 0xE5 again. Left as it is,
    // 0xE5 would mark the entry as deleted.
    if (shortName[0] == kDirEntryDeleted) shortName[0] = kDirEntryKanjiE5;
    int32_t fit = kShortNameLossy;
    // base is 0 only for a name that is empty or all blanks and dots; it stays lossy and becomes
    // ~1.
    if (base > 0) {
        RcString readBack = ShortNameText(shortName);
        if (readBack.GetLength() == length && memcmp(readBack.CStr(), text, length) == 0) {
            fit = kShortNameExact;
        } else {
            FileNameString a;
            FileNameString b;
            a.Init(readBack, 1);
            b.Init(longName, 1);
            if (FileNameString::Equals(a, b)) fit = kShortNameCaseOnly;
            a.Release();
            b.Release();
        }
        readBack.Release();
    }
    if (fit == kShortNameLossy) WriteFirstTail(shortName);
    return fit;
}

void AddNumericTail(uint8_t shortName[kShortNameBytes]) { WriteFirstTail(shortName); }

// Adds one to the digits behind the last '~', carrying from the right: ~19 becomes ~20. When all
// digits are 9, the tail needs one more place.
int BumpNumericTail(uint8_t name[kShortNameBytes]) {
    int32_t tilde = -1;
    for (int32_t i = 7; i >= 0; --i) {
        if (name[i] == '~') {
            tilde = i;
            break;
        }
    }
    if (tilde < 0) return 0;
    int32_t end = tilde + 1;
    bool allNines = true;
    while (end < 8 && name[end] >= '0' && name[end] <= '9') {
        if (name[end] != '9') allNines = false;
        ++end;
    }
    if (end == tilde + 1) return 0;
    if (allNines) {
        if (end == 8) {
            // The longer tail takes a byte from the base, so ABCDEF~9 becomes ABCDE~10. A tilde at
            // position 0 has no base byte left to take.
            if (tilde == 0) return 0;
            name[tilde - 1] = '~';
            name[tilde] = '1';
            for (int32_t i = tilde + 1; i < 8; ++i) name[i] = '0';
        } else {
            // A blank follows the tail in a short base, so it grows to the right: ABC~9 becomes
            // ABC~10.
            name[tilde + 1] = '1';
            for (int32_t i = tilde + 2; i <= end; ++i) name[i] = '0';
        }
        return 1;
    }
    for (int32_t i = end - 1; i > tilde; --i) {
        if (name[i] != '9') {
            ++name[i];
            break;
        }
        name[i] = '0';
    }
    return 1;
}

int32_t EntriesForName(int32_t fit, int32_t nameLength) {
    if (fit == kShortNameExact) return 1;
    // Rounds the parts up and adds the short entry: a name that exactly fills one part needs 2
    // entries, one character more needs 3.
    return (nameLength - 1) / kLongNamePartChars + 2;
}

RcString ShortNameText(const uint8_t* entry, uint8_t caseFlags) {
    // The longest text is 8 + 1 + 3 = 12 characters; the length is passed on separately.
    char text[13];
    int32_t length = BaseLength(entry);
    memcpy(text, entry, length);
    if (length > 0 && static_cast<uint8_t>(text[0]) == kDirEntryKanjiE5) text[0] = static_cast<char>(0xE5);
    if ((caseFlags & kShortBaseLowerCase) != 0) {
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
        }
    }
    int32_t extension = 3;
    while (extension > 0 && entry[8 + extension - 1] == ' ') --extension;
    if (extension > 0) {
        text[length++] = '.';
        memcpy(text + length, entry + 8, extension);
        if ((caseFlags & kShortExtensionLowerCase) != 0) {
            for (int32_t i = length; i < length + extension; ++i) {
                if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
            }
        }
        length += extension;
    }
    RcString result;
    result.InitBuffer(text, length);
    // Conversion comes last, since the 0xE5 replacement and the lower-casing above work on OEM
    // bytes.
    result.OemToAnsi();
    return result;
}
