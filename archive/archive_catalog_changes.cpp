// Catalog changes of the formats that plan their whole next write-back
// anew after each change (TAR, LHA): deleting a member, creating, removing
// and renaming directories, moving members. The format says whether a
// member can be stored at its new place, marks the headers to rebuild and
// plans the new size; the data stay where they are until the write-back.
#include <cstring>

#include "archive/archive_file_system.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {

// The entry whose path a typed directory and name give, or null.
ArchiveEntry* EntryAt(const ArchiveFileSystem& archive, const FileNameString& directory, const FileNameString& name) {
    // A root directory is the empty string, so "" and "x" join to "\x". Both joined strings are
    // released before the one return; an early exit added here must release them too.
    FileNameString base = FileNameString::Join(directory, "\\");
    FileNameString path = FileNameString::Join(base, name);
    ArchiveEntry* entry = archive.FindEntry(path);
    path.Release();
    base.Release();
    return entry;
}

}  // namespace

int ArchiveFileSystem::DeleteFile(const FileNameString& path, int) { return DeleteFileInCatalog(path); }

int ArchiveFileSystem::CreateDirectory(const FileNameString& path) { return CreateDirectoryInCatalog(path); }

int ArchiveFileSystem::RemoveDirectory(const FileNameString& path) { return RemoveDirectoryInCatalog(path); }

int ArchiveFileSystem::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    return MoveFileInCatalog(oldPath, newPath);
}

int ArchiveFileSystem::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                                   const FileNameString& newName) {
    return RenameDirectoryInCatalog(directory, oldName, newName);
}

// The base version has nothing to plan and reports success. A result of 0 means the new size
// cannot be had, which CreateDirectoryInCatalog answers by undoing its change.
int ArchiveFileSystem::UpdateArchiveEnd() { return 1; }

void ArchiveFileSystem::MarkHeaderChanged(ArchiveEntry*) {}

// 0 accepts the place, as this base version does for each entry. Any other value is the file error
// that the callers pass on to Fail. The arguments are the raw path of the future directory, the
// raw name, and 1 for a directory.
int32_t ArchiveFileSystem::CheckStoredPlace(const ArchiveEntry*, const uint8_t*, int32_t, const uint8_t*, int32_t,
                                            int) {
    return 0;
}

// Deletes the entry whether or not its directory lists it. RemoveArchiveEntryAt already deletes
// the object, so the plain delete is only for an entry the list does not hold. The parent node
// must be set in either case.
void ArchiveFileSystem::DeleteMember(ArchiveEntry* entry) {
    SortedVector& members = entry->parentNode->entries;
    const int32_t index = members.IndexOf(entry);
    if (index >= 0) {
        RemoveArchiveEntryAt(&members, index);
        return;
    }
    delete entry;
}

// Turns a directory that exists only through its members' paths into a stored one: offset 0
// becomes 1, so HasNoStoredEntry no longer holds and the next write-back has a header to make. The
// node must have an entry, so the root may not come here; VanishesWhenLeftWith rules it out.
void ArchiveFileSystem::KeepImplicitDirectory(CatalogNode* node) {
    node->entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(node->entry);
}

// Returns 1 when the rename should go on. On 0 the caller returns *result instead: 0 after a
// failed preparation, 1 when the name is already spelled that way. The comparison minds case, so
// "docs" to "Docs" still counts as a change.
int ArchiveFileSystem::PrepareDirectoryRename(const ArchiveEntry* entry, const FileNameString& newName, int* result) {
    if (!PrepareToModify(kModifyPrepare, kFsOpRenameEntry)) {
        SetTaskError(kErrMoveFailed);
        *result = 0;
        return 0;
    }
    if (SameSpelling(entry->displayName, newName)) {
        // Nothing to change.
        SetTaskError(kErrNone);
        *result = 1;
        return 0;
    }
    return 1;
}

CatalogNode* ArchiveFileSystem::FindNewDirectoryParent(const FileNameString& path, const ArchivePathParts& parts) {
    if (!IsFreeForDirectory(path)) return nullptr;
    CatalogNode* parent = FindNode(parts.directory);
    if (parent == nullptr) Fail(kFsOpCreateDirectory, kFileErrPathNotFound, kErrCreateDirectoryFailed);
    return parent;
}

// Common end of a change that can no longer fail. The error is cleared last, so that nothing the
// earlier steps left behind shows after a success. CreateDirectoryInCatalog runs these steps
// itself because it must look at the result of UpdateArchiveEnd.
void ArchiveFileSystem::FinishCatalogChange() {
    headersInPlace_ = 0;
    UpdateArchiveEnd();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
}

int ArchiveFileSystem::DeleteFileInCatalog(const FileNameString& path) {
    ArchiveEntry* entry = TakeDeletableFile(path);
    if (entry == nullptr) return 0;
    // Fetched now because DeleteMember frees the entry.
    CatalogNode* parent = entry->parentNode;
    DeleteMember(entry);
    // The member is already gone, so the plain count is what remains; the callers that ask before
    // removing subtract 1.
    if (parent->VanishesWhenLeftWith(parent->entries.Count())) KeepImplicitDirectory(parent);
    FinishCatalogChange();
    return 1;
}

int ArchiveFileSystem::CreateDirectoryInCatalog(const FileNameString& path) {
    ArchivePathParts parts(path);
    CatalogNode* parent = FindNewDirectoryParent(path, parts);
    if (parent == nullptr) return 0;
    if (RefusesStoredName(path, kFsOpCreateDirectory, kErrCreateDirectoryFailed)) return 0;
    ArchiveOemName name(parts.name);
    if (!name.storable) return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    ArchiveEntry* entry = CreateEntry(name.Bytes(), name.Length());
    entry->SetDisplayName(parts.name);
    entry->time.SetNow();
    entry->dataOffset = kStoredNoPlaceDataOffset;
    MarkHeaderChanged(entry);
    // The new entry is in no list yet, so up to InsertUnique a failure only has to delete it. The
    // place is checked before PrepareToModify, which keeps a refused name from touching the
    // archive.
    const int32_t refusal = CheckStoredPlace(entry, parent->rawPath, parent->rawPathLength, name.Bytes(),
                                             name.Length(), 1);
    if (refusal != 0) {
        delete entry;
        return Fail(kFsOpCreateDirectory, refusal, kErrCreateDirectoryFailed);
    }
    if (!PrepareToModify(kModifyPrepare, kFsOpCreateDirectory)) {
        delete entry;
        SetTaskError(kErrCreateDirectoryFailed);
        return 0;
    }
    if (parent->InsertUnique(entry) < 0) {
        delete entry;
        return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    }
    // The node comes after InsertUnique because its display path is built from the entry's name,
    // which InsertUnique may change. The constructor also sets entry->ownNode, which makes the
    // entry a directory.
    InsertCatalogNode(new CatalogNode(parent, entry, separator_));
    headersInPlace_ = 0;
    // Undo in reverse order: the node goes first, then the pointer to it, then the entry, which
    // RemoveArchiveEntryAt deletes. The second UpdateArchiveEnd plans the size again without the
    // directory.
    if (!UpdateArchiveEnd()) {
        RemoveCatalogNode(entry->ownNode);
        entry->ownNode = nullptr;
        RemoveArchiveEntryAt(&parent->entries, parent->entries.IndexOf(entry));
        UpdateArchiveEnd();
        return Fail(kFsOpCreateDirectory, kFileErrDiskFull, kErrCreateDirectoryFailed);
    }
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int ArchiveFileSystem::RemoveDirectoryInCatalog(const FileNameString& path) {
    ArchiveEntry* entry = TakeRemovableDirectory(path);
    if (entry == nullptr) return 0;
    CatalogNode* node = entry->ownNode;
    CatalogNode* parent = entry->parentNode;
    // Asked while the entry is still listed, hence the count less 1. For a parent whose only
    // member is this directory that gives 0, and an implicit parent is then stored so that it does
    // not disappear too.
    if (parent->VanishesWhenLeftWith(parent->entries.Count() - 1)) KeepImplicitDirectory(parent);
    RemoveCatalogNode(node);
    // The node is gone from the catalog, so the entry must not point at it while DeleteMember
    // destroys the entry.
    entry->ownNode = nullptr;
    DeleteMember(entry);
    FinishCatalogChange();
    return 1;
}

// Finds where a file of this path belongs. An existing file gives itself as old and its own
// directory; a new one gives null and the directory named by place->parts, which the caller must
// have filled from the same path. Returns 0 when a directory has the name or the parent is not
// there.
int ArchiveFileSystem::FindMemberPlace(const FileNameString& path, ArchiveMemberPlace* place) const {
    ArchiveEntry* found = FindEntry(path);
    if (found != nullptr && found->IsDirectory()) return 0;
    place->old = found;
    place->node = found != nullptr ? found->parentNode : FindNode(place->parts.directory);
    return place->node != nullptr ? 1 : 0;
}

int ArchiveFileSystem::FindFileMove(const FileNameString& oldPath, ArchiveFileMove* move) {
    ArchivePathParts from(oldPath);
    const ArchivePathParts& to = move->to;
    // Set before the first check, since each failure below reports it. "\a\x" to "\a\y" is a
    // rename, "\a\x" to "\b\x" a move; the directories are compared without case.
    move->operation = FileNameString::Equals(from.directory, to.directory) ? kFsOpRenameEntry : kFsOpMoveFile;
    move->entry = FindEntry(oldPath);
    if (move->entry == nullptr || move->entry->IsDirectory()) {
        return Fail(move->operation, kFileErrFileNotFound, kErrMoveFailed);
    }
    move->target = FindNode(to.directory);
    if (move->target == nullptr) return Fail(move->operation, kFileErrPathNotFound, kErrMoveFailed);
    // FindMember ignores case, so changing "readme" to "README" in one directory finds the moved
    // entry itself. That is no clash; only a different member is.
    const ArchiveEntry* clash = to.name.IsEmpty() ? nullptr : move->target->FindMember(to.name);
    if (clash != nullptr && clash != move->entry) return Fail(move->operation, kFileErrExists, kErrMoveFailed);
    return 1;
}

ArchiveEntry* ArchiveFileSystem::FindDirectoryToRename(const FileNameString& directory, const FileNameString& oldName,
                                                       const FileNameString& shownName) {
    ArchiveEntry* entry = EntryAt(*this, directory, oldName);
    if (entry == nullptr || !entry->IsDirectory()) {
        Fail(kFsOpRenameEntry, kFileErrPathNotFound, kErrMoveFailed);
        return nullptr;
    }
    const ArchiveEntry* clash = shownName.IsEmpty() ? nullptr : entry->parentNode->FindMember(shownName);
    if (clash != nullptr && clash != entry) {
        Fail(kFsOpRenameEntry, kFileErrExists, kErrMoveFailed);
        return nullptr;
    }
    return entry;
}

void ArchiveFileSystem::BuildDirectoryRawPath(const CatalogNode* parent, const uint8_t* name, int32_t nameLength,
                                              ArchiveBytes* out) const {
    // One byte more than both parts for the closing separator. With '/' as separator, parent "a/"
    // and name "bc" give 2 + 2 + 1 = 5 bytes, "a/bc/". The root has a null raw path of length 0,
    // so its copy is skipped.
    out->Reset(parent->rawPathLength + nameLength + 1);
    uint8_t* raw = out->Data();
    if (parent->rawPathLength > 0) memcpy(raw, parent->rawPath, static_cast<size_t>(parent->rawPathLength));
    memcpy(raw + parent->rawPathLength, name, static_cast<size_t>(nameLength));
    raw[out->Length() - 1] = separator_;
}

void ArchiveFileSystem::MoveNodesBelow(const CatalogNode* parent, CatalogNode* node, const FileNameString& shownName,
                                       const ArchiveBytes& newRaw) {
    // The old raw path stays needed while the nodes below change theirs.
    const ArchiveBytes oldRaw(node->rawPathLength, node->rawPath);
    FileNameString separated = FileNameString::Join(parent->displayPath, "\\");
    FileNameString newDisplayPath = FileNameString::Join(separated, shownName);
    separated.Release();
    // Read before the loop, because the renamed node matches its own old path and gets its new
    // display path there. Reading the length later would cut the wrong number of characters from
    // the nodes below.
    const int32_t oldDisplayLength = node->displayPath.GetLength();
    for (int32_t i = 0; i < catalog_.Count(); ++i) {
        CatalogNode* below = static_cast<CatalogNode*>(catalog_.GetAt(i));
        // Raw directory paths end with the separator, so the prefix "a/" takes in "a/" and "a/x/"
        // but not "ab/".
        if (!RawStartsWith(below->rawPath, below->rawPathLength, oldRaw.Data(), oldRaw.Length())) continue;
        ReplaceNodePathPrefix(below, oldDisplayLength, newDisplayPath, oldRaw.Length(), newRaw.Data(),
                              newRaw.Length());
        for (int32_t m = 0; m < below->entries.Count(); ++m) {
            MarkHeaderChanged(static_cast<ArchiveEntry*>(below->entries.GetAt(m)));
        }
    }
    newDisplayPath.Release();
    // The display path is the sort key of the catalog. Sorting waits until the loop is done, since
    // moving nodes during the walk by index could skip some or visit them twice.
    catalog_.Sort();
}

int ArchiveFileSystem::MoveFileInCatalog(const FileNameString& oldPath, const FileNameString& newPath) {
    ArchiveFileMove move(newPath);
    if (!FindFileMove(oldPath, &move)) return 0;
    const int operation = move.operation;
    ArchiveEntry* entry = move.entry;
    CatalogNode* target = move.target;
    const FileNameString& newName = move.to.name;
    if (RefusesStoredName(newPath, operation, kErrMoveFailed)) return 0;
    ArchiveOemName name(newName);
    if (!name.storable) return Fail(operation, kFileErrCannotMake, kErrMoveFailed);
    const int32_t refusal =
        CheckStoredPlace(entry, target->rawPath, target->rawPathLength, name.Bytes(), name.Length(), 0);
    if (refusal != 0) return Fail(operation, refusal, kErrMoveFailed);
    if (!PrepareToModify(kModifyPrepare, operation)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    CatalogNode* source = entry->parentNode;
    // Only a move to another directory takes a member away from the source. This runs before the
    // entry is detached, so the count still includes it.
    if (source != target && source->VanishesWhenLeftWith(source->entries.Count() - 1)) KeepImplicitDirectory(source);
    // The member list is ordered by display name, so the entry leaves it before its name changes
    // and while parentNode still names the old directory.
    DetachFromDirectory(entry);
    // A move that keeps the spelling leaves the stored name bytes as they are.
    if (!SameSpelling(entry->displayName, newName)) name.GiveTo(entry, newName);
    entry->parentNode = target;
    MarkHeaderChanged(entry);
    target->InsertUnique(entry);
    FinishCatalogChange();
    return 1;
}

// Tries the new path on each member at or below node without changing anything, and stops at the
// first refusal. The tail after the old prefix is kept: renaming "a/" to "bc/" makes "a/x/" a path
// of 3 + 4 - 2 = 5 bytes, "bc/x/". The members keep their raw names; only the directory part
// differs.
int32_t ArchiveFileSystem::CheckPlacesBelow(const CatalogNode* node, const uint8_t* newRaw, int32_t newRawLength) {
    const int32_t oldRawLength = node->rawPathLength;
    int32_t refusal = 0;
    for (int32_t i = 0; refusal == 0 && i < catalog_.Count(); ++i) {
        const CatalogNode* below = static_cast<const CatalogNode*>(catalog_.GetAt(i));
        if (!RawStartsWith(below->rawPath, below->rawPathLength, node->rawPath, oldRawLength)) continue;
        const ArchiveBytes moved(newRawLength + below->rawPathLength - oldRawLength);
        memcpy(moved.Data(), newRaw, static_cast<size_t>(newRawLength));
        memcpy(moved.Data() + newRawLength, below->rawPath + oldRawLength,
               static_cast<size_t>(below->rawPathLength - oldRawLength));
        for (int32_t m = 0; refusal == 0 && m < below->entries.Count(); ++m) {
            const ArchiveEntry* member = static_cast<const ArchiveEntry*>(below->entries.GetAt(m));
            refusal = CheckStoredPlace(member, moved.Data(), moved.Length(), member->rawName, member->rawNameLength,
                                       member->IsDirectory() ? 1 : 0);
        }
    }
    return refusal;
}

int ArchiveFileSystem::RenameDirectoryInCatalog(const FileNameString& directory, const FileNameString& oldName,
                                                const FileNameString& newName) {
    ArchiveEntry* entry = FindDirectoryToRename(directory, oldName, newName);
    if (entry == nullptr) return 0;
    CatalogNode* parent = entry->parentNode;
    CatalogNode* node = entry->ownNode;
    FileNameString separated = FileNameString::Join(directory, "\\");
    FileNameString newPath = FileNameString::Join(separated, newName);
    // Kept in a variable so that both joined strings are released before the refusal is acted on.
    const int refused = RefusesStoredName(newPath, kFsOpRenameEntry, kErrMoveFailed);
    newPath.Release();
    separated.Release();
    if (refused) return 0;
    ArchiveOemName name(newName);
    if (!name.storable) return Fail(kFsOpRenameEntry, kFileErrCannotMake, kErrMoveFailed);

    ArchiveBytes newRaw;
    BuildDirectoryRawPath(parent, name.Bytes(), name.Length(), &newRaw);
    // The directory's own header and every one below hold the path.
    int32_t refusal = CheckStoredPlace(entry, parent->rawPath, parent->rawPathLength, name.Bytes(), name.Length(), 1);
    // All places are checked before the first node changes, because MoveNodesBelow has no way
    // back: a refusal found halfway would leave the tree with both old and new paths.
    if (refusal == 0) refusal = CheckPlacesBelow(node, newRaw.Data(), newRaw.Length());
    if (refusal != 0) return Fail(kFsOpRenameEntry, refusal, kErrMoveFailed);
    int result = 0;
    if (!PrepareDirectoryRename(entry, newName, &result)) return result;
    MoveNodesBelow(parent, node, newName, newRaw);

    // The nodes were moved first, under newName. FindDirectoryToRename refused a name held by
    // another member, so InsertUnique should find no clash and the entry's name stays in step with
    // those paths. As in a file move, the entry is out of the sorted list while it is renamed.
    DetachFromDirectory(entry);
    name.GiveTo(entry, newName);
    MarkHeaderChanged(entry);
    parent->InsertUnique(entry);
    FinishCatalogChange();
    return 1;
}
