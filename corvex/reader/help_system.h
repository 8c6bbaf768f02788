#pragma once
// The records of |SYSTEM after its 12-byte header (type, size, data), each
// checked to lie inside the file, and the texts the converter takes from
// them. HC30 files hold only a title after the header.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"

enum SystemRecordType : uint16_t {
    kSystemTitle = 1,
    kSystemCopyright = 2,
    kSystemContents = 3,
    kSystemMacro = 4,
    kSystemIcon = 5,
    kSystemWindow = 6,
    kSystemCitation = 8,
    kSystemGroups = 13,
};

struct SystemRecord {
    uint16_t type;
    uint32_t offset;  // of the data in the loaded |SYSTEM
    uint32_t size;
};

struct SystemRecords {
    HelpBytes data;  // |SYSTEM, header included
    HelpTable<SystemRecord> records;
};

// The longest HC30 title.
constexpr uint32_t kHc30TitleLength = 32;

HelpStatus ReadSystemRecords(ConverterContext* context, SystemRecords* out);

// A record's data as a string: up to its first NUL or its end, at most
// capacity - 1 bytes.
void SystemRecordText(const SystemRecords& records, const SystemRecord& record, char* out, uint32_t capacity);

struct SystemTexts {
    char title[256];
    char citation[256];
    char copyright[256];
    bool hasTitle, hasCitation, hasCopyright;
};

// The title (record 1 when not empty; HC30 the text after the header),
// the citation (8) and the copyright (2, when longer than 2 characters).
HelpStatus ReadSystemTexts(ConverterContext* context, SystemTexts* texts);
