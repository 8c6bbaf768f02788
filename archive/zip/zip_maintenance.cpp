// Catalog changes of a ZIP archive that move no member data: deleting a
// member, creating, removing and renaming directories, moving and renaming
// members, and attributes. Each one keeps archiveEnd_ equal to the size the
// next write-back will give the file, asks TruncateContainer for room when
// that grows, and leaves the rewriting itself to the write-back.
#include <cstring>

#include "archive/zip/zip_archive.h"
#include "archive/zip/zip_names.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {


// What a directory entry stored without data adds to the file: both headers
// with its raw path (which ends in the separator).
int64_t StoredDirectoryBytes(const CatalogNode* node) {
    return kZipHeaderPairBytes + 2 * static_cast<int64_t>(node->rawPathLength);
}


// A name typed by the user as the bytes a member of a directory stores
// (OEM, or UTF-8 where OEM would change it or the directory's path is
// UTF-8: zip_names.h) together with the name the catalog will show for
// them. The name is storable only when it is one plain path component
// that comes back as itself: no separator, not "." or "..", nothing that
// the display form would change (characters long names may not hold,
// trailing dots or blanks, device names), and no UTF-8 below a path of
// OEM characters. Otherwise the entry would show up under another name, or
// in another place, after the next opening.
struct StoredName {
    RcString raw;
    FileNameString display;
    bool utf8;
    int storable;

    // keepUtf8: stored as UTF-8 whatever the directory (a renamed
    // directory keeps the character set of the paths below it).
    StoredName(const FileNameString& name, const CatalogNode* directory, bool keepUtf8 = false)
        : utf8(false), storable(0) {
        const int32_t charset = ZipPathCharset(directory);
        raw = EncodeZipName(name, charset == kZipPathUtf8 || keepUtf8, &utf8);
        display = MakeZipDisplayName(Bytes(), raw.GetLength(), utf8);
        if (raw.IsEmpty() || raw.Find(0, '/') >= 0 || raw.Find(0, '\\') >= 0) return;
        if (utf8 && charset == kZipPathOem) return;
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
    // The entry takes the name (its old stored bytes go), and the flag of
    // their character set.
    void GiveTo(ZipEntry* entry) const {
        entry->SetRawName(Bytes(), Length());
        entry->SetDisplayName(display);
        entry->flags = static_cast<uint16_t>(utf8 ? entry->flags | kZipFlagUtf8 : entry->flags & ~kZipFlagUtf8);
    }
};

// A loose entry that stores the directory of node once more (its raw name
// is the directory's whole raw path).
bool IsEntryOfDirectory(const ArchiveEntry* loose, const CatalogNode* node) {
    return loose->rawNameLength == node->rawPathLength && node->rawPathLength > 0 &&
           memcmp(loose->rawName, node->rawPath, static_cast<size_t>(node->rawPathLength)) == 0;
}

}  // namespace

void ZipArchive::KeepDirectory(CatalogNode* node) {
    node->entry->dataOffset = kStoredNoPlaceDataOffset;
    if (writeCount_ >= 0) ++writeCount_;
}

int ZipArchive::GrowArchiveEnd(int64_t growth) {
    archiveEnd_ += growth;
    if (TruncateContainer() || growth <= 0) return 1;
    archiveEnd_ -= growth;
    TruncateContainer();
    return 0;
}

int ZipArchive::DeleteFile(const FileNameString& path, int) {
    ForgetWriteCount();
    ZipEntry* entry = static_cast<ZipEntry*>(TakeDeletableFile(path));
    if (entry == nullptr) return 0;
    CatalogNode* parent = entry->parentNode;
    int64_t change = -EntryArchiveBytes(entry);
    RemoveArchiveEntryAt(&parent->entries, parent->entries.IndexOf(entry));
    if (parent->VanishesWhenLeftWith(parent->entries.Count())) {
        KeepDirectory(parent);
        change += StoredDirectoryBytes(parent);
    }
    headersInPlace_ = 0;
    GrowArchiveEnd(change);
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int ZipArchive::CreateDirectory(const FileNameString& path) {
    ArchivePathParts parts(path);
    CatalogNode* parent = FindNewDirectoryParent(path, parts);
    if (parent == nullptr) return 0;
    StoredName name(parts.name, parent);
    if (!name.storable) return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    if (!HasRoomForEntries(1)) return Fail(kFsOpCreateDirectory, kFileErrTooLargeForFormat, kErrCreateDirectoryFailed);
    if (!PrepareToModify(kModifyPrepare, kFsOpCreateDirectory)) {
        SetTaskError(kErrCreateDirectoryFailed);
        return 0;
    }
    // Both headers hold the parent's raw path, the name and the separator.
    const int64_t growth =
        kZipHeaderPairBytes + 2 * (static_cast<int64_t>(parent->rawPathLength) + name.Length() + 1);
    if (!GrowArchiveEnd(growth)) return Fail(kFsOpCreateDirectory, kFileErrDiskFull, kErrCreateDirectoryFailed);
    ZipEntry* entry = static_cast<ZipEntry*>(CreateEntry(name.Bytes(), name.Length()));
    name.GiveTo(entry);
    DateTime now;
    now.SetNow();
    entry->SetTime(now);
    // Written as a directory entry of its own by the next write-back.
    entry->dataOffset = kStoredNoPlaceDataOffset;
    if (parent->InsertUnique(entry) < 0) {
        delete entry;
        GrowArchiveEnd(-growth);
        return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    }
    InsertCatalogNode(new CatalogNode(parent, entry, separator_));
    if (writeCount_ >= 0) ++writeCount_;
    headersInPlace_ = 0;
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int ZipArchive::RemoveDirectory(const FileNameString& path) {
    ForgetWriteCount();
    ZipEntry* entry = static_cast<ZipEntry*>(TakeRemovableDirectory(path));
    if (entry == nullptr) return 0;
    CatalogNode* node = entry->ownNode;
    CatalogNode* parent = entry->parentNode;
    // An implicit directory was never counted in the archive end.
    int64_t change = entry->dataOffset != kImplicitDataOffset ? -EntryArchiveBytes(entry) : 0;
    const bool keepParent = parent->VanishesWhenLeftWith(parent->entries.Count() - 1);
    if (keepParent) change += StoredDirectoryBytes(parent);
    // Further entries of the same directory (kept outside the tree) would
    // bring it back at the next opening: they go with it.
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        const ZipEntry* loose = static_cast<const ZipEntry*>(looseEntries_.GetAt(i));
        if (IsEntryOfDirectory(loose, node)) change -= EntryArchiveBytes(loose);
    }
    if (!GrowArchiveEnd(change)) return Fail(kFsOpDeleteDirectory, kFileErrDiskFull, kErrRemoveDirectoryFailed);
    if (keepParent) KeepDirectory(parent);
    for (int32_t i = looseEntries_.Count() - 1; i >= 0; --i) {
        if (IsEntryOfDirectory(static_cast<const ZipEntry*>(looseEntries_.GetAt(i)), node)) {
            RemoveArchiveEntryAt(&looseEntries_, i);
        }
    }
    headersInPlace_ = 0;
    RemoveCatalogNode(node);
    entry->ownNode = nullptr;
    RemoveArchiveEntryAt(&parent->entries, parent->entries.IndexOf(entry));
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int ZipArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    ArchiveFileMove move(newPath);
    if (!FindFileMove(oldPath, &move)) return 0;
    const int operation = move.operation;
    ZipEntry* entry = static_cast<ZipEntry*>(move.entry);
    CatalogNode* target = move.target;
    StoredName name(move.to.name, target);
    if (!name.storable) return Fail(operation, kFileErrCannotMake, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    CatalogNode* source = entry->parentNode;
    // A new spelling (also of case only) gives new stored bytes, and so
    // does a directory whose path needs the other character set; else the
    // member keeps the bytes the archive had.
    const bool sameCharset = ((entry->flags & kZipFlagUtf8) != 0) == name.utf8 || ZipPathCharset(target) == kZipPathAscii;
    const bool renamed = !SameSpelling(entry->displayName, move.to.name) || !sameCharset;
    const bool keepSource = source != target && source->VanishesWhenLeftWith(source->entries.Count() - 1);
    if (keepSource && !HasRoomForEntries(1)) return Fail(operation, kFileErrTooLargeForFormat, kErrMoveFailed);
    int64_t growth = 2 * (static_cast<int64_t>(target->rawPathLength) - source->rawPathLength);
    if (renamed) growth += 2 * (static_cast<int64_t>(name.Length()) - entry->rawNameLength);
    if (keepSource) growth += StoredDirectoryBytes(source);
    if (!GrowArchiveEnd(growth)) return Fail(operation, kFileErrDiskFull, kErrMoveFailed);
    if (keepSource) KeepDirectory(source);
    DetachFromDirectory(entry);
    if (renamed) name.GiveTo(entry);
    // No other member has the name (checked above), so it goes in unchanged.
    target->InsertUnique(entry);
    FinishCatalogChange();
    return 1;
}

int ZipArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                            const FileNameString& newName) {
    ZipEntry* entry = static_cast<ZipEntry*>(FindDirectoryToRename(directory, oldName, newName));
    if (entry == nullptr) return 0;
    CatalogNode* parent = entry->parentNode;
    CatalogNode* node = entry->ownNode;
    // The members below keep their stored bytes, so the directory keeps
    // their character set: a directory of OEM names takes no name that
    // needs UTF-8.
    const bool entryUtf8 = (entry->flags & kZipFlagUtf8) != 0;
    StoredName name(newName, parent, entryUtf8);
    if (!name.storable || (name.utf8 && !entryUtf8)) return Fail(kFsOpRenameEntry, kFileErrCannotMake, kErrMoveFailed);
    int result = 0;
    if (!PrepareDirectoryRename(entry, newName, &result)) return result;

    // The old raw path stays needed for the loose entries below it.
    const ArchiveBytes oldRaw(node->rawPathLength, node->rawPath);
    ArchiveBytes newRaw;
    BuildDirectoryRawPath(parent, name.Bytes(), name.Length(), &newRaw);

    // Every stored name that runs through the directory changes by the
    // difference, in both headers: the directory's own entry when stored,
    // the members of every directory at or below it (implicit directories
    // are not written), and directories kept outside the tree.
    int64_t storedNames = entry->dataOffset != kImplicitDataOffset ? 1 : 0;
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        const CatalogNode* below = static_cast<const CatalogNode*>(catalog_.GetAt(i));
        if (!RawStartsWith(below->rawPath, below->rawPathLength, oldRaw.Data(), oldRaw.Length())) continue;
        for (int32_t m = 0; m < below->entries.Count(); ++m) {
            const ArchiveEntry* member = static_cast<const ArchiveEntry*>(below->entries.GetAt(m));
            if (!member->IsDirectory() || member->dataOffset != kImplicitDataOffset) ++storedNames;
        }
    }
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        const ArchiveEntry* loose = static_cast<const ArchiveEntry*>(looseEntries_.GetAt(i));
        if (RawStartsWith(loose->rawName, loose->rawNameLength, oldRaw.Data(), oldRaw.Length())) ++storedNames;
    }
    const int64_t growth = 2 * static_cast<int64_t>(newRaw.Length() - oldRaw.Length()) * storedNames;
    if (!GrowArchiveEnd(growth)) return Fail(kFsOpRenameEntry, kFileErrDiskFull, kErrMoveFailed);

    MoveNodesBelow(parent, node, name.display, newRaw);
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        ArchiveEntry* loose = static_cast<ArchiveEntry*>(looseEntries_.GetAt(i));
        if (!RawStartsWith(loose->rawName, loose->rawNameLength, oldRaw.Data(), oldRaw.Length())) continue;
        const ArchiveBytes renamed(loose->rawNameLength - oldRaw.Length() + newRaw.Length());
        memcpy(renamed.Data(), newRaw.Data(), static_cast<size_t>(newRaw.Length()));
        memcpy(renamed.Data() + newRaw.Length(), loose->rawName + oldRaw.Length(),
               static_cast<size_t>(loose->rawNameLength - oldRaw.Length()));
        loose->SetRawName(renamed.Data(), renamed.Length());
        if (loose->rawPrefixLength >= oldRaw.Length()) loose->rawPrefixLength += newRaw.Length() - oldRaw.Length();
    }

    DetachFromDirectory(entry);
    name.GiveTo(entry);
    parent->InsertUnique(entry);
    FinishCatalogChange();
    return 1;
}

int32_t ZipArchive::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    // A hint marks attributes cleared on the way to deleting the member; its
    // failures are reported as failures of the deletion.
    const int operation = hint != 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    ZipEntry* entry = static_cast<ZipEntry*>(FindEntry(path));
    if (entry == nullptr) {
        Fail(operation, kFileErrFileNotFound, kErrAttributesFailed);
        return -1;
    }
    const int32_t changed = (entry->attributes & ~kArchiveAttributeMask) | (attributes & kArchiveAttributeMask);
    if (changed == entry->attributes) {
        SetTaskError(kErrNone);
        return attributes;
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    if (entry->IsDirectory() && entry->dataOffset == kImplicitDataOffset) {
        // Only a stored entry can carry attributes.
        if (!HasRoomForEntries(1)) {
            Fail(operation, kFileErrTooLargeForFormat, kErrAttributesFailed);
            return -1;
        }
        if (!GrowArchiveEnd(StoredDirectoryBytes(entry->ownNode))) {
            ReportError(operation, kFileErrDiskFull);
            ScheduleWriteBack();
            SetTaskError(kErrAttributesFailed);
            return -1;
        }
        headersInPlace_ = 0;
        KeepDirectory(entry->ownNode);
    }
    entry->attributes = changed;
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return attributes;
}
