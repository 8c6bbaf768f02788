#include "archive/arj/arj_empty.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"

namespace {

// Header id, basic header, CRC, empty extended header, end header.
constexpr uint8_t kArjHeaderId[2] = {0x60, 0xEA};
constexpr int32_t kArjFirstHeaderSize = 30;
constexpr uint8_t kArjVersion = 6;
constexpr uint8_t kArjMinimumVersion = 1;
constexpr uint8_t kArjPathSeparatorFlag = 0x10;
constexpr uint8_t kArjMainHeaderType = 2;
// The basic header's size field counts the first header, the name and
// comment terminators: the first header's size plus 2 past the name.
constexpr int32_t kArjBasicSizeExtra = kArjFirstHeaderSize + 2;
// Fixed bytes around the name: id, basic size, first header, name end and
// empty comment, CRC, extended size, end header.
constexpr int32_t kArjFixedBytes = 2 + 2 + kArjFirstHeaderSize + 2 + 4 + 2 + 4;

int32_t EmptyArjSize(int32_t nameLength) { return kArjFixedBytes + nameLength; }

void BuildEmptyArj(const EmptyArchiveInfo& info, uint8_t* out) {
    const int32_t n = info.nameLength;
    out[0] = kArjHeaderId[0];
    out[1] = kArjHeaderId[1];
    WriteLe16(out + 2, uint32_t(n + kArjBasicSizeExtra));
    uint8_t* header = out + 4;
    memset(header, 0, kArjFirstHeaderSize);
    header[0] = kArjFirstHeaderSize;
    header[1] = kArjVersion;
    header[2] = kArjMinimumVersion;
    header[4] = kArjPathSeparatorFlag;
    header[6] = kArjMainHeaderType;
    WriteLe16(header + 8, info.dosTime);
    WriteLe16(header + 10, info.dosDate);
    uint8_t* after = header + kArjFirstHeaderSize;
    if (n > 0) memcpy(after, info.name, size_t(n));
    after[n] = 0;      // end of the name
    after[n + 1] = 0;  // empty comment
    uint8_t* tail = after + n + 2;
    WriteLe32(tail, ComputeCrc32(header, size_t(kArjFirstHeaderSize + n + 2)));
    WriteLe16(tail + 4, 0);
    tail[6] = kArjHeaderId[0];
    tail[7] = kArjHeaderId[1];
    WriteLe16(tail + 8, 0);
}

}  // namespace

const EmptyArchiveLayout kEmptyArjLayout = {EmptyArjSize, BuildEmptyArj};
