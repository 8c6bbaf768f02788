// The new container of a write-back: made beside the old one under a
// temporary name, filled by the format, and only when it is complete put in
// the old one's place. A failure at any point leaves the old archive as it
// was.
#include <windows.h>

#include "archive/archive_file_system.h"
#include "foundation/memory_manager.h"
#include "foundation/task_error.h"
#include "foundation/text_metrics.h"
#include "foundation/text_table.h"
#include "fs/dir_entry.h"
#include "fs/dir_listing_cache.h"
#include "fs/file_errors.h"
#include "fs/file_stream.h"
#include "fs/temp_files.h"

namespace {

// Names tried for the new file before giving up.
constexpr int kNewNameAttempts = 64;

// The part of a path after its last '\' (the whole path without one).
int32_t LeafStart(const RcString& path) {
    int32_t cut = path.GetLength() - 1;
    while (cut >= 0 && path.CStr()[cut] != '\\') --cut;
    return cut + 1;
}

// Re-reads the parent's cached listing of the container's directory, so
// that the temporary name vanishes and the container shows its new size.
void RefreshDirectory(FileSystem* parent, const FileNameString& directory) {
    parent->Lock();
    SetTaskError(kErrNone);
    if (parent->IsListingCached(directory)) {
        DirListingCache* listing = parent->GetListing(directory, 1);
        if (listing != nullptr) parent->ReleaseListing(listing);
    }
    SetTaskError(kErrNone);
    parent->Unlock();
}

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
    for (int attempt = 0; attempt < kNewNameAttempts && !made; ++attempt) {
        FileNameString leaf = MakeTempFileName(parent_->GetCaseMode());
        FileNameString path = FileNameString::Join(directory, leaf);
        leaf.Release();
        parent_->Lock();
        SetTaskError(kErrNone);
        DirEntry* existing = parent_->GetEntry(path);
        TakeTaskError(1);
        parent_->Unlock();
        if (existing != nullptr) {
            delete existing;
            path.Release();
            continue;
        }
        FileStream* stream = new FileStream;
        if (stream->Open(parent_, path, FileStream::kModeWrite, containerOperationKind_)) {
            newContainer_ = stream;
            newContainerPath_.Assign(path);
            made = 1;
        } else {
            const int32_t error = TakeTaskError(1);
            delete stream;
            path.Release();
            SetTaskError(error != kErrNone ? error : kErrFileOpenFailed);
            break;
        }
        path.Release();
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
        RefreshDirectory(parent_, directory);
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

int ArchiveFileSystem::ReplaceContainerFile() {
    FileNameString directory;
    FileNameString name;
    SplitPath(containerPath_, &directory, &name);
    FileNameString newLeaf = GetFileNameSubstring(newContainerPath_, LeafStart(newContainerPath_),
                                                  newContainerPath_.GetLength());
    // The path of the container on the drive that stores it (through SUBST
    // drives), for the system's replacing rename.
    RcString oldTarget;
    oldTarget.InitCStr("");
    if (container_->IsOpen()) {
        oldTarget.Release();
        oldTarget = container_->GetTargetPath();
    }
    // Should the replacement fail, the old file keeps its own time.
    container_->SetTimes(nullptr, &containerWriteTime_, nullptr);
    container_->Close();

    parent_->Lock();
    const int32_t reportMode = parent_->GetErrorReportMode();
    parent_->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    int replaced = 0;
    if (parent_->GetKind() < kFsKindFirstContainer && !oldTarget.IsEmpty()) {
        RcString directoryPart = oldTarget.Mid(0, LeafStart(oldTarget));
        RcString newTarget = ConcatStr(directoryPart, newLeaf);
        replaced = MoveFileExA(newTarget.CStr(), oldTarget.CStr(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        directoryPart.Release();
        newTarget.Release();
    } else {
        // Other file systems have no replacing rename: the old file goes
        // only now that the new one is complete.
        replaced = parent_->DeleteFile(containerPath_, 0) != 0 &&
                   parent_->RenameFile(directory, newLeaf, name) != 0;
    }
    SetTaskError(kErrNone);
    parent_->SetErrorReportMode(reportMode);
    parent_->Unlock();
    if (replaced) {
        newContainerPath_.Release();
        newContainerPath_.InitCStr("", kCaseUndecided);
    }
    RefreshDirectory(parent_, directory);
    if (!container_->Open(parent_, containerPath_, FileStream::kModeRead, containerOperationKind_)) {
        SetTaskError(kErrNone);
    }
    oldTarget.Release();
    newLeaf.Release();
    directory.Release();
    name.Release();
    return replaced;
}

int ArchiveFileSystem::EndNewContainer(int written, int failureText) {
    int replaced = 0;
    if (newContainer_ != nullptr && written && TakeTaskError(0) == kErrNone) {
        const int closed = newContainer_->Close();
        delete newContainer_;
        newContainer_ = nullptr;
        if (closed) replaced = ReplaceContainerFile();
    }
    if (!replaced) {
        DiscardNewContainer();
        // Back to reading, with the archive's own time.
        if (container_->IsOpen() && container_->GetMode() != FileStream::kModeRead) {
            container_->SetTimes(nullptr, &containerWriteTime_, nullptr);
            SetTaskError(kErrNone);
            container_->Commit();
        }
        const int32_t length = rootPath_.GetLength();
        RcString path = rootPath_.Mid(0, length > 0 && rootPath_.CStr()[length - 1] == ':' ? length - 1 : length);
        RcString shortened = ShortenPathText(path, kFsMessagePathWidth);
        RcString head = ConcatStr(GetText(failureText), shortened);
        RcString text = ConcatStr(head, GetText(kTextFsSentenceEnd));
        g_ArchiveHooks.showMessage(text, kTextFsOkButton);
        text.Release();
        head.Release();
        shortened.Release();
        path.Release();
    }
    commitStep_ = 0;
    commitCursor_ = 0;
    modifyState_ = container_->IsOpen() ? kModifyReadable : kModifyRefused;
    SetTaskError(kErrNone);
    return replaced;
}
