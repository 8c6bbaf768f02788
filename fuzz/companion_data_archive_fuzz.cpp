// Runs setup's data-archive reader over arbitrary bytes: the directory walk
// from offset 0 and the extraction of every member found (stored, or RAR 1.5
// over a 64 KB window) into a sink that keeps nothing. Checks that the walk
// ends, that every entry lies inside the input, that a name finds its first
// entry, and that no member writes past its stated size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "companions/setup/data_archive.h"
#include "fuzz/fuzz_paths.h"
#include "fuzz/fuzz_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> window(kDecodeWindowSize);
    static DecodeMachine* machine = new DecodeMachine(window.data(), kDecodeWindowSize);
    SfxMemoryReader reader(data, static_cast<int64_t>(size));
    DataArchiveDirectory directory;
    if (!directory.Read(reader)) {
        Check(directory.Count() == 0);
        return 0;
    }
    for (int32_t i = 0; i < directory.Count(); ++i) {
        const DataArchiveEntry& entry = directory.Entry(i);
        Check(entry.DataOffset() >= 0 && entry.header.End() <= static_cast<int64_t>(size));
        const DataArchiveEntry* first = directory.Find(entry.name);
        Check(first != nullptr && first <= &entry);
        FuzzCountingSink sink;
        CheckFuzzDecodeEnd(ExtractDataArchiveEntry(*machine, reader, entry, &sink), sink, entry.header.unpSize);
    }
    return 0;
}
