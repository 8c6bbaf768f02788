// Reads arbitrary bytes as a drop-file block another program handed over
// (the header's offset and wide flag included). Every name handed to the
// sink must lie inside the block (or, for wide names, come from units that
// do) and be non-empty; a block read whole must have named something. The
// converter stands in for the ANSI code page: units above 0xFF are refused.
// Any crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/dragdrop/formats/drop_file_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

struct Run {
    const uint8_t* begin;
    size_t size;
    bool wide;
    size_t names;
};

bool TakeName(void* context, const char* name, size_t length) {
    Run& run = *static_cast<Run*>(context);
    Check(length > 0);
    Check(memchr(name, 0, length) == nullptr);
    if (!run.wide) {
        const auto* text = reinterpret_cast<const uint8_t*>(name);
        Check(text >= run.begin + sizeof(DropFilesHeader) && text + length < run.begin + run.size);
        Check(text[length] == 0);
    }
    ++run.names;
    return true;
}

int64_t Latin1(void*, const uint16_t* units, size_t count, char* out, size_t outSize) {
    Check(count > 0 && outSize >= count);
    for (size_t i = 0; i < count; ++i) {
        Check(units[i] != 0);
        if (units[i] > 0xFF) return -1;
        out[i] = char(units[i]);
    }
    return int64_t(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    Run run = {block.data(), block.size(), false, 0};
    if (size >= sizeof(DropFilesHeader)) {
        uint32_t wide;
        memcpy(&wide, block.data() + offsetof(DropFilesHeader, wide), sizeof(wide));
        run.wide = wide != 0;
    }
    const DropFileNameSink sink = {&run, TakeName, Latin1};
    const DropFilesVerdict verdict = ReadDropFileNames(block.data(), block.size(), sink);
    if (verdict == kDropFilesRead) Check(run.names > 0);
    if (verdict == kDropFilesShortHeader || verdict == kDropFilesListOutside) Check(run.names == 0);
    return 0;
}
