// Catalog changes of an LHA archive that move no data, through the archive
// base's catalog changes, and attributes. A change whose new header could
// not be built (a path longer than the length fields hold) is refused
// before anything changes; a level-0 member whose path no longer fits its
// length byte is written at level 1.
#include "archive/lha/lha_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {

// The attribute bits a member keeps: read-only, hidden, system, archive.
constexpr int32_t kStoredAttributeBits = 0x27;

bool IsWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

}  // namespace

int LhaArchive::DeleteFile(const FileNameString& path, int) { return DeleteFileInCatalog(path); }

int LhaArchive::CreateDirectory(const FileNameString& path) { return CreateDirectoryInCatalog(path); }

int LhaArchive::RemoveDirectory(const FileNameString& path) { return RemoveDirectoryInCatalog(path); }

int LhaArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    return MoveFileInCatalog(oldPath, newPath);
}

int LhaArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                            const FileNameString& newName) {
    return RenameDirectoryInCatalog(directory, oldName, newName);
}

void LhaArchive::MarkHeaderChanged(ArchiveEntry* entry) { static_cast<LhaEntry*>(entry)->headerDirty = 1; }

int32_t LhaArchive::CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath, int32_t directoryLength,
                                     const uint8_t* name, int32_t nameLength, int) {
    // An implicit directory has no header to build.
    if (!IsWritten(entry)) return 0;
    const LhaEntry* member = static_cast<const LhaEntry*>(entry);
    return BuildEntryHeader(member, directoryPath, directoryLength, name, nameLength, buffer_) >= 0 ? 0
                                                                                                     : kFileErrDiskFull;
}

int32_t LhaArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    const int operation = hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    LhaEntry* entry = static_cast<LhaEntry*>(FindEntry(path));
    if (entry == nullptr) {
        Fail(operation, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    const int32_t kept = (entry->attributes & ~kStoredAttributeBits) | (attributes & kStoredAttributeBits);
    if (kept == entry->attributes && IsWritten(entry)) {
        SetTaskError(kErrNone);
        return attributes;
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    entry->attributes = kept;
    if (!IsWritten(entry)) entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(entry);
    FinishCatalogChange();
    return attributes;
}
