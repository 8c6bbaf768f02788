// File sets: the record with its groups, the cursor that walks them, the
// release of a set, the directory creation of a set that writes below
// missing directories, target names, and the small helpers that sit with
// them. The three ways of building a set are in file_set_build.cpp.
#include "fs/listing/file_set.h"

#include <windows.h>

#include "foundation/text/char_tables.h"
#include "foundation/containers/comparators.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"

namespace {

constexpr int kTextDefaultPattern = 7;
constexpr int kTextAllFilesPattern = 184;
// Settings word 8 bit 2: reading a directory skips compressed sizes.
constexpr int32_t kSkipCompressedSizesBit = 4;
// The last letter of the disk-image extension (.VEL).
constexpr char kDiskImageLastLetter = 'L';

// The cursor methods rely on GetAt answering null for an index outside the vector, such as -1 for
// a group without files.
DirEntry* EntryAt(const SortedVector* entries, int32_t index) {
    return static_cast<DirEntry*>(entries->GetAt(index));
}

// A group stays in the set while it ends its holds (which may wait for its
// listing), so that the set is still seen holding those entries.
void DestroyGroups(SortedVector* groups) {
    for (int32_t i = groups->count - 1; i >= 0; --i) {
        FileSetGroup* group = static_cast<FileSetGroup*>(groups->items[i]);
        group->Release();
        // The position is looked up again by pointer, since Release may wait for a lock and other
        // tasks may change the vector meanwhile.
        groups->RemoveAt(FindPointerIndex(groups, group));
        delete group;
    }
    groups->FreeArray();
}

// The sets that hold entries outside their registry (not owned; a set may
// stand here more than once).
SortedVector g_UnlistedSets;
bool g_UnlistedSetsReady = false;

// Sets the vector up at first use. The callers are inside a no-switch region, so two tasks cannot
// both initialise it.
SortedVector& UnlistedSets() {
    if (!g_UnlistedSetsReady) {
        g_UnlistedSets.Init(kVectorNotOwning);
        g_UnlistedSetsReady = true;
    }
    return g_UnlistedSets;
}

int32_t LastDot(const RcString& text) {
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        if (text.CStr()[i] == '.') return i;
    }
    return -1;
}

}  // namespace

// Adds no reference itself: the group takes over one use of the listing and the entry vector, and
// Release gives back the first and deletes the second.
FileSetGroup::FileSetGroup(FileSystem* groupFileSystem, DirListingCache* groupListing,
                           SortedVector* groupEntries, int32_t groupMode)
    : listing(groupListing), fileSystem(groupFileSystem), entries(groupEntries), mode(groupMode) {}

// The caller holds the listing through LockForMode with the group's mode, as Release does.
void FileSetGroup::ReleaseHoldsLocked() {
    if (!listing || !entries) return;
    for (int32_t i = 0; i < entries->count; ++i) {
        DirEntry* entry = EntryAt(entries, i);
        // Directories were held only under a mode that holds directories;
        // anything else would end another operation's hold.
        if (entry->IsDirectory() && !entry->IsPlaceholder() && !(mode & kSetModeHoldsDirectories)) {
            continue;
        }
        listing->ReleaseEntry(entry);
    }
    // The pointers go together with the holds, because ReleaseEntry deletes placeholders and the
    // list would still point to them.
    entries->FreeArray();
}

// Ends the holds under the listing's lock, then returns the listing under the file system's lock;
// the first lock is given up before the second is taken. A group whose listing is already null
// only loses its entry vector, so a second call does nothing.
void FileSetGroup::Release() {
    // Other tasks may look at the group while this one waits or frees:
    // the fields are cleared before what they point to can go.
    if (listing) {
        listing->LockForMode(mode, nullptr);
        ReleaseHoldsLocked();
        listing->UnlockForMode(mode, nullptr);
        DirListingCache* held = listing;
        listing = nullptr;
        fileSystem->Lock();
        fileSystem->ReleaseListing(held);
        fileSystem->Unlock();
    }
    SortedVector* list = entries;
    entries = nullptr;
    if (list) {
        list->FreeArray();
        delete list;
    }
}

// Orders groups by listing path. Release clears a group's listing while the group still stands in
// its vector, so null has to be handled: such groups come first and are equal among themselves.
int CompareFileSetGroups(const void* a, const void* b, uint32_t) {
    const FileSetGroup* left = static_cast<const FileSetGroup*>(a);
    const FileSetGroup* right = static_cast<const FileSetGroup*>(b);
    if (!left->listing || !right->listing) return CompareSigned(left->listing ? 1 : 0, right->listing ? 1 : 0);
    return ComparePaths(left->listing->path, right->listing->path);
}

// Matches the order of CompareFileSetGroups for a search by path; a group without a listing counts
// as smaller than any key.
int CompareGroupPathKey(const void* element, const void* key) {
    const FileSetGroup* group = static_cast<const FileSetGroup*>(element);
    if (!group->listing) return -1;
    return ComparePaths(group->listing->path, *static_cast<const FileNameString*>(key));
}

// Orders sets by the root of their file system, ignoring case, and then by the path of their first
// listing. Two sets on the same directory compare equal, so this order cannot tell one particular
// set from another.
int CompareFileSetsByPlace(const void* a, const void* b, uint32_t) {
    const FileSet* left = static_cast<const FileSet*>(a);
    const FileSet* right = static_cast<const FileSet*>(b);
    const RcString& rootL = left->fileSystem ? left->fileSystem->RootPath() : SharedEmptyText();
    const RcString& rootR = right->fileSystem ? right->fileSystem->RootPath() : SharedEmptyText();
    int order = CompareNamesNoCase(rootL.CStr(), rootR.CStr(), true);
    if (order != 0) return order;
    if (!left->firstListing || !right->firstListing) {
        return CompareSigned(left->firstListing ? 1 : 0, right->firstListing ? 1 : 0);
    }
    return ComparePaths(left->firstListing->path, right->firstListing->path);
}

// The new set has no group selected and its cursor stands before the first entry; First,
// FirstEntry or SelectGroup must run before Current can answer an entry.
FileSet::FileSet()
    : groupIndex(0),
      entryIndex(-1),
      firstFileIndex(-1),
      lastFileIndex(-1),
      groupListing(nullptr),
      groupEntries(nullptr),
      mode(0),
      operationKind(0),
      sourceKind(0),
      multiDirectory(0),
      topLevelFiles(0),
      topLevelDirectories(0),
      allFiles(0),
      allDirectories(0),
      totalSize(0),
      firstListing(nullptr),
      fileSystem(nullptr),
      registry(nullptr) {
    pathGroups.Init(0, CompareFileSetGroups);
    groups.Init(0, CompareFileSetGroups);
    namePattern.InitCopy(GetText(kTextDefaultPattern));
}

FileSet::~FileSet() {
    ReleaseAll();
    namePattern.Release();
    groups.FreeArray();
    pathGroups.FreeArray();
}

// Does not check for duplicates, so each call needs its own LeaveUnlisted, which takes out one
// occurrence.
void FileSet::EnterUnlisted(FileSet* set) {
    EnterNoSwitch();
    UnlistedSets().Append(set);
    LeaveNoSwitch();
}

void FileSet::LeaveUnlisted(FileSet* set) {
    EnterNoSwitch();
    SortedVector& unlisted = UnlistedSets();
    const int32_t index = FindPointerIndex(&unlisted, set);
    if (index >= 0) unlisted.RemoveAt(index);
    LeaveNoSwitch();
}

// Answers 1 when any set, unlisted or in the registry, has this entry in a group. With a null
// registry only the unlisted sets are asked. The whole scan runs without a task switch, so no set
// can leave either vector or be freed halfway.
int IsEntryHeldBySet(const OperationRegistry* registry, const DirListingCache* listing,
                     const DirEntry* entry) {
    int held = 0;
    EnterNoSwitch();
    const SortedVector& unlisted = UnlistedSets();
    for (int32_t i = 0; i < unlisted.count && !held; ++i) {
        held = static_cast<const FileSet*>(unlisted.items[i])->HoldsEntry(listing, entry);
    }
    for (int32_t i = registry ? registry->fileSets.count - 1 : -1; i >= 0 && !held; --i) {
        held = static_cast<const FileSet*>(registry->fileSets.items[i])->HoldsEntry(listing, entry);
    }
    LeaveNoSwitch();
    return held;
}

// Ends everything the set holds and puts it back to its empty state; a second call finds no groups
// and no file system. The order matters: the set joins the unlisted sets before it leaves the
// registry and leaves them only after its groups are gone, so IsEntryHeldBySet finds it
// throughout.
void FileSet::ReleaseAll() {
    // Out of the registry, the set still holds its entries until its
    // groups have ended their holds.
    EnterUnlisted(this);
    if (fileSystem) {
        if (registry) {
            registry->lock.Lock();
            // Only a set with a first listing is looked for in the registry.
            if (firstListing) {
                // By pointer: a rename may have changed the order's keys.
                const int32_t index = FindPointerIndex(&registry->fileSets, this);
                if (index >= 0) registry->fileSets.RemoveAt(index);
            }
            firstListing = nullptr;
            registry->lock.Unlock();
        }
        DestroyGroups(&groups);
        DestroyGroups(&pathGroups);
        fileSystem->Lock();
        // The file system goes after the groups, because each group's Release still locks it to
        // return its listing.
        fileSystem->Release(1);
        fileSystem = nullptr;
    } else {
        DestroyGroups(&groups);
        DestroyGroups(&pathGroups);
    }
    LeaveUnlisted(this);
    firstListing = nullptr;
    registry = nullptr;
    // The cursor fields pointed into groups that are now deleted.
    groupIndex = 0;
    entryIndex = -1;
    firstFileIndex = -1;
    lastFileIndex = -1;
    groupListing = nullptr;
    groupEntries = nullptr;
}

// Walks all files with the set's own cursor, so the caller's position is lost. Sizes of zero or
// less are left out: 100, -1 and 50 give 150.
void FileSet::ComputeTotalSize() {
    int64_t sum = 0;
    for (DirEntry* entry = FirstFile(); entry; entry = NextFile()) {
        if (entry->size > 0) sum += entry->size;
    }
    totalSize = sum;
}

// Makes the missing directories from the top level down, since each needs its parent first.
// Answers 1 when nothing is missing or all went well, and 0 at the first failure; levels made
// before that stay.
int FileSet::CreateMissingDirectories() {
    if (!firstListing || !firstListing->IsMissing()) return 1;
    // Path group k holds, in the listing of level k, the entry of level k + 1;
    // the listing of group k + 1 (or the base) is that level's directory.
    const int32_t levels = pathGroups.count;
    // With two path groups, k = 1 makes the directory of group 1's listing with its entry held by
    // group 0, and k = 2 makes the directory of firstListing with its entry held by group 1.
    for (int32_t k = 1; k <= levels; ++k) {
        FileSetGroup* above = static_cast<FileSetGroup*>(pathGroups.items[k - 1]);
        DirListingCache* directory =
            k < levels ? static_cast<FileSetGroup*>(pathGroups.items[k])->listing : firstListing;
        // Levels that exist need nothing.
        if (!directory || !above->listing || !directory->IsMissing()) continue;
        // The group lets go of the level's placeholder while the directory
        // is made: a successful creation replaces and frees it.
        DirEntry* level = above->entries && above->entries->count > 0 ? EntryAt(above->entries, 0) : nullptr;
        if (level) above->entries->RemoveAt(0);
        FileNameString path = directory->GetPathFor(fileSystem);
        fileSystem->Lock();
        // Cleared first, so that an error left from earlier work is not taken for a failure of
        // this creation.
        SetTaskError(kErrNone);
        fileSystem->CreateDirectoryAndNotify(path, 0);
        const int32_t error = TakeTaskError(0);
        fileSystem->Unlock();
        path.Release();
        // Not made (a failure, or it appeared meanwhile and the listings were
        // left alone): the placeholder is still there and still the group's.
        if (level && (error != kErrNone || directory->IsMissing())) above->entries->Append(level);
        if (error != kErrNone) return 0;
    }
    return 1;
}

void FileSet::DropGroupAt(int32_t index) {
    FileSetGroup* group = RemoveGroupAt(index);
    if (!group) return;
    // The directory is gone together with its listing; nothing to release.
    group->listing = nullptr;
    // With a null listing, Release skips the holds and the return of the listing and only deletes
    // the entry vector.
    group->Release();
    delete group;
}

void FileSet::DropGroupAfterCurrent() { DropGroupAt(groupIndex + 1); }

// A null listing drops nothing; without that test it would match a group whose own listing is
// null.
void FileSet::DropGroupOf(const DirListingCache* listing) {
    for (int32_t i = 0; listing && i < groups.count; ++i) {
        if (GroupAt(i)->listing == listing) {
            DropGroupAt(i);
            return;
        }
    }
}

// Compares every group in turn instead of searching by order, so it also works while the groups
// are not sorted by path.
FileSetGroup* FileSet::FindGroup(const FileNameString& listingPath) const {
    for (int32_t i = 0; i < groups.count; ++i) {
        FileSetGroup* group = GroupAt(i);
        if (group->listing && ComparePaths(group->listing->path, listingPath) == 0) return group;
    }
    return nullptr;
}

// Takes the group out without releasing it; the caller then owns it. With groups A, B, C and B
// current, removing A moves groupIndex from 1 to 0, removing B selects C at index 1, and removing
// C changes nothing. If the current group was the last, the one before it is selected.
FileSetGroup* FileSet::RemoveGroupAt(int32_t index) {
    FileSetGroup* group = GroupAt(index);
    if (!group) return nullptr;
    FileSetGroup* current = GroupAt(groupIndex);
    groups.RemoveAt(index);
    if (current == group) {
        SelectGroup(groupIndex < groups.count ? groupIndex : groups.count - 1);
        entryIndex = firstFileIndex;
    } else if (index < groupIndex) {
        --groupIndex;
    }
    return group;
}

// Sorting may move the current group, so its index is found again by pointer. groupListing and
// groupEntries stay right, as they belong to the same group.
void FileSet::SortGroups() {
    FileSetGroup* current = GroupAt(groupIndex);
    groups.Sort();
    const int32_t index = FindPointerIndex(&groups, current);
    if (index >= 0) groupIndex = index;
}

// The listing is compared before the entries are touched. FileSetGroup::Release clears listing
// first and entries later, so a group that matches a listing still has its entry vector.
int FileSet::HoldsEntry(const DirListingCache* listing, const DirEntry* entry) const {
    for (int32_t i = 0; i < groups.count; ++i) {
        const FileSetGroup* group = GroupAt(i);
        if (group->listing == listing && FindPointerIndex(group->entries, entry) >= 0) return 1;
    }
    for (int32_t i = 0; i < pathGroups.count; ++i) {
        const FileSetGroup* group = static_cast<FileSetGroup*>(pathGroups.items[i]);
        if (group->listing == listing && FindPointerIndex(group->entries, entry) >= 0) return 1;
    }
    return 0;
}

// Refreshes the cached group pointers and the file range but leaves entryIndex alone, so the
// caller must set it. An index without a group gives null pointers, and a negative one leaves
// groupIndex at 0.
int FileSet::SelectGroup(int32_t index) {
    FileSetGroup* group = GroupAt(index);
    groupIndex = index < 0 ? 0 : index;
    groupListing = group ? group->listing : nullptr;
    groupEntries = group ? group->entries : nullptr;
    ScanGroup();
    return group != nullptr;
}

// Must run again whenever the current group's entries change. Entries directory, directory, file,
// file give 2 and 3; a group of directories alone gives -1 for both.
void FileSet::ScanGroup() {
    firstFileIndex = -1;
    lastFileIndex = -1;
    if (!groupEntries) return;
    for (int32_t i = 0; i < groupEntries->count; ++i) {
        if (EntryAt(groupEntries, i)->IsDirectory()) continue;
        if (firstFileIndex < 0) firstFileIndex = i;
        lastFileIndex = i;
    }
}

DirEntry* FileSet::Current() const {
    return groupEntries ? EntryAt(groupEntries, entryIndex) : nullptr;
}

// Null when the first group has no file, even if later groups have some; FirstFile goes on to
// those.
DirEntry* FileSet::First() {
    SelectGroup(0);
    entryIndex = firstFileIndex;
    return Current();
}

// After a null from First the cursor stands at -1 in group 0, so NextFile continues with the
// following groups.
DirEntry* FileSet::FirstFile() {
    DirEntry* entry = First();
    return entry ? entry : NextFile();
}

DirEntry* FileSet::Last() {
    SelectGroup(groups.count - 1);
    entryIndex = lastFileIndex;
    return Current();
}

DirEntry* FileSet::LastFile() {
    DirEntry* entry = Last();
    return entry ? entry : PrevFile();
}

// Unlike First, this starts at index 0 whatever the entry is, so it may answer a directory.
DirEntry* FileSet::FirstEntry() {
    SelectGroup(0);
    entryIndex = 0;
    return Current();
}

// Starts behind entryIndex, so -1 begins at the first entry. At the end of the group the cursor
// stays where it was.
DirEntry* FileSet::NextInGroup() {
    if (!groupEntries || lastFileIndex < 0) return nullptr;
    for (int32_t i = entryIndex + 1; i <= lastFileIndex; ++i) {
        if (!EntryAt(groupEntries, i)->IsDirectory()) {
            entryIndex = i;
            return Current();
        }
    }
    return nullptr;
}

DirEntry* FileSet::PrevInGroup() {
    if (!groupEntries || firstFileIndex < 0) return nullptr;
    // Removals can leave entryIndex beyond the end. With index 9 and 4 entries the search starts
    // at 3, the last entry.
    const int32_t start = entryIndex > groupEntries->count ? groupEntries->count : entryIndex;
    for (int32_t i = start - 1; i >= firstFileIndex; --i) {
        if (!EntryAt(groupEntries, i)->IsDirectory()) {
            entryIndex = i;
            return Current();
        }
    }
    return nullptr;
}

// Groups without files are passed over. When null is returned, the last group remains selected.
DirEntry* FileSet::NextFile() {
    DirEntry* entry = NextInGroup();
    if (entry) return entry;
    while (groupIndex + 1 < groups.count) {
        SelectGroup(groupIndex + 1);
        if (firstFileIndex >= 0) {
            entryIndex = firstFileIndex;
            return Current();
        }
    }
    return nullptr;
}

DirEntry* FileSet::PrevFile() {
    DirEntry* entry = PrevInGroup();
    if (entry) return entry;
    while (groupIndex > 0) {
        SelectGroup(groupIndex - 1);
        if (lastFileIndex >= 0) {
            entryIndex = lastFileIndex;
            return Current();
        }
    }
    return nullptr;
}

// Sets the cursor on the new group's first file, or at -1 when it has directories only, and
// answers its listing. Null means there is no further group, and the cursor has not moved.
DirListingCache* FileSet::NextGroup() {
    if (groupIndex + 1 >= groups.count) return nullptr;
    SelectGroup(groupIndex + 1);
    entryIndex = firstFileIndex;
    return groupListing;
}

DirListingCache* FileSet::PrevGroup() {
    if (groupIndex <= 0) return nullptr;
    SelectGroup(groupIndex - 1);
    entryIndex = lastFileIndex;
    return groupListing;
}

// Searches the current group only and relies on its entries being in the order of
// CompareEntryNameKey. A miss leaves the cursor unmoved.
DirEntry* FileSet::SeekName(const FileNameString& name) {
    if (!groupEntries) return nullptr;
    const int32_t index = groupEntries->SearchIndex(CompareEntryNameKey, &name);
    if (index < 0) return nullptr;
    entryIndex = index;
    return Current();
}

// Takes the entry out of the group without ending its hold in the listing. entryIndex stays, so
// the next entry moves under the cursor: after removing index 2 of 5, the former entry 3 is
// answered. After removing the last one the answer is null.
DirEntry* FileSet::RemoveCurrent() {
    if (!groupEntries || entryIndex < 0 || entryIndex >= groupEntries->count) return nullptr;
    groupEntries->RemoveAt(entryIndex);
    ScanGroup();
    return Current();
}

// Removes the entry from the groups and the path groups without ending its hold. Answers 1 when it
// stood in at least one of them.
int FileSet::RemoveEntry(const DirListingCache* listing, const DirEntry* entry) {
    int removed = 0;
    SortedVector* const lists[2] = {&groups, &pathGroups};
    for (SortedVector* list : lists) {
        for (int32_t g = 0; g < list->count; ++g) {
            FileSetGroup* group = static_cast<FileSetGroup*>(list->items[g]);
            if (group->listing != listing) continue;
            const int32_t index = FindPointerIndex(group->entries, entry);
            if (index < 0) continue;
            group->entries->RemoveAt(index);
            removed = 1;
            if (group->entries != groupEntries) continue;
            // Keeps the cursor on the same entry when one before it goes; when the current entry
            // itself goes, its successor takes the place.
            if (index < entryIndex) --entryIndex;
            ScanGroup();
        }
    }
    return removed;
}

// Splits name and pattern at their last dots and maps the two parts separately. Source
// "report.txt" with pattern "*.bak" gives base "report" and extension "bak". A pattern without a
// dot has an empty extension part, so the source's extension is dropped: "new" turns "readme.txt"
// into "new".
int32_t MapWildcardName(const RcString& pattern, const RcString& source, RcString* out) {
    if (pattern.Equals(GetText(kTextAllFilesPattern))) {
        out->Assign(source);
        return out->GetLength();
    }
    const int32_t sourceDot = LastDot(source);
    const int32_t patternDot = LastDot(pattern);
    RcString sourceBase = source.Mid(0, sourceDot < 0 ? source.GetLength() : sourceDot);
    RcString sourceExtension = sourceDot < 0 ? RcString() : source.Mid(sourceDot + 1, source.GetLength());
    if (sourceDot < 0) sourceExtension.InitCStr("");
    RcString patternBase = pattern.Mid(0, patternDot < 0 ? pattern.GetLength() : patternDot);
    RcString patternExtension = patternDot < 0 ? RcString() : pattern.Mid(patternDot + 1, pattern.GetLength());
    if (patternDot < 0) patternExtension.InitCStr("");

    RcString base = MapWildcardPart(sourceBase, patternBase);
    RcString extension = MapWildcardPart(sourceExtension, patternExtension);
    RcString result;
    if (extension.IsEmpty()) {
        result.InitCopy(base);
    } else {
        RcString dotted = ConcatStr(base, GetText(kTextFsSentenceEnd));
        result = ConcatStr(dotted, extension);
        dotted.Release();
    }
    int32_t length = result.GetLength();
    while (length > 0 && (result.CStr()[length - 1] == '.' || result.CStr()[length - 1] == ' ')) --length;
    out->Release();
    *out = result.Mid(0, length);
    result.Release();
    base.Release();
    extension.Release();
    sourceBase.Release();
    sourceExtension.Release();
    patternBase.Release();
    patternExtension.Release();
    return out->GetLength();
}

// A '?' takes the source character at the same position, and a '*' takes the rest of the source
// from its own position on. Source "abc" with "x?z" gives "xbz"; source "report" with "ab*" gives
// "abport". An empty pattern part gives an empty result.
RcString MapWildcardPart(const RcString& sourcePart, const RcString& patternPart) {
    RcString result;
    if (patternPart.IsEmpty()) {
        result.InitCStr("");
        return result;
    }
    // Everything after a '*' is ignored, as the literal part of a target
    // pattern ends there; a '*' can never reach a name.
    const int32_t star = patternPart.Find(0, '*');
    int32_t limit;
    if (star >= 0) {
        RcString before = patternPart.Mid(0, star);
        if (sourcePart.GetLength() > star) {
            // The rest is cut at the star's position, so an index means the same place in the
            // source and in the result.
            RcString rest = sourcePart.Mid(star, sourcePart.GetLength());
            result = ConcatStr(before, rest);
            rest.Release();
            limit = sourcePart.GetLength();
        } else {
            result.InitCopy(before);
            limit = star;
        }
        before.Release();
    } else {
        result.InitCopy(patternPart);
        limit = patternPart.GetLength();
    }
    // The characters are overwritten in place below, which must not reach another string sharing
    // the same text.
    result.MakeUnique();
    for (int32_t i = 0; i < limit && i < result.GetLength(); ++i) {
        if (result.text[i] != '?') continue;
        result.text[i] = i < sourcePart.GetLength() ? sourcePart.CStr()[i] : ' ';
    }
    return result;
}

// Cuts each part of the pattern behind its first '*' and checks what is left. "ab*cd.t*xt" becomes
// "ab*.t*". literal may be null; otherwise it receives the shortened pattern even when the answer
// is 0.
int CheckTargetPattern(const RcString& pattern, RcString* literal) {
    RcString trimmed;
    trimmed.InitCopy(pattern);
    TrimTrailingBlanks(trimmed);
    const int32_t dot = LastDot(trimmed);
    const int32_t baseLength = dot < 0 ? trimmed.GetLength() : dot;
    int32_t baseStar = trimmed.Find(0, '*');
    // A star behind the dot does not belong to the base: in "ab.c*" it stands at 4 and the base
    // ends at 2, so the base remains "ab".
    int32_t baseEnd = baseStar >= 0 && baseStar < baseLength ? baseStar + 1 : baseLength;
    RcString part = trimmed.Mid(0, baseEnd);
    if (dot >= 0) {
        const int32_t extensionStar = trimmed.Find(dot, '*');
        const int32_t extensionEnd = extensionStar >= 0 ? extensionStar + 1 : trimmed.GetLength();
        RcString extension = trimmed.Mid(dot, extensionEnd - dot);
        RcString joined = ConcatStr(part, extension);
        part.Release();
        extension.Release();
        part = joined;
    }
    trimmed.Release();
    // An empty pattern means all files.
    if (part.IsEmpty()) part.Assign(GetText(kTextAllFilesPattern));
    int valid = 1;
    for (int32_t i = 0; i < part.GetLength(); ++i) {
        const uint8_t c = uint8_t(part.CStr()[i]);
        if (c != '*' && c != '?' && !IsLongNameChar(c)) valid = 0;
    }
    if (literal) literal->Assign(part);
    part.Release();
    return valid;
}

int32_t GetCaseModeForPath(const RcString& path) {
    RcString container = GetContainerPart(path);
    // Without a task switch the file system found cannot be closed by another task before its case
    // mode is read.
    EnterNoSwitch();
    FileSystem* fileSystem = FindFileSystemByRoot(container);
    const int32_t caseMode = fileSystem ? fileSystem->GetCaseMode() : 1;
    LeaveNoSwitch();
    container.Release();
    return caseMode;
}

// Only compression kind 1 has packed sizes to show. A root of two characters, such as "C:", is a
// drive.
int FileSystem::ShowsPackedSizes() {
    if (compressionKind_ != 1) return 0;
    // A drive root hides them while reading directories skips compressed sizes.
    if (rootPath_.GetLength() == 2 && (g_NumericSettings[8] & kSkipCompressedSizesBit)) return 0;
    return 1;
}

// A drive has its own icon; any other root gets the disk-image or the archive icon. An open file
// system decides by its kind, and only otherwise is the name consulted.
int32_t GetRootIconId(const RcString& rootPath, int large) {
    if (rootPath.GetLength() == 2) return GetDriveIconId(DriveIndexOfRoot(rootPath));
    EnterNoSwitch();
    FileSystem* fileSystem = FindFileSystemByRoot(rootPath);
    int image;
    if (fileSystem) {
        image = (fileSystem->GetKind() & kFsKindDiskImage) != 0;
    } else {
        // Not open: the name decides; an image's extension ends in the last
        // letter of the disk-image extension.
        const int32_t length = rootPath.GetLength();
        // The letter tested is the one before the root's last character; a root too short for that
        // gives 0 and counts as an archive.
        const uint8_t letter = length >= 2 ? uint8_t(rootPath.CStr()[length - 2]) : 0;
        image = ToUpperChar(letter) == uint8_t(kDiskImageLastLetter);
    }
    LeaveNoSwitch();
    if (image) return large ? kIconDiskImageLarge : kIconDiskImageSmall;
    return large ? kIconArchiveLarge : kIconArchiveSmall;
}

void BeepExclamation() { MessageBeep(MB_ICONEXCLAMATION); }
