// Moving bytes between the container, spools and memory. Spools are named
// in their data-offset form (the one's complement of the spool index).
#include "archive/archive_file_system.h"

#include "foundation/tasks/task_error.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

namespace {

// Clamping before the cast keeps the result within int32_t however large left is. With 10 left and
// a limit of 4, successive calls give 4, 4 and 2.
int32_t Piece(int64_t left, int32_t limit) { return left > limit ? limit : static_cast<int32_t>(left); }

// The 0 serves both kinds of caller: a failed status for the copying methods, and no spool for
// those that return a data offset.
int SpoolFailed() {
    SetTaskError(kErrSpoolFailed);
    return 0;
}

}  // namespace

// Copies from the container's current position. A spool's data offset is the one's complement of
// its index, so index 0 comes back as -1 and 0 stays free to mean that nothing was spooled.
int64_t ArchiveFileSystem::SpoolFromContainer(int64_t count) {
    if (count <= 0 || window_ == nullptr) return 0;
    const int32_t spool = CreateSpool();
    if (spool < 0) return SpoolFailed();
    while (count > 0) {
        const int32_t chunk = Piece(count, kArchiveCopyChunk);
        // A short read gives up the half-filled spool: access ends first, then the spool is freed.
        // No spool error is set, since the container failed here.
        if (container_->Read(window_, chunk) != chunk) {
            EndSpoolAccess();
            FreeSpool(spool);
            return 0;
        }
        if (!WriteSpool(window_, chunk)) return SpoolFailed();
        count -= chunk;
    }
    if (!EndSpoolAccess()) return SpoolFailed();
    return SpoolDataOffset(spool);
}

int64_t ArchiveFileSystem::SpoolFromMemory(const uint8_t* bytes, int32_t count) {
    if (count <= 0) return 0;
    const int32_t spool = CreateSpool();
    if (spool < 0) return SpoolFailed();
    int32_t done = 0;
    while (done < count) {
        const int32_t chunk = Piece(count - done, kArchiveCopyChunk);
        if (!WriteSpool(bytes + done, chunk)) return SpoolFailed();
        done += chunk;
    }
    if (!EndSpoolAccess()) return SpoolFailed();
    return SpoolDataOffset(spool);
}

// The buffer must hold count bytes. On failure it may already contain the chunks read so far.
int ArchiveFileSystem::ReadSpoolToMemory(int64_t spoolOffset, int64_t count, uint8_t* buffer) {
    if (count <= 0) return 1;
    if (!OpenSpool(SpoolOfDataOffset(spoolOffset))) return SpoolFailed();
    while (count > 0) {
        const int32_t chunk = Piece(count, kArchiveCopyChunk);
        if (!ReadSpool(buffer, chunk)) return SpoolFailed();
        buffer += chunk;
        count -= chunk;
    }
    EndSpoolAccess();
    return 1;
}

int ArchiveFileSystem::CopySpoolToStream(FileStream* stream, int64_t spoolOffset, int64_t count, int crcFlag) {
    if (count <= 0) return 1;
    if (window_ == nullptr || stream == nullptr) return 0;
    if (!OpenSpool(SpoolOfDataOffset(spoolOffset))) return SpoolFailed();
    while (count > 0) {
        const int32_t chunk = Piece(count, kArchiveCopyChunk);
        if (!ReadSpool(window_, chunk)) return SpoolFailed();
        // The checksum runs over the chunks in order as they leave the spool, before the stream
        // sees them. It is not started here, so it continues from its current state.
        if (crcFlag) UpdateCrc(window_, chunk);
        if (stream->Write(window_, chunk) != chunk) {
            EndSpoolAccess();
            return 0;
        }
        count -= chunk;
    }
    EndSpoolAccess();
    return 1;
}
