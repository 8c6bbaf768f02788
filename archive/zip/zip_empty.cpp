/*
 * Pairs a constant size with a builder that serialises the end record of a memberless ZIP.
 */
#include "archive/zip/zip_empty.h"

#include "archive/zip/zip_records.h"

namespace {

int32_t EmptyZipSize(int32_t) { return kZipEndRecordSize; }

void BuildEmptyZip(const EmptyArchiveInfo& info, uint8_t* out) {
    // Zeroing leaves every field but the offset, member counts included, at 0.
    ZipEndRecord record = {};
    record.centralOffset = info.zipRecordOffset;
    BuildZipEndRecord(record, out);
}

}  // namespace

const EmptyArchiveLayout kEmptyZipLayout = {EmptyZipSize, BuildEmptyZip};
