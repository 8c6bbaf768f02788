// A TAR file inside a gzip file: opening inflates it into a temporary file
// that serves as the container from then on (when the temporary drive has
// room for it beside a reserve; else the disk-full message, and the file
// opens as a plain gzip file); the write-back writes the new
// TAR into a second temporary file and deflates that into the new gzip
// file, which replaces the old one only when complete.
#include <cstdint>
#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/gzip/gzip_members.h"
#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_probe.h"
#include "archive/tar/tar_records.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/native/temp_files.h"

namespace {

// The bytes of an accepted TAR go to a temporary file, made only then; they
// stop where the drive's free space, measured when the file is made, less
// the reserve ends.
class TarTempSink : public DecodedSink {
public:
    explicit TarTempSink(TarTempFile* temp) : temp_(temp) {}

    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        // A cancel point: the opening fails and the temporary file goes.
        if (CancelRequested()) return false;
        if (!temp_->Open()) return false;
        if (room_ < 0) {
            const uint64_t freeBytes = MeasureFreeSpace(temp_->fileSystem);
            room_ = freeBytes == ~uint64_t{0} ? INT64_MAX
                    : freeBytes > static_cast<uint64_t>(kTarTempDriveReserve)
                        ? static_cast<int64_t>(freeBytes - kTarTempDriveReserve)
                        : 0;
        }
        if (count > room_) {
            full_ = true;
            return false;
        }
        room_ -= count;
        SetTaskError(kErrNone);
        if (temp_->stream->Write(bytes, count) == count && TakeTaskError(0) == kErrNone) return true;
        full_ = TakeTaskError(0) == kErrDiskFull;
        return false;
    }
    // The drive had no room for the whole TAR.
    bool Full() const { return full_; }

private:
    TarTempFile* temp_;
    int64_t room_ = -1;
    bool full_ = false;
};

// The bytes of a temporary TAR file for the deflater.
class StreamUnpackedSource : public UnpackedSource {
public:
    StreamUnpackedSource(FileStream* stream, int64_t size) : stream_(stream), left_(size) {}
    int32_t ReadUnpacked(uint8_t* buffer, int32_t count) override {
        if (left_ <= 0) return 0;
        if (count > left_) count = static_cast<int32_t>(left_);
        SetTaskError(kErrNone);
        const int32_t got = stream_->Read(buffer, count);
        if (got != count) return -1;
        left_ -= got;
        return got;
    }

private:
    FileStream* stream_;
    int64_t left_;
};

// Packed bytes straight into the new gzip file.
class StreamPackedSink : public PackedSink {
public:
    explicit StreamPackedSink(FileStream* stream) : stream_(stream) {}
    bool WritePacked(uint8_t* bytes, int32_t count) override {
        SetTaskError(kErrNone);
        return stream_->Write(bytes, count) == count && TakeTaskError(0) == kErrNone;
    }

private:
    FileStream* stream_;
};

}  // namespace

TarTempFile::TarTempFile() : stream(nullptr), set(nullptr), fileSystem(nullptr) { path.InitCStr("", kCaseUndecided); }

TarTempFile::~TarTempFile() {
    Drop();
    path.Release();
}

int TarTempFile::Open() {
    if (stream != nullptr) return 1;
    if (!CreateTempFileSet(&set, &fileSystem, &path)) return 0;
    stream = new FileStream;
    SetTaskError(kErrNone);
    if (!stream->OpenInFileSet(fileSystem, set, path, FileStream::kModeReadWrite) || stream->Truncate(0) != 0 ||
        TakeTaskError(0) != kErrNone) {
        Drop();
        return 0;
    }
    return 1;
}

void TarTempFile::Drop() {
    if (stream != nullptr) {
        stream->Close();
        delete stream;
        stream = nullptr;
    }
    if (fileSystem != nullptr) DeleteTempFile(set, fileSystem, path);
    set = nullptr;
    fileSystem = nullptr;
    SetTaskError(kErrNone);
}

void TarTempFile::TakeFrom(TarTempFile* other) {
    Drop();
    stream = other->stream;
    set = other->set;
    fileSystem = other->fileSystem;
    path.Assign(other->path);
    other->stream = nullptr;
    other->set = nullptr;
    other->fileSystem = nullptr;
}

int TarArchive::InflateToTemp() {
    const int64_t fileSize = container_->GetSize();
    SetTaskError(kErrNone);
    if (fileSize < kGzipFixedHeaderSize + kGzipTrailerSize) return 0;
    // A plain TAR file costs two bytes here, not a header's worth.
    uint8_t id[2];
    if (ReadContainerAt(0, id, 2) != 2 || id[0] != kGzipId1 || (id[1] != kGzipId2 && id[1] != kGzipId2Old)) {
        return 0;
    }
    const GzipHeaderBuffer reader;
    uint8_t* buffer = reader.Data();
    if (buffer == nullptr) return 0;
    GzipHeader header;
    int wrapped = ReadGzipHeaderAt(*this, 0, fileSize, buffer, &header) == kGzipHeaderRead &&
                  header.method == kGzipMethodDeflate && !(header.flags & kGzipFlagEncrypted) &&
                  header.headerLength + kGzipTrailerSize <= fileSize;
    if (wrapped) {
        // The header as read, rewritten with a new time at the write-back.
        gzipHeader_ = static_cast<uint8_t*>(MemAlloc(header.headerLength));
        wrapped = gzipHeader_ != nullptr;
        if (wrapped) memcpy(gzipHeader_, buffer, static_cast<size_t>(header.headerLength));
        gzipHeaderLength_ = header.headerLength;
    }
    TarTempFile temp;
    if (wrapped) {
        TarTempSink kept(&temp);
        TarProbeSink probe(&kept);
        GzipMembersRead read;
        const int32_t code = InflateGzipMembers(*this, header.headerLength, &probe, -1, &read);
        wrapped = code == kCodecComplete && read.checksOut && probe.HoldsTar();
        // The walk asks the file for its size: every byte must be stored.
        SetTaskError(kErrNone);
        if (wrapped) wrapped = temp.stream->FlushChecked();
        // A TAR the temporary drive cannot hold is not kept in part: the
        // file is deleted below and then opens as the gzip file it is.
        if (temp.fileSystem != nullptr && (kept.Full() || (!wrapped && TakeTaskError(0) == kErrDiskFull))) {
            temp.fileSystem->ReportError(kFsOpWriteFile, kFileErrDiskFull);
        }
    }
    if (!wrapped) {
        MemFree(gzipHeader_);
        gzipHeader_ = nullptr;
        gzipHeaderLength_ = 0;
        SetTaskError(kErrNone);
        return 0;
    }
    tarTemp_.TakeFrom(&temp);
    gzipStream_ = container_;
    container_ = tarTemp_.stream;
    SetTaskError(kErrNone);
    return 1;
}

void TarArchive::DropWrapper() {
    if (gzipStream_ == nullptr) return;
    container_ = gzipStream_;
    gzipStream_ = nullptr;
    tarTemp_.Drop();
    MemFree(gzipHeader_);
    gzipHeader_ = nullptr;
    gzipHeaderLength_ = 0;
}

int32_t TarArchive::BuildGzipWrapperHeader(uint8_t* out) {
    GzipHeader read;
    if (ParseGzipHeader(gzipHeader_, gzipHeaderLength_, &read) != kGzipHeaderRead) return -1;
    DateTime now;
    now.SetNow();
    GzipHeaderParts parts = {};
    // The fields as read, with the write-back's time.
    static_cast<GzipFixedFields&>(parts) = read;
    parts.mtime = now.GetUnixTime(nullptr);
    parts.extra = gzipHeader_ + read.extraOffset;
    parts.extraLength = read.extraLength;
    parts.hasName = (read.flags & kGzipFlagName) != 0;
    parts.name = gzipHeader_ + read.nameOffset;
    parts.nameLength = read.nameLength;
    parts.comment = gzipHeader_ + read.commentOffset;
    parts.commentLength = read.commentLength;
    return out != nullptr ? BuildGzipHeader(parts, out) : GzipHeaderSize(parts);
}

int TarArchive::DeflateFromTemp(FileStream* tar, int64_t size) {
    FileStream* out = NewContainer();
    const int32_t headerLength = BuildGzipWrapperHeader(nullptr);
    if (out == nullptr || headerLength <= 0) return 0;
    const ArchiveBytes header(headerLength);
    int ok = header.Data() != nullptr && BuildGzipWrapperHeader(header.Data()) == headerLength;
    SetTaskError(kErrNone);
    if (ok) ok = out->Write(header.Data(), headerLength) == headerLength;
    if (ok && !HoldsCompressor()) ok = AllocateCompressor();
    SetTaskError(kErrNone);
    if (ok) ok = tar->Seek(0, FileStream::kSeekFromStart) == 0;
    uint32_t crc = 0;
    if (ok) {
        StreamUnpackedSource source(tar, size);
        StreamPackedSink sink(out);
        ok = DeflateStream(&source, size, &sink, &crc) == kCodecComplete;
    }
    if (ok) {
        uint8_t trailer[kGzipTrailerSize];
        BuildGzipTrailer({crc, static_cast<uint32_t>(static_cast<uint64_t>(size))}, trailer);
        SetTaskError(kErrNone);
        ok = out->Write(trailer, kGzipTrailerSize) == kGzipTrailerSize;
    }
    if (ok && TakeTaskError(0) != kErrNone) ok = 0;
    return ok;
}

int TarArchive::BeginWrappedCommit() {
    // The new gzip file is made beside the gzip file, with its times; a
    // failed replacement gives the gzip file its own write time back.
    gzipStream_->GetTimes(nullptr, &containerWriteTime_, nullptr);
    SetTaskError(kErrNone);
    container_ = gzipStream_;
    const int begun = BeginNewContainer();
    container_ = tarTemp_.stream;
    if (!begun) return 0;
    if (!commitTar_.Open()) {
        if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
        return 0;
    }
    // The TAR passes write into the temporary file; the gzip file takes
    // its deflated bytes at the end.
    commitGzip_ = newContainer_;
    newContainer_ = commitTar_.stream;
    return 1;
}

void TarArchive::AbandonWrappedCommit() {
    if (commitGzip_ != nullptr) {
        newContainer_ = commitGzip_;
        commitGzip_ = nullptr;
    }
    commitTar_.Drop();
}

int TarArchive::FinishWrappedCommit(int ok, int64_t tarSize, int failureText) {
    if (commitGzip_ != nullptr) newContainer_ = commitGzip_;
    commitGzip_ = nullptr;
    SetTaskError(kErrNone);
    if (ok) ok = commitTar_.stream->FlushChecked() && DeflateFromTemp(commitTar_.stream, tarSize);
    if (!ok && TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    if (ok) SetTaskError(kErrNone);
    // The gzip file is what is replaced and reopened.
    container_ = gzipStream_;
    const int replaced = EndNewContainer(ok, failureText);
    gzipStream_ = container_;
    if (replaced) {
        // The new TAR is the container from now on; the old one goes.
        tarTemp_.TakeFrom(&commitTar_);
    } else {
        commitTar_.Drop();
    }
    container_ = tarTemp_.stream;
    return replaced;
}
