// Runs the LHA self-extractor's header reader over arbitrary bytes held in
// memory: the scan of the 512-byte boundaries, then the walk from member to
// member with every file member decoded by the engine's decoders into a
// sink that keeps nothing. Checks that the walk ends, that every step moves
// forward inside the input, that a header stays inside its buffer and that
// a member's output never passes its stated size. Any crash, sanitizer
// report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_paths.h"
#include "fuzz/fuzz_streams.h"
#include "sfx/lha/sfx_lha_header.h"
#include "sfx/lha/sfx_lha_member.h"

namespace {

void* Allocate(size_t bytes) { return malloc(bytes); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> window(kDecodeWindowSize);
    static DecodeMachine* machine = new DecodeMachine(window.data());
    static std::vector<uint8_t> buffer(kSfxLhaHeaderBuffer);
    static SfxLhaWork work;
    work.alloc = Allocate;
    SfxMemoryReader reader(data, static_cast<int64_t>(size));
    SfxLhaStart start;
    if (FindLhaArchive(reader, buffer.data(), false, 0, &start) != kSfxLhaOk || start.empty) return 0;
    int64_t position = start.start;
    for (;;) {
        Check(reader.Seek(position));
        SfxLhaHeader header;
        if (ReadLhaHeader(reader, buffer.data(), &header) != kSfxLhaOk) break;
        Check(header.headerLength > 0 && header.headerLength <= kSfxLhaHeaderMax + 2);
        Check(header.name >= buffer.data() && header.name + header.nameLength <= buffer.data() + buffer.size());
        Check(header.dir == nullptr ||
              (header.dir >= buffer.data() && header.dir + header.dirLength <= buffer.data() + buffer.size()));
        int64_t next = 0;
        const bool stepped = NextLhaMember(reader, position, header, &next);
        if (!IsLhaDirectory(header) && reader.Seek(position + header.headerLength)) {
            FuzzCountingSink sink;
            uint16_t crc = 0;
            const int32_t code = DecodeLhaMember(*machine, reader, header, &sink, work, &crc);
            Check(code != kSfxEndComplete || sink.written == header.unpackedSize);
            Check(sink.written <= header.unpackedSize || header.unpackedSize < 0);
        }
        if (!stepped) break;
        Check(next > position && next <= static_cast<int64_t>(size));
        position = next;
    }
    return 0;
}
