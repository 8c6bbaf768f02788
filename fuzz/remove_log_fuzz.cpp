// Converts arbitrary bytes as an older version's REMOVE.LOG. Checks that
// every record made ends in a NUL inside its 266 bytes and carries one of
// the upper-case tags the conversion writes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "companions/setup/remove_log.h"
#include "fuzz/fuzz_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kTags[] = {"DIR", "LNK", "LND", "GRP", "ARJ", "RAR", "ZIP", "VEL"};
    RemoveRecordList records;
    Check(ConvertRemoveLog(data, size, "C:\\Program Files\\Velwin", &records));
    Check(records.Count() <= 1 + 2 * static_cast<int32_t>(size / kRemoveRecordSize));
    for (int32_t i = 0; i < records.Count(); ++i) {
        const uint8_t* record = records.Record(i);
        Check(memchr(record, 0, kRemoveRecordSize) != nullptr);
        bool known = false;
        for (const char* tag : kTags) known = known || memcmp(record, tag, kRemoveTagSize) == 0;
        Check(known);
    }
    return 0;
}
