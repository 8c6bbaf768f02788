// Spans arbitrary bytes over disks held in memory, as the program spans a
// ZIP archive: the first bytes choose the disk capacity, the room of the
// first disks and whether a disk refuses a piece that does not fit whole;
// the rest is the source. Checks that the run ends, and that whatever it
// accepts comes out as the signature and the source over disks no larger
// than the capacity, every header on one disk and every central header
// pointing at its local header. Any crash, sanitizer report or abort is a
// finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/archive/ziptools/span_memory_disks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kParameterBytes = 4;
    if (size < kParameterBytes) return 0;
    // Capacities from 64 bytes up, so that small inputs still span.
    const int64_t capacity = 64 + int64_t(ReadLe16(data)) * 4;
    span_test::MemorySpan span;
    span.refuseWhole = (data[2] & 1) != 0;
    for (int i = 0; i < (data[3] & 7); ++i) span.rooms.push_back(int64_t(data[3] >> 3) * 97 + 40 * i);
    span.maxDisks = 1 << 12;
    const std::vector<uint8_t> source(data + kParameterBytes, data + size);
    const span_test::SpanOutcome outcome = span_test::RunMemorySpan(source, capacity, span);
    if (outcome == span_test::SpanOutcome::kDone && span.parts.size() < size_t(span.maxDisks)) {
        const char* fault = span_test::CheckSpannedParts(source, span, capacity);
        if (*fault) {
            fprintf(stderr, "span_zip_records_fuzz: %s\n", fault);
            abort();
        }
    }
    return 0;
}
