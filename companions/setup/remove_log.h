#pragma once
#include <cstddef>
#include <cstdint>

#include "companions/common/remove_writer.h"
// The log of an older version, REMOVE.LOG, turned into REMOVE.DAT records,
// free of Windows. The log is an 8-byte header (a 32-bit value at offset 4
// not 0: the older version created the installation directory) and
// 266-byte records, each a NUL-terminated path followed by a NUL-terminated
// kind. The tags come out in upper case on every platform. A record whose
// two texts do not both end inside it, or whose converted text would pass
// 265 characters, is skipped.

constexpr int32_t kRemoveLogHeaderSize = 8;

// Appends the converted records to *records; false when memory ran out.
bool ConvertRemoveLog(const uint8_t* log, size_t size, const char* targetDir, RemoveRecordList* records);
