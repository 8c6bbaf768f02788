// Catalog changes of a RAR archive that move no data, through the archive
// base's catalog changes (shared with the other formats that plan their
// whole write-back anew), and attributes. A change whose header would pass
// the 16-bit header size is refused before anything changes.
#include "archive/rar/rar_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {

bool IsWritten(const ArchiveEntry* entry) { return entry->dataOffset != kImplicitDataOffset; }

}  // namespace

int RarArchive::DeleteFile(const FileNameString& path, int) { return DeleteFileInCatalog(path); }

int RarArchive::CreateDirectory(const FileNameString& path) { return CreateDirectoryInCatalog(path); }

int RarArchive::RemoveDirectory(const FileNameString& path) { return RemoveDirectoryInCatalog(path); }

int RarArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    return MoveFileInCatalog(oldPath, newPath);
}

int RarArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                            const FileNameString& newName) {
    return RenameDirectoryInCatalog(directory, oldName, newName);
}

void RarArchive::MarkHeaderChanged(ArchiveEntry* entry) { static_cast<RarEntry*>(entry)->headerDirty = 1; }

int32_t RarArchive::CheckStoredPlace(const ArchiveEntry* entry, const uint8_t* directoryPath, int32_t directoryLength,
                                     const uint8_t* name, int32_t nameLength, int) {
    if (!IsWritten(entry)) return 0;
    const RarEntry* member = static_cast<const RarEntry*>(entry);
    return BuildEntryHeader(member, directoryPath, directoryLength, name, nameLength, buffer_) >= 0
               ? 0
               : kFileErrTooLargeForFormat;
}

int32_t RarArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    const int operation = hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    RarEntry* entry = static_cast<RarEntry*>(FindEntry(path));
    if (entry == nullptr) {
        Fail(operation, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    const int32_t kept = (entry->attributes & ~kArchiveAttributeMask) | (attributes & kArchiveAttributeMask);
    if (kept == entry->attributes && IsWritten(entry)) {
        SetTaskError(kErrNone);
        return attributes;
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    entry->attributes = kept;
    // What is set are DOS attributes: a Unix mode gives way to them.
    entry->storedAttributes = static_cast<uint32_t>(kept | (entry->IsDirectory() ? kArchiveDirectoryAttribute : 0));
    entry->host = kRarHostDos;
    if (!IsWritten(entry)) entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(entry);
    FinishCatalogChange();
    return attributes;
}
