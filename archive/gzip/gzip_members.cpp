#include "archive/gzip/gzip_members.h"

#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/deflate_codec_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"

namespace {

// Most headers are a few dozen bytes: the first read takes this many, and
// only a header running past them is read again at full length.
constexpr int32_t kHeaderFirstRead = 0x400;
// The bytes the search for further members reads at a time.
constexpr int32_t kMemberSearchBlock = 0x10000;

// The header at offset (into *header) is one the walk would go on with.
bool WalkTakesHeaderAt(DeflateCodecArchive& archive, int64_t offset, int64_t fileSize, uint8_t* buffer,
                       GzipHeader* header) {
    return ReadGzipHeaderAt(archive, offset, fileSize, buffer, header) == kGzipHeaderRead &&
           header->method == kGzipMethodDeflate && !(header->flags & kGzipFlagEncrypted) &&
           offset + header->headerLength < fileSize;
}

}  // namespace

int32_t ReadGzipHeaderAt(DeflateCodecArchive& archive, int64_t offset, int64_t fileSize, uint8_t* buffer,
                         GzipHeader* header) {
    const int64_t left = fileSize - offset;
    int32_t want = left < kHeaderFirstRead ? static_cast<int32_t>(left) : kHeaderFirstRead;
    if (want <= 0) return kGzipHeaderShort;
    if (archive.ReadContainerAt(offset, buffer, want) != want) return kGzipHeaderShort;
    int32_t verdict = ParseGzipHeader(buffer, want, header);
    if (verdict == kGzipHeaderShort && want < left) {
        want = left < kGzipMaxHeaderBytes ? static_cast<int32_t>(left) : kGzipMaxHeaderBytes;
        if (archive.ReadContainerAt(offset, buffer, want) != want) return kGzipHeaderShort;
        verdict = ParseGzipHeader(buffer, want, header);
    }
    return verdict;
}

bool MayHoldFurtherGzipMember(DeflateCodecArchive& archive, int64_t from, int64_t fileSize) {
    GzipHeaderBuffer reader;
    const ArchiveBytes blockBytes(kMemberSearchBlock);
    uint8_t* block = blockBytes.Data();
    if (reader.Data() == nullptr || block == nullptr) return true;
    bool found = false;
    int64_t at = from;
    while (!found && fileSize - at >= kGzipMemberStartBytes) {
        const int32_t want = fileSize - at < kMemberSearchBlock ? static_cast<int32_t>(fileSize - at)
                                                                 : kMemberSearchBlock;
        if (archive.ReadContainerAt(at, block, want) != want) {
            found = true;
            break;
        }
        // A start is looked at where all its bytes lie in this block; the
        // next block begins at the first place not looked at.
        const int32_t last = want - kGzipMemberStartBytes;
        int32_t i = 0;
        while (!found && i <= last) {
            const void* hit = memchr(block + i, kGzipId1, static_cast<size_t>(last - i + 1));
            if (hit == nullptr) break;
            i = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - block);
            GzipHeader header;
            found = MayStartGzipMember(block + i) &&
                    WalkTakesHeaderAt(archive, at + i, fileSize, reader.Data(), &header);
            ++i;
        }
        at += last + 1;
    }
    SetTaskError(kErrNone);
    return found;
}

int32_t InflateGzipMembers(DeflateCodecArchive& archive, int64_t firstData, DecodedSink* sink, int64_t sizeHint,
                           GzipMembersRead* read) {
    const int64_t fileSize = archive.Container()->GetSize();
    SetTaskError(kErrNone);
    read->size = 0;
    read->packed = 0;
    read->first = {0, 0};
    read->checksOut = true;
    int64_t at = firstData;
    GzipHeaderBuffer reader;
    bool firstMember = true;
    // A spool-free stand-in for each member's packed data in the container.
    ArchiveEntry span(reinterpret_cast<const uint8_t*>("-"), 1);
    for (;;) {
        span.dataOffset = at;
        span.packedSize = fileSize - at;
        if (!archive.BeginEntryInput(&span)) return kCodecDamaged;
        int64_t used = 0;
        int64_t produced = 0;
        const int32_t code = InflateToEnd(*archive.Machine(), sizeHint, sink, &used, &produced);
        const uint32_t crc = archive.Machine()->crc.Get();
        archive.EndEntryInput();
        if (code != kCodecComplete) return code;
        const int64_t trailerAt = at + used;
        uint8_t bytes[kGzipTrailerSize];
        if (trailerAt + kGzipTrailerSize > fileSize ||
            archive.ReadContainerAt(trailerAt, bytes, kGzipTrailerSize) != kGzipTrailerSize) {
            return kCodecDamaged;
        }
        GzipTrailer trailer;
        ParseGzipTrailer(bytes, &trailer);
        if (trailer.crc != crc || !GzipSizeMatches(trailer.isize, produced)) {
            read->checksOut = false;
            return kCodecComplete;
        }
        if (firstMember) read->first = trailer;
        firstMember = false;
        read->size += produced;
        read->packed += used;
        // Another member may follow; anything else behind the trailer is
        // ignored, as gzip does.
        const int64_t next = trailerAt + kGzipTrailerSize;
        GzipHeader header;
        if (reader.Data() == nullptr || !WalkTakesHeaderAt(archive, next, fileSize, reader.Data(), &header)) {
            return kCodecComplete;
        }
        at = next + header.headerLength;
    }
}
