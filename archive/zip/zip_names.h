#pragma once
#include <cstdint>

#include "archive/archive_catalog.h"
#include "archive/zip/zip_record_fields.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
// The character sets of stored ZIP names: names are OEM bytes unless the
// member's language-encoding flag says UTF-8. A new name is stored in OEM
// only when it comes back from OEM exactly as it was given; any other name
// is stored as UTF-8 with the flag, so that no two names collapse into one
// stored name and none loses a character.

// kZipFlagUtf8 (zip_record_fields.h) marks a UTF-8 name (and comment).

// 1 when every byte of the ANSI name maps to OEM and back to itself.
int SurvivesOemRoundTrip(const RcString& ansi);

// The stored bytes of an ANSI name: OEM (*utf8 = false) when the name
// survives the round trip and utf8Only is 0, else UTF-8 (*utf8 = true).
// Empty when the name cannot be converted.
[[nodiscard]] RcString EncodeZipName(const RcString& ansi, int utf8Only, bool* utf8);

// The ANSI text of UTF-8 name bytes: every character without an ANSI form
// (or every byte that is no valid UTF-8) becomes '_', and *lossy is set.
[[nodiscard]] RcString DecodeUtf8ZipName(const uint8_t* raw, int32_t length, bool* lossy);

// The ANSI text of a name stored as UTF-16 (little-endian units, such as
// LHA's Unicode name header), converted as UTF-8 names are; trailing zero
// units are dropped.
[[nodiscard]] RcString DecodeUtf16Name(const uint8_t* raw, int32_t length, bool* lossy);

// The display name of stored name bytes of either kind (see
// MakeEntryDisplayName); a lossy UTF-8 conversion counts as a change made
// for safety.
[[nodiscard]] FileNameString MakeZipDisplayName(const uint8_t* raw, int32_t length, bool utf8,
                                                int32_t* changedForSafety = nullptr);

// The character set the members of a directory must share with its stored
// path: a path of plain ASCII takes either; any other is that of the
// directory's entry.
enum ZipPathCharsetKind : int32_t { kZipPathAscii, kZipPathOem, kZipPathUtf8 };
int32_t ZipPathCharset(const CatalogNode* node);
