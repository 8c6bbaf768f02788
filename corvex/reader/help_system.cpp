#include "corvex/reader/help_system.h"

#include <cstring>

#include "corvex/reader/byte_cursor.h"

namespace {
constexpr uint32_t kSystemHeaderSize = 12;
constexpr uint32_t kShortestCopyright = 2;

// The capacity must be at least 1, since the closing NUL is written even for empty text. Longer
// text is cut: a capacity of 33 keeps 32 bytes.
void CopyText(const uint8_t* data, uint32_t size, char* out, uint32_t capacity) {
    uint32_t length = 0;
    while (length < size && length + 1 < capacity && data[length])
        ++length;
    memcpy(out, data, length);
    out[length] = '\0';
}
}  // namespace

HelpStatus ReadSystemRecords(ConverterContext* context, SystemRecords* out) {
    const InternalFile* file = FindInternalFile(context, "|SYSTEM");
    if (!file)
        return ReportDamage(context, nullptr);
    if (LoadInternalFile(context, file, &out->data) != kHelpOk)
        return kHelpFatal;
    if (out->data.Size() < kSystemHeaderSize)
        return ReportDamage(context, file);
    if (context->hc30)
        return kHelpOk;
    ByteCursor cursor = {out->data.Data() + kSystemHeaderSize, out->data.Size() - kSystemHeaderSize};
    while (cursor.left) {
        SystemRecord record;
        uint16_t size;
        // One to three stray bytes at the end count as damage, as does a size that passes the end.
        // In a file of 20 bytes, a single record with 4 data bytes gets offset 16: the 12-byte
        // header, then its own type and size.
        if (!cursor.TakeU16(&record.type) || !cursor.TakeU16(&size) || size > cursor.left)
            return ReportDamage(context, file);
        record.offset = static_cast<uint32_t>(cursor.at - out->data.Data());
        record.size = size;
        cursor.Skip(size);
        if (!out->records.Append(record))
            return ReportNoMemory(context);
    }
    return kHelpOk;
}

void SystemRecordText(const SystemRecords& records, const SystemRecord& record, char* out, uint32_t capacity) {
    CopyText(records.data.Data() + record.offset, record.size, out, capacity);
}

HelpStatus ReadSystemTexts(ConverterContext* context, SystemTexts* texts) {
    memset(texts, 0, sizeof *texts);
    SystemRecords records;
    if (ReadSystemRecords(context, &records) != kHelpOk)
        return kHelpFatal;
    if (context->hc30) {
        CopyText(records.data.Data() + kSystemHeaderSize, records.data.Size() - kSystemHeaderSize, texts->title,
                 kHc30TitleLength + 1);
        texts->hasTitle = true;
        return kHelpOk;
    }
    // A later record of the same type overwrites an earlier one, so an empty last title also
    // clears hasTitle.
    for (uint32_t i = 0; i < records.records.Count(); ++i) {
        const SystemRecord& record = records.records[i];
        if (record.type == kSystemTitle) {
            SystemRecordText(records, record, texts->title, sizeof texts->title);
            texts->hasTitle = texts->title[0] != '\0';
        } else if (record.type == kSystemCitation) {
            SystemRecordText(records, record, texts->citation, sizeof texts->citation);
            texts->hasCitation = true;
        } else if (record.type == kSystemCopyright) {
            SystemRecordText(records, record, texts->copyright, sizeof texts->copyright);
            texts->hasCopyright = strlen(texts->copyright) > kShortestCopyright;
        }
    }
    return kHelpOk;
}
