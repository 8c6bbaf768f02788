#pragma once
#include <cstdint>

#include "foundation/rc_string.h"
// Names of FAT directory entries: 8.3 short names made from long names,
// their numeric tails, the short name read back as text, and the VFAT
// long-name parts with their checksum. Bytes only; no image access.

constexpr int32_t kShortNameBytes = 11;
// Characters of a long name one long-name entry holds.
constexpr int32_t kLongNamePartChars = 13;
// A long name may take at most this many parts (255 characters and more).
constexpr int32_t kMaxLongNameParts = 20;
constexpr int32_t kMaxLongNameChars = kMaxLongNameParts * kLongNamePartChars;
// The flag on the sequence number of a name's last (first stored) part.
constexpr uint8_t kLongNameLastFlag = 0x40;

// How a short name stands for its long name.
enum ShortNameFit : int32_t {
    kShortNameExact = 0,      // the same bytes: no long name needed
    kShortNameCaseOnly = 1,   // equal but for letter case: a long name keeps the case
    kShortNameLossy = 2,      // a numeric tail "~1" was written into the base
};

// Makes the blank-padded 11-byte short name of a long name (a first byte
// 0xE5 stored as 0x05). The fit.
int32_t MakeShortName(const RcString& longName, uint8_t shortName[kShortNameBytes]);

// Turns an exact or case-only short name into its first tailed form
// ("~1" as MakeShortName writes it), used when the plain form is taken.
void AddNumericTail(uint8_t shortName[kShortNameBytes]);

// Counts the numeric tail of a tailed short name up by one: ~1 .. ~9, then
// ~10 with the base one shorter, and so on. 0 when the base has no room
// left for a longer tail (no '~', or it would reach position 0).
int BumpNumericTail(uint8_t shortName[kShortNameBytes]);

// Directory entries a name needs: 1 without a long name, else the
// long-name parts plus the short entry.
int32_t EntriesForName(int32_t fit, int32_t nameLength);

// The checksum of a short name that long-name parts carry.
uint8_t ShortNameChecksum(const uint8_t shortName[kShortNameBytes]);

// Bits of byte 12 by which other systems keep a short name's lower case
// without a long name.
constexpr uint8_t kShortBaseLowerCase = 0x08;
constexpr uint8_t kShortExtensionLowerCase = 0x10;

// The short name (11 bytes) as text: base without trailing blanks, then '.'
// and the extension when it is not blank, converted from OEM to ANSI; the
// parts caseFlags marks are shown in lower case.
[[nodiscard]] RcString ShortNameText(const uint8_t* shortName, uint8_t caseFlags = 0);

// Fills the long-name entry of part sequence (1 = the first 13 characters)
// of name; last marks the part holding the end of the name.
void FillLongNamePart(uint8_t entry[32], const char* name, int32_t nameLength, int32_t sequence,
                      int last, uint8_t checksum);

// The characters of one long-name part (low bytes, a character below 32
// read as '_') into out[13]; the count before the terminator (13 when none).
int32_t ReadLongNamePart(const uint8_t* entry, char out[kLongNamePartChars]);
