// Catalog operations of a GZIP archive: it holds exactly one file, so
// members cannot be deleted or added and directories neither made nor
// removed; the member can be renamed within its directory, and the
// directories of its stored path renamed. The texts of the archive.
#include <cstring>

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

// A typed name as the bytes a header stores (OEM, as the names read are
// shown from OEM) and the name those bytes show as. Storable only when it
// shows as itself and is one path component.
struct StoredName {
    RcString raw;
    FileNameString display;
    int storable;

    explicit StoredName(const FileNameString& name) : storable(0) {
        raw.InitCopy(name);
        raw.AnsiToOem();
        display = MakeEntryDisplayName(Bytes(), raw.GetLength());
        if (raw.IsEmpty() || raw.Find(0, '/') >= 0 || raw.Find(0, '\\') >= 0) return;
        storable = FileNameString::Equals(display, name) ? 1 : 0;
    }
    ~StoredName() {
        raw.Release();
        display.Release();
    }
    StoredName(const StoredName&) = delete;
    StoredName& operator=(const StoredName&) = delete;
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(raw.CStr()); }
    int32_t Length() const { return raw.GetLength(); }
};

bool StartsWith(const uint8_t* bytes, int32_t length, const uint8_t* prefix, int32_t prefixLength) {
    return length >= prefixLength && memcmp(bytes, prefix, static_cast<size_t>(prefixLength)) == 0;
}

}  // namespace

int GzipArchive::DeleteFile(const FileNameString& path, int) {
    const ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr || entry->IsDirectory()) {
        return Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
    }
    return Fail(kFsOpDeleteFile, kFileErrGzipSingleFile, kErrDeleteFileFailed);
}

int GzipArchive::CreateDirectory(const FileNameString& path) {
    if (!IsFreeForDirectory(path)) return 0;
    ArchivePathParts parts(path);
    if (FindNode(parts.directory) != nullptr) {
        return Fail(kFsOpCreateDirectory, kFileErrGzipSingleFile, kErrCreateDirectoryFailed);
    }
    return Fail(kFsOpCreateDirectory, kFileErrPathNotFound, kErrCreateDirectoryFailed);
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
    ArchivePathParts from(oldPath);
    ArchivePathParts to(newPath);
    const bool sameDirectory = FileNameString::Equals(from.directory, to.directory);
    const int operation = sameDirectory ? kFsOpRenameEntry : kFsOpMoveFile;
    GzipEntry* entry = static_cast<GzipEntry*>(FindEntry(oldPath));
    if (entry == nullptr || entry->IsDirectory()) return Fail(operation, kFileErrFileNotFound, kErrMoveFailed);
    CatalogNode* target = FindNode(to.directory);
    if (target == nullptr) return Fail(operation, kFileErrPathNotFound, kErrMoveFailed);
    const ArchiveEntry* clash = to.name.IsEmpty() ? nullptr : target->FindMember(to.name);
    if (clash != nullptr && clash != entry) return Fail(operation, kFileErrExists, kErrMoveFailed);
    if (target != entry->parentNode) return Fail(operation, kFileErrGzipSingleFile, kErrMoveFailed);
    StoredName name(to.name);
    if (!name.storable) return Fail(operation, kFileErrCannotMake, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    // Undo data, should the larger file find no room or the name no place.
    const int32_t oldLength = entry->rawNameLength;
    uint8_t* oldRaw = new uint8_t[oldLength + 1];
    if (oldLength > 0) memcpy(oldRaw, entry->rawName, static_cast<size_t>(oldLength));
    FileNameString oldDisplay;
    oldDisplay.InitCopy(entry->displayName);
    const bool wasUnnamed = entry->unnamed;
    const uint8_t oldFlags = entry->flags;
    const int64_t oldEnd = archiveEnd_;
    auto undo = [&]() {
        entry->SetRawName(oldRaw, oldLength);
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
    delete[] oldRaw;
    oldDisplay.Release();
    if (error != 0) return Fail(operation, error, kErrMoveFailed);
    headersInPlace_ = 0;
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int GzipArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                             const FileNameString& newName) {
    FileNameString base = FileNameString::Join(directory, "\\");
    FileNameString oldPath = FileNameString::Join(base, oldName);
    ArchiveEntry* entry = FindEntry(oldPath);
    oldPath.Release();
    base.Release();
    if (entry == nullptr || !entry->IsDirectory()) return Fail(kFsOpRenameEntry, kFileErrPathNotFound, kErrMoveFailed);
    CatalogNode* parent = entry->parentNode;
    CatalogNode* node = entry->ownNode;
    StoredName name(newName);
    // The name the directory will show must be free: it goes in unchanged.
    const ArchiveEntry* clash = newName.IsEmpty() ? nullptr : parent->FindMember(name.display);
    if (clash != nullptr && clash != entry) return Fail(kFsOpRenameEntry, kFileErrExists, kErrMoveFailed);
    if (!name.storable) return Fail(kFsOpRenameEntry, kFileErrCannotMake, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, kFsOpRenameEntry)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    const int32_t oldRawLength = node->rawPathLength;
    uint8_t* oldRaw = new uint8_t[oldRawLength];
    memcpy(oldRaw, node->rawPath, static_cast<size_t>(oldRawLength));
    const int32_t newRawLength = parent->rawPathLength + name.Length() + 1;
    uint8_t* newRaw = new uint8_t[newRawLength];
    if (parent->rawPathLength > 0) memcpy(newRaw, parent->rawPath, static_cast<size_t>(parent->rawPathLength));
    memcpy(newRaw + parent->rawPathLength, name.Bytes(), static_cast<size_t>(name.Length()));
    newRaw[newRawLength - 1] = separator_;

    // Only the member's stored path runs through the directory.
    const int64_t growth = static_cast<int64_t>(newRawLength) - oldRawLength;
    archiveEnd_ += growth;
    if (growth > 0 && !TruncateContainer()) {
        archiveEnd_ -= growth;
        delete[] oldRaw;
        delete[] newRaw;
        return Fail(kFsOpRenameEntry, kFileErrDiskFull, kErrMoveFailed);
    }
    FileNameString separated = FileNameString::Join(parent->displayPath, "\\");
    FileNameString newDisplayPath = FileNameString::Join(separated, name.display);
    separated.Release();
    const int32_t oldDisplayLength = node->displayPath.GetLength();
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        CatalogNode* below = static_cast<CatalogNode*>(catalog_.GetAt(i));
        if (StartsWith(below->rawPath, below->rawPathLength, oldRaw, oldRawLength)) {
            ReplaceNodePathPrefix(below, oldDisplayLength, newDisplayPath, oldRawLength, newRaw, newRawLength);
        }
    }
    newDisplayPath.Release();
    delete[] oldRaw;
    delete[] newRaw;
    catalog_.Sort();
    DetachFromDirectory(entry);
    entry->SetRawName(name.Bytes(), name.Length());
    entry->SetDisplayName(name.display);
    // Free as checked above; should it not be, the directory is kept under
    // a name of its own rather than lost.
    if (parent->InsertKeepingName(entry) < 0) parent->InsertUnique(entry);
    headersInPlace_ = 0;
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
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
