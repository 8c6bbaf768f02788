#pragma once
#include <cstdint>

#include "archive/archive_catalog.h"
#include "archive/zip/zip_records.h"
#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
// One member of a ZIP archive: the catalog entry with the fields of the
// local and central headers that the base fields do not hold, and its kept
// extra fields and comment (each in a spool while the archive is open).
// Sizes and offsets are 64-bit inside; the records hold 32-bit values, and
// anything larger is refused before it is written.

class ZipEntry : public ArchiveEntry {
public:
    // From a local header read at headerOffset (name already normalised):
    // data offset behind the name and extra field, sizes, CRC, method,
    // flags, version needed and time from the header; joins the
    // container-order list.
    ZipEntry(int64_t headerOffset, const ZipLocalHeader& header, const uint8_t* rawName,
             int32_t rawLength, int64_t localExtraSpool, SortedVector* containerOrder);
    // A plain entry: the raw bytes as name, everything else 0.
    ZipEntry(const uint8_t* rawName, int32_t rawLength);
    // Frees the data spool, the extra and comment spools, leaves the
    // container-order list.
    ~ZipEntry() override;

    // An implicit directory (CreateEntry): attributes 0x10, the DOS epoch,
    // versions 2.0.
    void InitImplicit();
    // A new member: attributes 0x20, the DOS epoch, made by 2.0, needed 1.0.
    void InitNew();
    // Attributes, extra and comment spools, internal attributes and version
    // made by from a central header.
    void SetCentralFields(const ZipCentralHeader& header, int64_t centralExtraSpool,
                          int64_t commentSpool);

    // The DOS words of the entry's time: the words read from the archive
    // while the time is unchanged (so a rewrite keeps them bit for bit),
    // and always for an encrypted member with a data descriptor (whose
    // password check byte is the high byte of that time word).
    void GetDosWords(uint16_t* timeWord, uint16_t* dateWord) const;
    // Sets the time and the words together.
    void SetTimeFromDos(uint16_t timeWord, uint16_t dateWord);
    void SetTime(const DateTime& newTime);

    // The header records of the entry for a stored name of nameLength bytes
    // whose local header lies at localOffset (values must fit 32 bits: see
    // FitsRecords).
    void BuildLocalHeader(int32_t nameLength, ZipLocalHeader* out) const;
    void BuildCentralHeader(int32_t nameLength, int64_t localOffset, ZipCentralHeader* out) const;
    // 1 when sizes fit the records without the 64-bit extension.
    int FitsRecords() const;
    // Bytes of the data descriptor written behind the data (0 or 16).
    int32_t DescriptorBytes() const { return (flags & kZipFlagDescriptor) ? kZipDescriptorSize : 0; }

    // Spools in data-offset form (~spool); each length 0 = no spool.
    int64_t localExtra;
    int64_t centralExtra;
    int64_t comment;
    uint16_t localExtraLength;
    uint16_t centralExtraLength;
    uint16_t commentLength;
    uint16_t method;
    uint16_t flags;
    uint16_t internalAttributes;
    uint16_t versionMadeBy;
    uint16_t versionNeeded;
    // The DOS words as read, valid while time equals wordsTime.
    uint16_t dosTime;
    uint16_t dosDate;
    DateTime wordsTime;
};
