/*
 * Walks a RAR file from front to back through one buffer and hands the sink each header in file
 * order. WalkRar finds the marker and reads the main header, then WalkBlocks steps from block to
 * block, passing over data without reading it. Each read overwrites the buffer, so a sink must
 * copy what it wants to keep.
 */
#include "archive/rar/rar_walk.h"

namespace {

// Reads count bytes at offset: 1 when all came, 0 when the file ended
// first, -1 when reading failed.
int ReadExactly(ArchiveByteSource* source, int64_t offset, uint8_t* buffer, int32_t count) {
    const int32_t got = source->ReadAt(offset, buffer, count);
    if (got < 0) return -1;
    return got == count ? 1 : 0;
}

// Callers check the count against the file's size before reading, so an early end counts as
// damage.
int32_t ReadFailure(int read) { return read < 0 ? kRarWalkReadFailed : kRarWalkDamaged; }

int32_t WalkBlocks(ArchiveByteSource* source, uint8_t* buffer, RarWalkSink* sink, int64_t position, int64_t size) {
    while (position < size) {
        const int64_t left = size - position;
        // The last block may be only 7 bytes long; asking for 11 would run past the end of the
        // file.
        const int32_t headBytes = left < kRarLongBlockBytes ? static_cast<int32_t>(left) : kRarLongBlockBytes;
        int read = ReadExactly(source, position, buffer, headBytes);
        if (read <= 0) return ReadFailure(read);
        RarBlockHead head;
        if (ReadRarBlockHead(buffer, headBytes, &head) != kRarHeaderRead) return kRarWalkDamaged;
        if (head.type != kRarBlockFile) {
            if (head.total > left) return kRarWalkDamaged;
            const RarWalkBlock block = {head.type, position, head.total};
            if (!sink->OnBlock(block)) return kRarWalkStopped;
            position += head.total;
            continue;
        }
        if (head.size > left) return kRarWalkDamaged;
        read = ReadExactly(source, position, buffer, head.size);
        if (read <= 0) return ReadFailure(read);
        RarWalkFile file;
        if (ReadRarFileHeader(buffer, head.size, &file.header) != kRarHeaderRead) return kRarWalkDamaged;
        // The header is known to fit, so the difference is not negative. With 100 bytes left and a
        // 40-byte header, 61 packed bytes are refused.
        if (static_cast<int64_t>(file.header.packedSize) > left - head.size) return kRarWalkDamaged;
        file.bytes = buffer;
        file.offset = position;
        if (!sink->OnFile(file)) return kRarWalkStopped;
        // Steps by the file header's own packed size, not head.total, which leaves the data out
        // when the long flag is missing.
        position += head.size + static_cast<int64_t>(file.header.packedSize);
    }
    return kRarWalkDone;
}

}  // namespace

int32_t WalkRar(ArchiveByteSource* source, uint8_t* buffer, RarWalkSink* sink) {
    const int64_t size = source->Size();
    if (size < kRarMarkerBytes) return kRarWalkNoMarker;
    const int32_t prefix = size < kRarScanLimit ? static_cast<int32_t>(size) : static_cast<int32_t>(kRarScanLimit);
    const int32_t got = source->ReadAt(0, buffer, prefix);
    if (got < 0) return kRarWalkReadFailed;
    // Searches only the bytes that came, which may be fewer than were asked for.
    const int64_t marker = FindRarMarker(buffer, got);
    if (marker < 0) return kRarWalkNoMarker;
    const int64_t mainOffset = marker + kRarMarkerBytes;
    const int64_t left = size - mainOffset;
    if (left < kRarMainBytes) return kRarWalkDamaged;
    int read = ReadExactly(source, mainOffset, buffer, kRarMainBytes);
    if (read <= 0) return ReadFailure(read);
    RarMainHeader main;
    int32_t verdict = ReadRarMainHeader(buffer, kRarMainBytes, &main);
    // The first 13 bytes hold the size of a longer main header, which is then read again whole,
    // since its CRC may cover all of it.
    if (verdict == kRarHeaderShort) {
        if (main.size > left) return kRarWalkDamaged;
        read = ReadExactly(source, mainOffset, buffer, main.size);
        if (read <= 0) return ReadFailure(read);
        verdict = ReadRarMainHeader(buffer, main.size, &main);
    }
    if (verdict != kRarHeaderRead) return kRarWalkDamaged;
    if (!sink->OnMain(main, buffer, marker)) return kRarWalkStopped;
    return WalkBlocks(source, buffer, sink, mainOffset + main.size, size);
}
