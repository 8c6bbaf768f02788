/*
 * Carries the bytes of archive members between the codecs and the places that hold them. For
 * unpacking, packed bytes come from a spool or straight from the container, and decoded bytes go
 * to a temporary file; for packing, the temporary file is read and the result goes to a new spool.
 * Each object is started with Begin, and spool access stays open until End, Finish or Drop.
 * Failures are reported mainly through return values, with the task error cleared on many of these
 * paths.
 */
#include "archive/archive_codec_streams.h"

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"

EntryPackedSource::~EntryPackedSource() {
    End();
    MemFree(ahead_);
}

int EntryPackedSource::Begin(ArchiveFileSystem* archive, const ArchiveEntry* entry) {
    End();
    stream_ = nullptr;
    aheadValid_ = aheadTaken_ = 0;
    streamLeft_ = 0;
    // A member without packed data succeeds with neither spool nor stream set, and ReadPacked then
    // returns false.
    if (entry->packedSize <= 0) return 1;
    if (entry->HasSpoolData()) {
        if (!OpenSpool(SpoolOfDataOffset(entry->dataOffset))) {
            SetTaskError(kErrNone);
            return 0;
        }
        spoolOpen_ = 1;
        return 1;
    }
    stream_ = archive->Container();
    SetTaskError(kErrNone);
    if (stream_ == nullptr || !stream_->IsOpen() ||
        stream_->Seek(entry->dataOffset, FileStream::kSeekFromStart) != entry->dataOffset) {
        SetTaskError(kErrNone);
        stream_ = nullptr;
        return 0;
    }
    // The block is kept for later members and freed by the destructor. If there is no memory for
    // it, ReadPacked reads directly.
    if (ahead_ == nullptr) ahead_ = static_cast<uint8_t*>(TryAllocMem(kReadAheadBytes));
    streamLeft_ = entry->packedSize;
    handedTo_ = entry->dataOffset;
    return 1;
}

void EntryPackedSource::End() {
    if (spoolOpen_) EndSpoolAccess();
    spoolOpen_ = 0;
    // Puts the container back to the first byte not handed out. With data at 1000, 300 bytes read
    // ahead and 120 taken, the stream stands at 1300 and returns to 1120. The pending task error
    // is saved around the seek.
    if (stream_ != nullptr && aheadTaken_ < aheadValid_) {
        // Only a position change: a read stream seeks without a system call.
        const int32_t error = TakeTaskError(0);
        stream_->Seek(handedTo_, FileStream::kSeekFromStart);
        SetTaskError(error);
    }
    aheadValid_ = aheadTaken_ = 0;
    streamLeft_ = 0;
    stream_ = nullptr;
}

int32_t EntryPackedSource::ReadFromStream(uint8_t* buffer, int32_t count) {
    // Keeps read-ahead inside the member, so bytes of the next one never enter the block.
    if (count > streamLeft_) count = static_cast<int32_t>(streamLeft_);
    if (count <= 0) return 0;
    int32_t got = stream_->Read(buffer, count);
    if (got < 0) got = 0;
    SetTaskError(kErrNone);
    // A short read ends the data; what came is still handed out.
    streamLeft_ = got == count ? streamLeft_ - got : 0;
    return got;
}

bool EntryPackedSource::ReadPacked(uint8_t* buffer, int32_t count) {
    if (spoolOpen_) {
        if (ReadSpool(buffer, count)) return true;
        // The store released the spool with the failure.
        spoolOpen_ = 0;
        return false;
    }
    if (stream_ == nullptr || count < 0) return false;
    // True only when the whole request was filled; after false the buffer may hold a part. With
    // 180 bytes left in the block, a request for 500 takes those first, and the remaining 320
    // decide between a direct read and a refill.
    while (count > 0) {
        if (aheadTaken_ < aheadValid_) {
            const int32_t rest = aheadValid_ - aheadTaken_;
            const int32_t take = count < rest ? count : rest;
            memcpy(buffer, ahead_ + aheadTaken_, static_cast<size_t>(take));
            aheadTaken_ += take;
            handedTo_ += take;
            buffer += take;
            count -= take;
            continue;
        }
        if (ahead_ == nullptr || count >= kReadAheadBytes) {
            // A request as large as the block goes straight through.
            const int32_t got = ReadFromStream(buffer, count);
            handedTo_ += got;
            return got == count;
        }
        aheadValid_ = ReadFromStream(ahead_, kReadAheadBytes);
        aheadTaken_ = 0;
        if (aheadValid_ == 0) return false;
    }
    return true;
}

void MemberFileSink::Begin(ArchiveOpenFile* target, CopyProgressDialog* progress) {
    target_ = target;
    progress_ = progress;
}

bool MemberFileSink::WriteDecoded(const uint8_t* bytes, int32_t count) {
    // A cancel point: the extraction ends as a failed write, whose caller
    // removes the member written so far.
    if (CancelRequested()) return false;
    FileSystem* fs = target_->tempFileSystem;
    fs->Lock();
    SetTaskError(kErrNone);
    const int32_t written = fs->WriteFile(target_->handle, bytes, count);
    // A write counts only when it is complete and left no task error.
    const bool ok = written == count && TakeTaskError(0) == kErrNone;
    fs->Unlock();
    if (!ok) SetTaskError(kErrNone);
    return ok;
}

void MemberFileSink::ShowProgress(int64_t done, int64_t total) {
    if (progress_ != nullptr) g_ArchiveHooks.showProgress(progress_, done, total);
}

void MemberFileSource::Begin(ArchiveFileSystem* archive, ArchiveOpenFile* source, int64_t size, int foldCrc,
                             CopyProgressDialog* progress) {
    archive_ = archive;
    source_ = source;
    progress_ = progress;
    size_ = size > 0 ? size : 0;
    remaining_ = size_;
    foldCrc_ = foldCrc;
}

// Returns the bytes read, 0 once the announced size is used up, and -1 for a cancel or a read
// error.
int32_t MemberFileSource::ReadUnpacked(uint8_t* buffer, int32_t count) {
    const int32_t wanted = remaining_ < count ? static_cast<int32_t>(remaining_) : count;
    if (wanted <= 0) return 0;
    // A cancel point: the member being packed fails and its spool is dropped.
    if (CancelRequested()) return -1;
    if (progress_ != nullptr) g_ArchiveHooks.showProgress(progress_, size_ - remaining_, size_);
    FileSystem* fs = source_->tempFileSystem;
    fs->Lock();
    SetTaskError(kErrNone);
    const int32_t read = fs->ReadFile(source_->handle, buffer, wanted);
    const int32_t error = TakeTaskError(0);
    fs->Unlock();
    // The end of the file is no failure here: a short source ends the
    // encode as damaged through the count.
    if ((error != kErrNone && error != kErrShortRead) || read < 0) return -1;
    SetTaskError(kErrNone);
    // The checksum covers the unpacked bytes in file order, before the encoder sees them.
    if (foldCrc_ && read > 0) archive_->UpdateCrc(buffer, read);
    remaining_ -= read;
    return read;
}

int SpoolPackedSink::Begin(PackedEncryptor* encryptor) {
    // An unfinished spool from an earlier member is freed before its number is overwritten.
    if (open_) Drop();
    encryptor_ = encryptor;
    packedBytes_ = 0;
    failed_ = 0;
    spool_ = CreateSpool();
    if (spool_ < 0) {
        SetTaskError(kErrSpoolFailed);
        failed_ = 1;
        return 0;
    }
    open_ = 1;
    return 1;
}

bool SpoolPackedSink::WritePacked(uint8_t* bytes, int32_t count) {
    if (!open_ || failed_) return false;
    // Encrypts in the caller's buffer, so the caller must not use those bytes as plain packed data
    // afterwards.
    if (encryptor_ != nullptr) encryptor_->EncryptPacked(bytes, count);
    if (!WriteSpool(bytes, count)) {
        // The store dropped the spool and released itself.
        open_ = 0;
        failed_ = 1;
        return false;
    }
    packedBytes_ += count;
    return true;
}

void SpoolPackedSink::YieldPoint() {
    EnterNoSwitch();
    LeaveNoSwitch();
}

// Hands the spool over as a data offset: spool 0 gives -1, spool 3 gives -4. Spool offsets are
// always negative, which leaves 0 free to mean failure or nothing open. After this Drop no longer
// frees the spool, so it belongs to whoever stores the offset.
int64_t SpoolPackedSink::Finish() {
    encryptor_ = nullptr;
    if (!open_) return 0;
    open_ = 0;
    if (!EndSpoolAccess()) {
        failed_ = 1;
        return 0;
    }
    return SpoolDataOffset(spool_);
}

// Ends the access before freeing the spool; a second call finds nothing open and does no harm.
void SpoolPackedSink::Drop() {
    encryptor_ = nullptr;
    if (open_) {
        EndSpoolAccess();
        FreeSpool(spool_);
    }
    open_ = 0;
}
