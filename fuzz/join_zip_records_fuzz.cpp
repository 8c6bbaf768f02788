// Runs the join's record walk over arbitrary parts held in memory: the
// first two bytes give the part size less one, the third after how many
// progress checks the run cancels (255 never), the rest is cut into parts
// of that size. Checks that the walk ends, that it never reads past a part
// and that the joined bytes stay within the 32-bit limit. Any crash,
// sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/archive/ziptools/join_zip_parts.h"

namespace {

constexpr size_t kHeaderBytes = 3;
constexpr uint8_t kNeverCancel = 255;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const size_t partSize = size_t(data[0] | (data[1] << 8)) + 1;
    const int32_t cancelAfter = data[2] == kNeverCancel ? -1 : data[2];
    std::vector<std::string> parts;
    for (size_t at = kHeaderBytes; at < size; at += partSize) {
        const size_t count = size - at < partSize ? size - at : partSize;
        parts.emplace_back(reinterpret_cast<const char*>(data + at), count);
    }
    const JoinedParts joined = JoinMemoryParts(parts, cancelAfter);
    if (joined.output.size() > size_t(kJoinMaxOutput)) abort();
    if (joined.partsBegun > int32_t(parts.size())) abort();
    return 0;
}
