#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "fs/image/disk_image_records.h"
// Names of FAT directory entries: 8.3 short names made from long names,
// their numeric tails and the short name read back as text (the long-name
// parts are in disk_image_records.h). Bytes only; no image access.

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

// Bits of byte 12 by which other systems keep a short name's lower case
// without a long name.
constexpr uint8_t kShortBaseLowerCase = 0x08;
constexpr uint8_t kShortExtensionLowerCase = 0x10;

// The short name (11 bytes) as text: base without trailing blanks, then '.'
// and the extension when it is not blank, converted from OEM to ANSI; the
// parts caseFlags marks are shown in lower case.
[[nodiscard]] RcString ShortNameText(const uint8_t* shortName, uint8_t caseFlags = 0);
