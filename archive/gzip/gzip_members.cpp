#include "archive/gzip/gzip_members.h"

#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/inflate.h"
#include "archive/deflate_codec_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"

namespace {

// Most headers are a few dozen bytes: the first read takes this many, and
// only a header running past them is read again at full length.
constexpr int32_t kHeaderFirstRead = 0x400;

}  // namespace

int32_t ReadContainerBytes(DeflateCodecArchive& archive, int64_t offset, uint8_t* buffer, int32_t count) {
    FileStream* stream = archive.Container();
    SetTaskError(kErrNone);
    if (offset < 0 || stream->Seek(offset, FileStream::kSeekFromStart) != offset) {
        SetTaskError(kErrNone);
        return -1;
    }
    const int32_t got = count > 0 ? stream->Read(buffer, count) : 0;
    SetTaskError(kErrNone);
    return got;
}

int32_t ReadGzipHeaderAt(DeflateCodecArchive& archive, int64_t offset, int64_t fileSize, uint8_t* buffer,
                         GzipHeader* header) {
    const int64_t left = fileSize - offset;
    int32_t want = left < kHeaderFirstRead ? static_cast<int32_t>(left) : kHeaderFirstRead;
    if (want <= 0) return kGzipHeaderShort;
    if (ReadContainerBytes(archive, offset, buffer, want) != want) return kGzipHeaderShort;
    int32_t verdict = ParseGzipHeader(buffer, want, header);
    if (verdict == kGzipHeaderShort && want < left) {
        want = left < kGzipMaxHeaderBytes ? static_cast<int32_t>(left) : kGzipMaxHeaderBytes;
        if (ReadContainerBytes(archive, offset, buffer, want) != want) return kGzipHeaderShort;
        verdict = ParseGzipHeader(buffer, want, header);
    }
    return verdict;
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
            ReadContainerBytes(archive, trailerAt, bytes, kGzipTrailerSize) != kGzipTrailerSize) {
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
        if (reader.bytes == nullptr ||
            ReadGzipHeaderAt(archive, next, fileSize, reader.bytes, &header) != kGzipHeaderRead ||
            header.method != kGzipMethodDeflate || (header.flags & kGzipFlagEncrypted) ||
            next + header.headerLength >= fileSize) {
            return kCodecComplete;
        }
        at = next + header.headerLength;
    }
}
