// Catalog changes of a TAR archive that move no data: deleting a member,
// creating, removing and renaming directories, moving members. Each keeps
// archiveEnd_ equal to the size of the next write-back. Paths the program
// writes itself fit the 99 bytes of the name field; a member whose path
// lies in an extension header in front of it is not renamed, since the
// name field would not count.
#include <cstring>

#include "archive/tar/tar_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {


struct PathParts {
    FileNameString directory;
    FileNameString name;
    explicit PathParts(const FileNameString& path) { ArchiveFileSystem::SplitPath(path, &directory, &name); }
    ~PathParts() {
        directory.Release();
        name.Release();
    }
    PathParts(const PathParts&) = delete;
    PathParts& operator=(const PathParts&) = delete;
};

// A name typed by the user as the OEM bytes a member stores, storable only
// when it is one path component that reads back as itself.
struct StoredName {
    AutoString raw;
    int storable;

    explicit StoredName(const FileNameString& name) : raw(ConcatStrCStr(name, "")), storable(0) {
        raw->AnsiToOem();
        int32_t changed = 0;
        FileNameString shown = MakeEntryDisplayName(Bytes(), Length(), &changed);
        storable = !raw->IsEmpty() && raw->Find(0, '/') < 0 && raw->Find(0, '\\') < 0 &&
                           FileNameString::Equals(shown, name)
                       ? 1
                       : 0;
        shown.Release();
    }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(raw->CStr()); }
    int32_t Length() const { return raw->GetLength(); }
    void GiveTo(ArchiveEntry* entry, const FileNameString& display) const {
        entry->SetRawName(Bytes(), Length());
        entry->SetDisplayName(display);
    }
};

bool VanishesWhenLeftWith(const CatalogNode* node, int32_t remainingMembers) {
    return node->entry != nullptr && remainingMembers == 0 && node->HasNoStoredEntry();
}

void KeepDirectory(CatalogNode* node) {
    node->entry->dataOffset = kStoredNoPlaceDataOffset;
    static_cast<TarEntry*>(node->entry)->headerDirty = 1;
}

void DetachMember(ArchiveEntry* entry) {
    SortedVector& members = entry->parentNode->entries;
    const int32_t index = members.IndexOf(entry);
    if (index >= 0) members.RemoveAt(index);
}

bool HoldsPathElsewhere(const TarEntry* entry) {
    for (const TarEntry* extension = entry->firstExtension; extension != nullptr; extension = extension->nextExtension) {
        if (extension->holdsPath) return true;
    }
    return false;
}

// Byte for byte, case included (FileNameString::Equals ignores case).
bool SameSpelling(const RcString& a, const RcString& b) { return a.Equals(b); }

bool StartsWith(const uint8_t* bytes, int32_t length, const uint8_t* prefix, int32_t prefixLength) {
    return length >= prefixLength && memcmp(bytes, prefix, static_cast<size_t>(prefixLength)) == 0;
}

}  // namespace

void TarArchive::DeleteEntry(TarEntry* entry) {
    if (entry->parentNode != nullptr) {
        SortedVector& members = entry->parentNode->entries;
        const int32_t index = members.IndexOf(entry);
        if (index >= 0) {
            RemoveArchiveEntryAt(&members, index);
            return;
        }
    }
    const int32_t loose = looseEntries_.IndexOf(entry);
    if (loose >= 0) {
        RemoveArchiveEntryAt(&looseEntries_, loose);
        return;
    }
    delete entry;
}

void TarArchive::DeleteWithExtensions(TarEntry* entry) {
    while (entry->firstExtension != nullptr) DeleteEntry(entry->firstExtension);
    DeleteEntry(entry);
}

int TarArchive::DeleteFile(const FileNameString& path, int) {
    TarEntry* entry = static_cast<TarEntry*>(FindEntry(path));
    if (entry == nullptr || entry->IsDirectory()) {
        return Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpDeleteFile)) {
        SetTaskError(kErrDeleteFileFailed);
        return 0;
    }
    CatalogNode* parent = entry->parentNode;
    DeleteWithExtensions(entry);
    if (VanishesWhenLeftWith(parent, parent->entries.Count())) KeepDirectory(parent);
    headersInPlace_ = 0;
    UpdateArchiveEnd();
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int TarArchive::CreateDirectory(const FileNameString& path) {
    const ArchiveEntry* existing = path.IsEmpty() ? nullptr : FindEntry(path);
    if (path.IsEmpty() || (existing != nullptr && existing->IsDirectory())) {
        SetTaskError(kErrDirectoryExists);
        return 0;
    }
    if (existing != nullptr) return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    PathParts parts(path);
    CatalogNode* parent = FindNode(parts.directory);
    if (parent == nullptr) return Fail(kFsOpCreateDirectory, kFileErrPathNotFound, kErrCreateDirectoryFailed);
    StoredName name(parts.name);
    if (!name.storable) return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    if (parent->rawPathLength + name.Length() + 1 > kTarMaxNewPath) {
        return Fail(kFsOpCreateDirectory, kFileErrPathTooLong, kErrCreateDirectoryFailed);
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpCreateDirectory)) {
        SetTaskError(kErrCreateDirectoryFailed);
        return 0;
    }
    TarEntry* entry = static_cast<TarEntry*>(CreateEntry(name.Bytes(), name.Length()));
    entry->SetDisplayName(parts.name);
    entry->time.SetNow();
    entry->dataOffset = kStoredNoPlaceDataOffset;
    if (parent->InsertUnique(entry) < 0) {
        delete entry;
        return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    }
    InsertCatalogNode(new CatalogNode(parent, entry, separator_));
    headersInPlace_ = 0;
    if (!UpdateArchiveEnd()) {
        RemoveCatalogNode(entry->ownNode);
        entry->ownNode = nullptr;
        RemoveArchiveEntryAt(&parent->entries, parent->entries.IndexOf(entry));
        UpdateArchiveEnd();
        return Fail(kFsOpCreateDirectory, kFileErrDiskFull, kErrCreateDirectoryFailed);
    }
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int TarArchive::RemoveDirectory(const FileNameString& path) {
    TarEntry* entry = static_cast<TarEntry*>(TakeRemovableDirectory(path));
    if (entry == nullptr) return 0;
    CatalogNode* node = entry->ownNode;
    CatalogNode* parent = entry->parentNode;
    if (VanishesWhenLeftWith(parent, parent->entries.Count() - 1)) KeepDirectory(parent);
    headersInPlace_ = 0;
    RemoveCatalogNode(node);
    entry->ownNode = nullptr;
    DeleteWithExtensions(entry);
    UpdateArchiveEnd();
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int TarArchive::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    PathParts from(oldPath);
    PathParts to(newPath);
    const int operation = FileNameString::Equals(from.directory, to.directory) ? kFsOpRenameEntry : kFsOpMoveFile;
    TarEntry* entry = static_cast<TarEntry*>(FindEntry(oldPath));
    if (entry == nullptr || entry->IsDirectory()) return Fail(operation, kFileErrFileNotFound, kErrMoveFailed);
    CatalogNode* target = FindNode(to.directory);
    if (target == nullptr) return Fail(operation, kFileErrPathNotFound, kErrMoveFailed);
    const ArchiveEntry* clash = to.name.IsEmpty() ? nullptr : target->FindMember(to.name);
    if (clash != nullptr && clash != entry) return Fail(operation, kFileErrExists, kErrMoveFailed);
    StoredName name(to.name);
    if (!name.storable) return Fail(operation, kFileErrCannotMake, kErrMoveFailed);
    if (target->rawPathLength + name.Length() > kTarMaxNewPath || HoldsPathElsewhere(entry)) {
        return Fail(operation, kFileErrPathTooLong, kErrMoveFailed);
    }
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    CatalogNode* source = entry->parentNode;
    if (source != target && VanishesWhenLeftWith(source, source->entries.Count() - 1)) KeepDirectory(source);
    DetachMember(entry);
    if (!SameSpelling(entry->displayName, to.name)) name.GiveTo(entry, to.name);
    entry->parentNode = target;
    entry->nameKept = 0;
    entry->headerDirty = 1;
    target->InsertUnique(entry);
    headersInPlace_ = 0;
    UpdateArchiveEnd();
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int TarArchive::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                            const FileNameString& newName) {
    FileNameString base = FileNameString::Join(directory, "\\");
    FileNameString oldPath = FileNameString::Join(base, oldName);
    TarEntry* entry = static_cast<TarEntry*>(FindEntry(oldPath));
    oldPath.Release();
    base.Release();
    if (entry == nullptr || !entry->IsDirectory()) return Fail(kFsOpRenameEntry, kFileErrPathNotFound, kErrMoveFailed);
    CatalogNode* parent = entry->parentNode;
    CatalogNode* node = entry->ownNode;
    const ArchiveEntry* clash = newName.IsEmpty() ? nullptr : parent->FindMember(newName);
    if (clash != nullptr && clash != entry) return Fail(kFsOpRenameEntry, kFileErrExists, kErrMoveFailed);
    StoredName name(newName);
    if (!name.storable) return Fail(kFsOpRenameEntry, kFileErrCannotMake, kErrMoveFailed);

    const int32_t oldRawLength = node->rawPathLength;
    const int32_t newRawLength = parent->rawPathLength + name.Length() + 1;
    const int32_t difference = newRawLength - oldRawLength;
    // Every path below must still fit the name field, and none may lie in
    // an extension header.
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        const CatalogNode* below = static_cast<const CatalogNode*>(catalog_.GetAt(i));
        if (!StartsWith(below->rawPath, below->rawPathLength, node->rawPath, oldRawLength)) continue;
        if (below->rawPathLength + difference > kTarMaxNewPath) {
            return Fail(kFsOpRenameEntry, kFileErrPathTooLong, kErrMoveFailed);
        }
        for (int32_t m = 0; m < below->entries.Count(); ++m) {
            const TarEntry* member = static_cast<const TarEntry*>(below->entries.GetAt(m));
            if (below->rawPathLength + difference + member->rawNameLength > kTarMaxNewPath ||
                HoldsPathElsewhere(member)) {
                return Fail(kFsOpRenameEntry, kFileErrPathTooLong, kErrMoveFailed);
            }
        }
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpRenameEntry)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    if (SameSpelling(entry->displayName, newName)) {
        SetTaskError(kErrNone);
        return 1;
    }
    uint8_t* oldRaw = new uint8_t[oldRawLength];
    memcpy(oldRaw, node->rawPath, static_cast<size_t>(oldRawLength));
    uint8_t* newRaw = new uint8_t[newRawLength];
    if (parent->rawPathLength > 0) memcpy(newRaw, parent->rawPath, static_cast<size_t>(parent->rawPathLength));
    memcpy(newRaw + parent->rawPathLength, name.Bytes(), static_cast<size_t>(name.Length()));
    newRaw[newRawLength - 1] = separator_;

    FileNameString separated = FileNameString::Join(parent->displayPath, "\\");
    FileNameString newDisplayPath = FileNameString::Join(separated, newName);
    separated.Release();
    const int32_t oldDisplayLength = node->displayPath.GetLength();
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        CatalogNode* below = static_cast<CatalogNode*>(catalog_.GetAt(i));
        if (!StartsWith(below->rawPath, below->rawPathLength, oldRaw, oldRawLength)) continue;
        ReplaceNodePathPrefix(below, oldDisplayLength, newDisplayPath, oldRawLength, newRaw, newRawLength);
        for (int32_t m = 0; m < below->entries.Count(); ++m) {
            TarEntry* member = static_cast<TarEntry*>(below->entries.GetAt(m));
            member->nameKept = 0;
            member->headerDirty = 1;
        }
    }
    newDisplayPath.Release();
    delete[] oldRaw;
    delete[] newRaw;
    catalog_.Sort();

    DetachMember(entry);
    name.GiveTo(entry, newName);
    entry->nameKept = 0;
    entry->headerDirty = 1;
    parent->InsertUnique(entry);
    headersInPlace_ = 0;
    UpdateArchiveEnd();
    NoteChange();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}
