/*
 * Adapts a file set to the cursor that the pairing walk expects, and gives the comparer its view
 * of entries and open files. The cursor is the set's own group and entry index, so nothing else
 * may move the set while a side is in use. After each move, directories are passed over;
 * CurrentFile then decides whether the cursor stands on a file. Files are consumed: taking one
 * removes it from the set and ends the hold on its entry.
 */
#include "operations/compare/compare_set_side.h"

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/file_name_string.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"

// An empty set has no group, and its cursor is never moved.
FileSetSide::FileSetSide(FileSet* set) : set_(set), hasGroup_(set->GroupCount() > 0) {
    if (hasGroup_) {
        set_->First();
        SkipDirectories();
    }
}

bool FileSetSide::StandsForOneDirectory() const {
    // The shallow form of a named entry has its own kind value, a fixed offset above the plain
    // one, so both are accepted.
    const int32_t kind = set_->sourceKind;
    return (kind == kSourceNamedEntry || kind == kSourceNamedEntry + kSourceShallowOffset) &&
           set_->topLevelDirectories == 1 && set_->topLevelFiles == 0;
}

void FileSetSide::NextGroup() {
    hasGroup_ = set_->NextGroup() != nullptr;
    if (hasGroup_) SkipDirectories();
}

uint32_t FileSetSide::GroupPathLength() const {
    FileNameString path = set_->CurrentListing()->GetPathFor(GetFileSystem());
    const uint32_t length = static_cast<uint32_t>(path.length);
    path.Release();
    return length;
}

bool FileSetSide::HasFile() const { return CurrentFile() != nullptr; }

// Null without a group, in a group without files (firstFileIndex below 0), outside the index range
// or on a directory. HasFile rests on this, so callers may use the entry once HasFile is true.
DirEntry* FileSetSide::CurrentFile() const {
    if (!hasGroup_ || set_->firstFileIndex < 0) return nullptr;
    if (set_->entryIndex < set_->firstFileIndex || set_->entryIndex > set_->lastFileIndex) return nullptr;
    DirEntry* entry = set_->Current();
    return entry && !entry->IsDirectory() ? entry : nullptr;
}

void FileSetSide::SkipDirectories() {
    if (set_->firstFileIndex < 0 || set_->entryIndex < 0) return;
    DirEntry* entry = set_->entryIndex <= set_->lastFileIndex ? set_->Current() : nullptr;
    // With no further entry in the group the cursor is put one past the end: with lastFileIndex 4
    // it becomes 5, which CurrentFile reads as no file.
    if (entry && entry->IsDirectory() && !set_->NextInGroup()) set_->entryIndex = set_->lastFileIndex + 1;
}

void FileSetSide::TakeFile() {
    // Fetched before the removal, after which the cursor no longer leads to it. Callers must be
    // done with the entry by then, since its hold ends here.
    DirEntry* entry = CurrentFile();
    if (!entry) return;
    set_->RemoveCurrent();
    ReleaseCompareHold(entry);
    SkipDirectories();
}

// The files left are taken one by one, so that the hold on each entry ends before the cursor
// leaves the group.
void FileSetSide::DropGroup() {
    while (HasFile()) TakeFile();
    NextGroup();
}

FileSystem* FileSetSide::GetFileSystem() const {
    // A group may name a file system of its own; the set's serves for the groups that do not.
    FileSetGroup* group = set_->GroupAt(set_->groupIndex);
    return group && group->fileSystem ? group->fileSystem : set_->GetFileSystem();
}

// Both cursors must stand on a file, as PairGroupFiles makes sure before it calls this.
int FileSetSide::CompareNames(const FileSetSide& a, const FileSetSide& b) {
    return FileNameString::Compare(a.CurrentFile()->name, b.CurrentFile()->name);
}

int FileSetSide::CompareRelativePaths(const FileSetSide& a, uint32_t baseA, const FileSetSide& b, uint32_t baseB) {
    FileNameString pathA = a.set_->CurrentListing()->GetPathFor(a.GetFileSystem());
    FileNameString pathB = b.set_->CurrentListing()->GetPathFor(b.GetFileSystem());
    // With bases 4 and 8, \src\lib and \old\src\lib both leave \lib and so pair. A base longer
    // than the path is cut to the path's length and leaves an empty name.
    const int32_t startA = static_cast<int32_t>(baseA) < pathA.length ? static_cast<int32_t>(baseA) : pathA.length;
    const int32_t startB = static_cast<int32_t>(baseB) < pathB.length ? static_cast<int32_t>(baseB) : pathB.length;
    FileNameString relativeA = GetFileNameSubstring(pathA, startA, pathA.length - startA);
    FileNameString relativeB = GetFileNameSubstring(pathB, startB, pathB.length - startB);
    const int order = ComparePaths(relativeA, relativeB);
    relativeA.Release();
    relativeB.Release();
    pathA.Release();
    pathB.Release();
    return order;
}

void ReleaseCompareHold(DirEntry* entry) {
    DirListingCache* listing = entry->owner;
    // An entry without an owning listing has no hold to end.
    if (!listing) return;
    listing->LockForMode(kSetModeRead, nullptr);
    listing->ReleaseEntry(entry);
    listing->UnlockForMode(kSetModeRead, nullptr);
}

namespace {

// Joins the halves into one number that can be compared: high 1 and low 2 give 4294967298.
// Widening comes before the shift, so the high half is not lost.
uint64_t Ticks(const DateTime& time) { return (uint64_t(time.high) << 32) | time.low; }

}  // namespace

CompareEntryFacts FactsOfEntry(const DirEntry& entry) {
    return CompareEntryFacts{Ticks(entry.creationTime), Ticks(entry.lastWriteTime), Ticks(entry.lastAccessTime),
                             static_cast<uint32_t>(entry.attributes), static_cast<uint64_t>(entry.size)};
}

ByteReadStatus FileSystemByteSource::Read(uint8_t* buffer, uint32_t capacity, uint32_t* count) {
    fileSystem_->Lock();
    const int32_t got = fileSystem_->ReadFile(handle_, buffer, static_cast<int32_t>(capacity));
    // Taken before the unlock, so that it belongs to this read. The error and not the count
    // decides the status: kEnd may come with bytes in count that still have to be compared.
    const int32_t error = TakeTaskError(1);
    fileSystem_->Unlock();
    *count = got > 0 ? static_cast<uint32_t>(got) : 0;
    if (error == kErrNone) return ByteReadStatus::kData;
    return error == kErrShortRead ? ByteReadStatus::kEnd : ByteReadStatus::kError;
}

// The result of CloseFile alone tells success; the task error is dropped.
bool FileSystemByteSource::Close() {
    fileSystem_->Lock();
    const int closed = fileSystem_->CloseFile(handle_, 0);
    TakeTaskError(1);
    fileSystem_->Unlock();
    return closed != 0;
}
