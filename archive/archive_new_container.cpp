// The new container of a write-back: made beside the old one under a
// temporary name, filled by the format, and only when it is complete put in
// the old one's place. A failure at any point leaves the old archive as it
// was.
#include <windows.h>

#include "archive/archive_file_system.h"
#include "archive/beside_replacement.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/native/temp_files.h"

namespace {

// Names tried for the new file before giving up.
constexpr int kNewNameAttempts = 64;

}  // namespace

int ArchiveFileSystem::BeginNewContainer() {
    if (newContainer_ != nullptr) return 1;
    if (parent_ == nullptr) {
        SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    FileNameString directory;
    FileNameString name;
    SplitPath(containerPath_, &directory, &name);
    int made = 0;
    // A name free when looked at can be taken by another process before the
    // file is made; the create refuses it then and the next name is tried.
    for (int attempt = 0; !made && attempt < kNewNameAttempts; ++attempt) {
        parent_->Lock();
        FileNameString leaf = FreeLeafIn(parent_, directory);
        parent_->Unlock();
        if (leaf.IsEmpty()) {
            leaf.Release();
            break;
        }
        FileNameString path = FileNameString::Join(directory, leaf);
        leaf.Release();
        const int32_t error = OpenNewContainerStream(path);
        path.Release();
        if (error == kErrNone) made = 1;
        if (error != kErrNameExists) {
            SetTaskError(error);
            break;
        }
    }
    directory.Release();
    name.Release();
    if (!made) {
        if (TakeTaskError(0) == kErrNone) SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    commitSerial_ = changeSerial_;
    commitStep_ = 0;
    commitCursor_ = 0;
    SetTaskError(kErrNone);
    return 1;
}

int32_t ArchiveFileSystem::OpenNewContainerStream(const FileNameString& path) {
    FileStream* stream = new FileStream;
    if (!stream->Open(parent_, path, FileStream::kModeCreateNew, containerOperationKind_)) {
        const int32_t error = TakeTaskError(1);
        delete stream;
        return error != kErrNone ? error : kErrFileOpenFailed;
    }
    // The file that takes the archive's place keeps what the archive file
    // had besides its bytes: attributes and creation time.
    parent_->Lock();
    SetTaskError(kErrNone);
    const int32_t attributes = parent_->GetAttributes(containerPath_);
    // The archive bit too: the file has changed.
    if (TakeTaskError(0) == kErrNone && attributes >= 0) {
        stream->SetCloseAttributes(attributes | FileStream::kArchiveAttribute);
    }
    parent_->Unlock();
    DateTime created;
    created.InitNull();
    container_->GetTimes(&created, nullptr, nullptr);
    stream->SetTimes(&created, nullptr, nullptr);
    newContainer_ = stream;
    newContainerPath_.Assign(path);
    SetTaskError(kErrNone);
    return kErrNone;
}

int ArchiveFileSystem::CopyContainerToNew(int64_t from, int64_t count) {
    if (newContainer_ == nullptr || window_ == nullptr || from < 0) return 0;
    while (count > 0) {
        const int32_t chunk = count > kArchiveCopyChunk ? kArchiveCopyChunk : static_cast<int32_t>(count);
        SetTaskError(kErrNone);
        if (container_->Seek(from, FileStream::kSeekFromStart) != from) return 0;
        if (container_->Read(window_, chunk) != chunk) return 0;
        if (newContainer_->Write(window_, chunk) != chunk) return 0;
        from += chunk;
        count -= chunk;
    }
    return 1;
}

int ArchiveFileSystem::CopySpoolToContainer(int64_t spoolOffset, int64_t count, int crcFlag) {
    if (newContainer_ == nullptr) return 0;
    return CopySpoolToStream(newContainer_, spoolOffset, count, crcFlag);
}

void ArchiveFileSystem::DiscardNewContainer() {
    if (newContainer_ != nullptr) {
        newContainer_->Close();
        delete newContainer_;
        newContainer_ = nullptr;
    }
    if (parent_ != nullptr && !newContainerPath_.IsEmpty()) {
        parent_->Lock();
        const int32_t reportMode = parent_->GetErrorReportMode();
        parent_->SetErrorReportMode(kReportNothing);
        parent_->DeleteFileUpdateTree(newContainerPath_, 0);
        parent_->SetErrorReportMode(reportMode);
        parent_->Unlock();
        FileNameString directory;
        FileNameString name;
        SplitPath(newContainerPath_, &directory, &name);
        // The temporary name vanishes from the parent's listing.
        parent_->RereadCachedListing(directory);
        directory.Release();
        name.Release();
    }
    newContainerPath_.Release();
    newContainerPath_.InitCStr("", kCaseUndecided);
    commitStep_ = 0;
    commitCursor_ = 0;
    SetTaskError(kErrNone);
}

void ArchiveFileSystem::AbandonNewContainer() {
    if (newContainer_ != nullptr || !newContainerPath_.IsEmpty()) DiscardNewContainer();
}

int ArchiveFileSystem::FlushNewContainer() {
    // Inside a container the bytes reach the disk with that container's own
    // write-back.
    if (parent_->GetKind() >= kFsKindFirstContainer) return 1;
    SetTaskError(kErrNone);
    // Through the handle that wrote the bytes: a second open by name could
    // meet another file put there meanwhile.
    const FileHandle file = newContainer_->DetachBuffer();
    // The task error of a failed flush stays for the caller's message.
    if (file == kInvalidFileHandle || TakeTaskError(0) != kErrNone) return 0;
    return g_ArchiveHooks.flushToDisk(file);
}

int ArchiveFileSystem::ReplaceContainerFile() {
    FileNameString directory;
    FileNameString name;
    SplitPath(containerPath_, &directory, &name);
    FileNameString newLeaf = GetFileNameSubstring(newContainerPath_, LeafStartOf(newContainerPath_),
                                                  newContainerPath_.GetLength());
    // The path of the container on the drive that stores it (through SUBST
    // drives), for the system's replacing rename.
    AutoString oldTarget;
    if (container_->IsOpen()) oldTarget.Reset(container_->GetTargetPath());
    // Should the replacement fail, the old file keeps its own time. The
    // stream has kept other writers out until now; the replacing rename
    // refuses a file that is open, so it closes right before it.
    container_->SetTimes(nullptr, &containerWriteTime_, nullptr);
    container_->Close();

    parent_->Lock();
    const int32_t reportMode = parent_->GetErrorReportMode();
    parent_->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    int keepNew = 0;
    DWORD systemError = 0;
    // The data reached the disk before (FlushNewContainer), so a crash after
    // the rename never finds a file without its bytes.
    const int replaced = PutNewFileInPlace(parent_, directory, name, newLeaf, oldTarget, &systemError, &keepNew);
    if (!replaced && systemError != 0) replaceSystemError_ = systemError;
    SetTaskError(kErrNone);
    parent_->SetErrorReportMode(reportMode);
    parent_->Unlock();
    if (replaced || keepNew) {
        newContainerPath_.Release();
        newContainerPath_.InitCStr("", kCaseUndecided);
    }
    // The temporary name vanishes and the container shows its new size.
    parent_->RereadCachedListing(directory);
    if (!container_->Open(parent_, containerPath_, FileStream::kModeRead, containerOperationKind_)) {
        SetTaskError(kErrNone);
    }
    newLeaf.Release();
    directory.Release();
    name.Release();
    return replaced;
}

void ArchiveFileSystem::ReturnContainerToReading() {
    if (container_ == nullptr || !container_->IsOpen() || container_->GetMode() == FileStream::kModeRead) return;
    container_->SetTimes(nullptr, &containerWriteTime_, nullptr);
    SetTaskError(kErrNone);
    container_->Commit();
    SetTaskError(kErrNone);
}

int ArchiveFileSystem::EndNewContainer(int written, int failureText) {
    int replaced = 0;
    replaceSystemError_ = 0;
    // Why the new file was not finished: the disk filling up is named.
    int32_t cause = TakeTaskError(0);
    if (newContainer_ != nullptr && written && cause == kErrNone) {
        const int durable = FlushNewContainer();
        if (!durable) cause = TakeTaskError(0);
        const int closed = newContainer_->Close();
        if (!closed && cause == kErrNone) cause = TakeTaskError(0);
        delete newContainer_;
        newContainer_ = nullptr;
        if (closed && durable) {
            replaced = ReplaceContainerFile();
            if (!replaced) cause = kErrMoveFailed;
        }
    }
    if (!replaced) {
        if (cause == kErrNone) cause = kErrWriteFailed;
        DiscardNewContainer();
        ReturnContainerToReading();
        const int32_t length = rootPath_.GetLength();
        RcString path = rootPath_.Mid(0, length > 0 && rootPath_.CStr()[length - 1] == ':' ? length - 1 : length);
        RcString text = FramePathText(failureText, path, kTextFsSentenceEnd, kFsMessagePathWidth);
        if (cause == kErrDiskFull) {
            AppendStr(text, GetText(kTextFsErrorReason));
            AppendCStr(text, FileErrorText(kFileErrDiskFull));
            AppendStr(text, GetText(kTextFsSentenceEnd));
        }
        g_ArchiveHooks.showMessage(text, kTextFsOkButton);
        const int32_t fileError = cause == kErrDiskFull  ? kFileErrDiskFull
                                  : replaceSystemError_ ? RefusedWriteCause(replaceSystemError_)
                                                        : -1;
        if (g_ArchiveHooks.writeBackFailed != nullptr) g_ArchiveHooks.writeBackFailed(path, cause, fileError);
        text.Release();
        path.Release();
    }
    commitStep_ = 0;
    commitCursor_ = 0;
    modifyState_ = container_->IsOpen() ? kModifyReadable : kModifyRefused;
    SetTaskError(kErrNone);
    return replaced;
}

int ArchiveFileSystem::WriteCommitMember(int32_t) { return 0; }

int ArchiveFileSystem::WriteCommitTrailer() { return 0; }

int ArchiveFileSystem::WriteCommitMembers(int64_t count) {
    int ok = 1;
    while (ok && commitCursor_ < count) {
        const int32_t index = static_cast<int32_t>(commitCursor_);
        SetTaskError(kErrNone);
        ok = WriteCommitMember(index);
        ++commitCursor_;
        // Between members another task waiting for the archive goes first.
        if (ok && commitCursor_ < count && IsLockWaitedFor()) return -1;
    }
    if (ok) {
        SetTaskError(kErrNone);
        ok = WriteCommitTrailer();
    }
    if (!ok && TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    if (ok) SetTaskError(kErrNone);
    return ok;
}

int ArchiveFileSystem::FinishCommit(int32_t count, int failureText, int64_t* fileEnd) {
    const int ok = WriteCommitMembers(count);
    if (ok < 0) return -1;
    *fileEnd = ok ? NewContainer()->Tell() : 0;
    return EndCommit(ok, *fileEnd, failureText);
}

void ArchiveFileSystem::RefuseCommitStart(ArchiveWriteOrder* order, int failureText) {
    if (TakeTaskError(0) == kErrNone) SetTaskError(kErrWriteFailed);
    order->Free();
    EndCommit(0, 0, failureText);
}

int ArchiveFileSystem::EndCommit(int written, int64_t, int failureText) {
    return EndNewContainer(written, failureText);
}

void ArchiveFileSystem::SettleAfterCommit(int64_t fileEnd, int64_t trailerBytes) {
    archiveEnd_ = fileEnd;
    tailOffset_ = fileEnd - trailerBytes;
    headersInPlace_ = 1;
}

int32_t ArchiveFileSystem::ReadContainerAt(int64_t offset, uint8_t* buffer, int32_t count) {
    SetTaskError(kErrNone);
    if (offset < 0 || container_->Seek(offset, FileStream::kSeekFromStart) != offset) {
        SetTaskError(kErrNone);
        return -1;
    }
    const int32_t got = count > 0 ? container_->Read(buffer, count) : 0;
    SetTaskError(kErrNone);
    return got;
}

void ArchiveWriteOrder::Free() {
    MemFree(entries);
    MemFree(headerOffsets);
    MemFree(headerLengths);
    entries = nullptr;
    headerOffsets = nullptr;
    headerLengths = nullptr;
    count = 0;
}

void ArchiveWriteOrder::Reserve(int32_t total) {
    Free();
    const ptrdiff_t slots = static_cast<ptrdiff_t>(total) + 1;
    entries = static_cast<ArchiveEntry**>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(ArchiveEntry*))));
    headerOffsets = static_cast<int64_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int64_t))));
    headerLengths = static_cast<int32_t*>(MemAlloc(slots * static_cast<ptrdiff_t>(sizeof(int32_t))));
}

void ArchiveFileSystem::PlanMember(ArchiveEntry* entry, ArchiveWriteOrder* order) const { order->Add(entry); }

namespace {

// A member the container does not hold yet, with a header to write
// (an implicit directory has none).
bool IsNewWrittenMember(const ArchiveEntry* entry) {
    return entry->containerList == nullptr && entry->dataOffset != kImplicitDataOffset;
}

}  // namespace

void ArchiveFileSystem::PlanWrittenMembers(ArchiveWriteOrder* order) const {
    for (int32_t i = 0; i < containerOrder_.Count(); ++i) {
        PlanMember(static_cast<ArchiveEntry*>(containerOrder_.GetAt(i)), order);
    }
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            ArchiveEntry* entry = static_cast<ArchiveEntry*>(members.GetAt(i));
            if (IsNewWrittenMember(entry)) PlanMember(entry, order);
        }
    }
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        ArchiveEntry* entry = static_cast<ArchiveEntry*>(looseEntries_.GetAt(i));
        if (IsNewWrittenMember(entry)) PlanMember(entry, order);
    }
}

void ArchiveFileSystem::BuildWriteOrder(ArchiveWriteOrder* order) const {
    // One walk counts, the second fills the room the count asked for.
    order->Free();
    PlanWrittenMembers(order);
    order->Reserve(order->count);
    PlanWrittenMembers(order);
}

int32_t ArchiveFileSystem::CountWriteOrder() const {
    ArchiveWriteOrder counted;
    PlanWrittenMembers(&counted);
    return counted.count;
}

void ArchiveFileSystem::CountFileMembers(int64_t* files, int64_t* bytes, int64_t* packed) const {
    *files = 0;
    *bytes = 0;
    *packed = 0;
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            const ArchiveEntry* entry = static_cast<const ArchiveEntry*>(members.GetAt(i));
            if (entry->IsDirectory()) continue;
            ++*files;
            *bytes += entry->unpackedSize;
            *packed += entry->packedSize;
        }
    }
}
