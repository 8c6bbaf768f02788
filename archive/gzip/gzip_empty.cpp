#include "archive/gzip/gzip_empty.h"

#include <cstring>

#include "foundation/system/byte_order.h"

namespace {

// Header with the name flag, then (after the name) a deflate stream of one
// 512-byte zero block, its CRC-32 and its size.
constexpr uint8_t kGzipHead[4] = {0x1F, 0x8B, 0x08, 0x08};
constexpr int32_t kGzipHeadBytes = 10;
constexpr int32_t kGzipTimeAt = 4;
constexpr uint8_t kGzipNoExtraFlags = 0;
constexpr uint8_t kGzipMadeOnFat = 0;
constexpr uint8_t kGzipTail[16] = {0x63, 0x60, 0x18, 0x05, 0x23, 0x19, 0x00, 0x00,
                                   0x78, 0x75, 0xAA, 0xB2, 0x00, 0x02, 0x00, 0x00};

int32_t EmptyGzipSize(int32_t nameLength) { return kGzipHeadBytes + nameLength + 1 + int32_t(sizeof kGzipTail); }

void BuildEmptyGzip(const EmptyArchiveInfo& info, uint8_t* out) {
    memcpy(out, kGzipHead, sizeof kGzipHead);
    WriteLe32(out + kGzipTimeAt, info.unixTime);
    out[8] = kGzipNoExtraFlags;
    out[9] = kGzipMadeOnFat;
    uint8_t* name = out + kGzipHeadBytes;
    if (info.nameLength > 0) memcpy(name, info.name, size_t(info.nameLength));
    name[info.nameLength] = 0;
    memcpy(name + info.nameLength + 1, kGzipTail, sizeof kGzipTail);
}

}  // namespace

const EmptyArchiveLayout kEmptyGzipLayout = {EmptyGzipSize, BuildEmptyGzip};
