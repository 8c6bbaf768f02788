// Catalog operations of a GZIP archive: it holds exactly one file, so
// members cannot be deleted or added and directories neither made nor
// removed; the member can be renamed within its directory, and the
// directories of its stored path renamed. The texts of the archive.
#include "archive/archive_texts.h"
#include "archive/gzip/gzip_archive.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"

namespace {

constexpr int kTextGzipNameHead = 880;
constexpr int kTextNoLabel = 806;
constexpr int kTextGzipDescriptionHead = 881;

}  // namespace

int GzipArchive::DeleteFile(const FileNameString& path, int) {
    const ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr || entry->IsDirectory()) {
        return Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
    }
    return Fail(kFsOpDeleteFile, kFileErrGzipSingleFile, kErrDeleteFileFailed);
}

int GzipArchive::CreateDirectory(const FileNameString& path) {
    ArchivePathParts parts(path);
    if (FindNewDirectoryParent(path, parts) == nullptr) return 0;
    return Fail(kFsOpCreateDirectory, kFileErrGzipSingleFile, kErrCreateDirectoryFailed);
}

int GzipArchive::RemoveDirectory(const FileNameString& path) {
    const ArchiveEntry* entry = FindEntry(path);
    if (entry != nullptr && entry->IsDirectory()) {
        return Fail(kFsOpDeleteDirectory, kFileErrExists, kErrRemoveDirectoryFailed);
    }
    return Fail(kFsOpDeleteDirectory, kFileErrPathNotFound, kErrRemoveDirectoryFailed);
}

int32_t GzipArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    // The format stores no attributes: nothing to change, nothing refused.
    if (FindEntry(path) == nullptr) {
        Fail(hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    SetTaskError(kErrNone);
    return attributes;
}

int GzipArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    ArchiveFileMove move(newPath);
    if (!FindFileMove(oldPath, &move)) return 0;
    const int operation = move.operation;
    GzipEntry* entry = static_cast<GzipEntry*>(move.entry);
    CatalogNode* target = move.target;
    if (target != entry->parentNode) return Fail(operation, kFileErrGzipSingleFile, kErrMoveFailed);
    // The header stores the name as OEM bytes, shown as read back.
    ArchiveOemName name(move.to.name);
    if (!name.storable) return Fail(operation, kFileErrCannotMake, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    // Undo data, should the larger file find no room or the name no place.
    const ArchiveBytes oldRaw(entry->rawNameLength, entry->rawName);
    FileNameString oldDisplay;
    oldDisplay.InitCopy(entry->displayName);
    const bool wasUnnamed = entry->unnamed;
    const uint8_t oldFlags = entry->flags;
    const int64_t oldEnd = archiveEnd_;
    auto undo = [&]() {
        entry->SetRawName(oldRaw.Data(), oldRaw.Length());
        entry->SetDisplayName(oldDisplay);
        entry->unnamed = wasUnnamed;
        entry->flags = oldFlags;
        archiveEnd_ = oldEnd;
    };
    entry->SetRawName(name.Bytes(), name.Length());
    entry->unnamed = false;
    entry->flags |= kGzipFlagName;
    const int64_t planned = PlannedSize();
    archiveEnd_ = planned;
    int error = 0;
    if (planned < 0 || (planned > oldEnd && !TruncateContainer())) {
        error = planned < 0 ? kFileErrCannotMake : kFileErrDiskFull;
        undo();
    } else {
        // The header stores the name the member shows: it goes in under
        // that name, or back under its old one.
        DetachFromDirectory(entry);
        entry->SetDisplayName(name.display);
        if (target->InsertKeepingName(entry) < 0) {
            error = kFileErrExists;
            undo();
            target->InsertKeepingName(entry);
        }
    }
    oldDisplay.Release();
    if (error != 0) return Fail(operation, error, kErrMoveFailed);
    NoteChange();
    FinishCatalogChange();
    return 1;
}

int GzipArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                             const FileNameString& newName) {
    ArchiveOemName name(newName);
    // The name the directory will show must be free: it goes in unchanged.
    ArchiveEntry* entry = FindDirectoryToRename(directory, oldName, name.display);
    if (entry == nullptr) return 0;
    CatalogNode* parent = entry->parentNode;
    CatalogNode* node = entry->ownNode;
    if (!name.storable) return Fail(kFsOpRenameEntry, kFileErrCannotMake, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, kFsOpRenameEntry)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    ArchiveBytes newRaw;
    BuildDirectoryRawPath(parent, name.Bytes(), name.Length(), &newRaw);
    // Only the member's stored path runs through the directory.
    const int64_t growth = static_cast<int64_t>(newRaw.Length()) - node->rawPathLength;
    archiveEnd_ += growth;
    if (growth > 0 && !TruncateContainer()) {
        archiveEnd_ -= growth;
        return Fail(kFsOpRenameEntry, kFileErrDiskFull, kErrMoveFailed);
    }
    MoveNodesBelow(parent, node, name.display, newRaw);
    DetachFromDirectory(entry);
    entry->SetRawName(name.Bytes(), name.Length());
    entry->SetDisplayName(name.display);
    // Free as checked above; should it not be, the directory is kept under
    // a name of its own rather than lost.
    if (parent->InsertKeepingName(entry) < 0) parent->InsertUnique(entry);
    NoteChange();
    FinishCatalogChange();
    return 1;
}

RcString GzipArchive::GetDisplayName() {
    RcString text = ConcatStr(GetText(kTextGzipNameHead), rootPath_);
    AppendStr(text, GetText(kTextNoLabel));
    return text;
}

RcString GzipArchive::GetDescription() {
    const ArchiveCounts counts = {catalog_.Count() - 1, 1, member_->commentLength > 0 ? 1 : 0, member_->unpackedSize,
                                  member_->packedSize};
    return DescribeArchiveWithComments(kTextGzipDescriptionHead, rootPath_, archiveEnd_, counts);
}
