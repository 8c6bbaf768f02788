// File sets: the three ways of building one (from a selection, from a
// path, as the target of a copy), its groups and cursor, its release, the
// directory creation of a set that writes below missing directories, target
// names, and the small helpers that sit with them.
#include "fs/file_set.h"

#include <windows.h>

#include "foundation/char_tables.h"
#include "foundation/comparators.h"
#include "foundation/file_filter.h"
#include "foundation/memory_manager.h"
#include "foundation/numeric_settings.h"
#include "foundation/paths.h"
#include "foundation/task_error.h"
#include "foundation/tasks.h"
#include "foundation/text_table.h"
#include "fs/dir_entry.h"
#include "fs/dir_listing_cache.h"
#include "fs/drive_table.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextDefaultPattern = 7;
constexpr int kTextPathSeparator = 9;
constexpr int kTextTheFile = 78;
constexpr int kTextSentenceEnd = 95;
constexpr int kTextAllFilesPattern = 184;
constexpr int kTextNothingToWorkOn = 611;
constexpr int kTextTheDirectory = 648;
constexpr int kTextMemoryLow = 669;
constexpr int kTextThePath = 705;
constexpr int kTextNotAPath = 706;
constexpr int kTextWindowShowing = 707;
constexpr int kTextWindowStillReading = 708;
constexpr int kTextNothingMarked = 709;
constexpr int kTextCannotBeRead = 710;
constexpr int kTextNothingMatches = 711;
constexpr int kTextReadingDirectory = 712;
constexpr int kTextReadingFailed = 713;
constexpr int kTextDirectoryNamed = 714;
constexpr int kTextDirectoryUnreadable = 715;
constexpr int kTextTheEntry = 716;
constexpr int kTextDoesNotExist = 717;
constexpr int kTextNotSelected = 718;
constexpr int kTextSeveralSources = 719;
constexpr int kTextPatternTurns = 720;
constexpr int kTextPatternSeparator = 721;
constexpr int kTextIntoEmptyName = 722;
constexpr int kTextAndTheFile = 723;
constexpr int kTextAndTheDirectory = 724;
constexpr int kTextSameTarget = 725;
constexpr int kTextNotListedYet = 726;
constexpr int kTextUpdateAndRetry = 727;
constexpr int kTextNotFound = 728;

// Settings word 8 bit 2: reading a directory skips compressed sizes.
constexpr int32_t kSkipCompressedSizesBit = 4;
// The last letter of the disk-image extension (.VEL).
constexpr char kDiskImageLastLetter = 'L';

int32_t g_SetsUnderConstruction = 0;

// Counts a set as being built for the lifetime of the object.
struct FileSetConstruction {
    FileSetConstruction() { ++g_SetsUnderConstruction; }
    ~FileSetConstruction() { --g_SetsUnderConstruction; }
    FileSetConstruction(const FileSetConstruction&) = delete;
    FileSetConstruction& operator=(const FileSetConstruction&) = delete;
};

int NoSelectionWindow(WindowBase*, int32_t, const RcString&, int32_t*) { return 0; }
int NoWindowToLock(int32_t, SelectionWindowView*) { return 0; }
void NothingToUnlock(int32_t) {}
SortedVector* NoWindowListings(int32_t) { return nullptr; }
SortedVector* NoMarkedEntries(int32_t, DirListingCache*) { return nullptr; }
void NothingToActivate(int32_t) {}
void NoInputLoop() {}
int NeverStopped(WindowBase*) { return 0; }
void ShowAsFileSystemError(WindowBase*, const RcString& text) {
    g_ShowFsErrorText(text, kTextFsOkButton);
}

const FileSetWindowHooks kDefaultWindowHooks = {
    NoSelectionWindow, NoWindowToLock,   NothingToUnlock, NoWindowListings, NoMarkedEntries,
    NothingToActivate, NoInputLoop,      NoInputLoop,     NeverStopped,     ShowAsFileSystemError,
};

DirEntry* EntryAt(const SortedVector* entries, int32_t index) {
    return static_cast<DirEntry*>(entries->GetAt(index));
}

void DestroyGroups(SortedVector* groups) {
    for (int32_t i = groups->count - 1; i >= 0; --i) {
        FileSetGroup* group = static_cast<FileSetGroup*>(groups->items[i]);
        groups->RemoveAt(i);
        group->Release();
        delete group;
    }
    groups->FreeArray();
}

}  // namespace

FileSetWindowHooks g_FileSetWindowHooks = kDefaultWindowHooks;
void ResetFileSetWindowHooks() { g_FileSetWindowHooks = kDefaultWindowHooks; }

int32_t g_QuietMissingContainers = 0;

int32_t FileSetsUnderConstruction() { return g_SetsUnderConstruction; }

namespace {

// A vector of entries that does not own them, in listing order.
SortedVector* NewEntryList() {
    SortedVector* list = new SortedVector;
    list->Init(kVectorNotOwning, CompareEntriesDirsFirst, 0);
    return list;
}

void DeleteEntryList(SortedVector* list) {
    if (!list) return;
    list->FreeArray();
    delete list;
}

// Frees a request that was not reserved, with its new placeholders.
void DiscardRequest(SortedVector* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) {
        DirEntry* entry = EntryAt(list, i);
        if (entry->IsPlaceholder() && !entry->owner) delete entry;
    }
    DeleteEntryList(list);
}

DirEntry* NewPlaceholderEntry(const FileNameString& name, int directory) {
    DirEntry* entry = new DirEntry(name);
    entry->size = -1;
    entry->isDirectory = directory ? 1 : 0;
    if (directory) entry->attributes = kEntryAttrDirectory;
    return entry;
}

int32_t LastDot(const RcString& text) {
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        if (text.CStr()[i] == '.') return i;
    }
    return -1;
}

}  // namespace

FileSetGroup::FileSetGroup(FileSystem* groupFileSystem, DirListingCache* groupListing,
                           SortedVector* groupEntries, int32_t groupMode)
    : listing(groupListing), fileSystem(groupFileSystem), entries(groupEntries), mode(groupMode) {}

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
    entries->FreeArray();
}

void FileSetGroup::Release() {
    if (listing) {
        listing->LockForMode(mode, nullptr);
        ReleaseHoldsLocked();
        listing->UnlockForMode(mode, nullptr);
        fileSystem->Lock();
        fileSystem->ReleaseListing(listing);
        fileSystem->Unlock();
        listing = nullptr;
    }
    DeleteEntryList(entries);
    entries = nullptr;
}

int CompareFileSetGroups(const void* a, const void* b, uint32_t) {
    const FileSetGroup* left = static_cast<const FileSetGroup*>(a);
    const FileSetGroup* right = static_cast<const FileSetGroup*>(b);
    if (!left->listing || !right->listing) return CompareSigned(left->listing ? 1 : 0, right->listing ? 1 : 0);
    return ComparePaths(left->listing->path, right->listing->path);
}

int CompareGroupPathKey(const void* element, const void* key) {
    const FileSetGroup* group = static_cast<const FileSetGroup*>(element);
    if (!group->listing) return -1;
    return ComparePaths(group->listing->path, *static_cast<const FileNameString*>(key));
}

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

void FileSet::ReleaseAll() {
    if (fileSystem) {
        if (registry) {
            registry->lock.Lock();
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
        fileSystem->Release(1);
        fileSystem = nullptr;
    } else {
        DestroyGroups(&groups);
        DestroyGroups(&pathGroups);
    }
    firstListing = nullptr;
    registry = nullptr;
    groupIndex = 0;
    entryIndex = -1;
    firstFileIndex = -1;
    lastFileIndex = -1;
    groupListing = nullptr;
    groupEntries = nullptr;
}

void FileSet::ResetForBuild() {
    ReleaseAll();
    sourceKind = 0;
    multiDirectory = 0;
    topLevelFiles = 0;
    topLevelDirectories = 0;
    allFiles = 0;
    allDirectories = 0;
    totalSize = 0;
}

void FileSet::Register(DirListingCache* baseListing) {
    firstListing = baseListing;
    registry->fileSets.comparator = CompareFileSetsByPlace;
    registry->fileSets.Insert(this);
}

void FileSet::ComputeTotalSize() {
    int64_t sum = 0;
    for (DirEntry* entry = FirstFile(); entry; entry = NextFile()) {
        if (entry->size > 0) sum += entry->size;
    }
    totalSize = sum;
}

int FileSet::CreateMissingDirectories() {
    if (!firstListing || !firstListing->IsMissing()) return 1;
    // Path group k holds, in the listing of level k, the entry of level k + 1;
    // the listing of group k + 1 (or the base) is that level's directory.
    const int32_t levels = pathGroups.count;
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

void FileSet::DropGroupAfterCurrent() {
    FileSetGroup* group = RemoveGroupAt(groupIndex + 1);
    if (!group) return;
    // The directory is gone together with its listing; nothing to release.
    group->listing = nullptr;
    group->Release();
    delete group;
}

FileSetGroup* FileSet::FindGroup(const FileNameString& listingPath) const {
    for (int32_t i = 0; i < groups.count; ++i) {
        FileSetGroup* group = GroupAt(i);
        if (group->listing && ComparePaths(group->listing->path, listingPath) == 0) return group;
    }
    return nullptr;
}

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

void FileSet::SortGroups() {
    FileSetGroup* current = GroupAt(groupIndex);
    groups.Sort();
    const int32_t index = FindPointerIndex(&groups, current);
    if (index >= 0) groupIndex = index;
}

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

int FileSet::SelectGroup(int32_t index) {
    FileSetGroup* group = GroupAt(index);
    groupIndex = index < 0 ? 0 : index;
    groupListing = group ? group->listing : nullptr;
    groupEntries = group ? group->entries : nullptr;
    ScanGroup();
    return group != nullptr;
}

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

DirEntry* FileSet::First() {
    SelectGroup(0);
    entryIndex = firstFileIndex;
    return Current();
}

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

DirEntry* FileSet::FirstEntry() {
    SelectGroup(0);
    entryIndex = 0;
    return Current();
}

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
    const int32_t start = entryIndex > groupEntries->count ? groupEntries->count : entryIndex;
    for (int32_t i = start - 1; i >= firstFileIndex; --i) {
        if (!EntryAt(groupEntries, i)->IsDirectory()) {
            entryIndex = i;
            return Current();
        }
    }
    return nullptr;
}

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

DirEntry* FileSet::SeekName(const FileNameString& name) {
    if (!groupEntries) return nullptr;
    const int32_t index = groupEntries->SearchIndex(CompareEntryNameKey, &name);
    if (index < 0) return nullptr;
    entryIndex = index;
    return Current();
}

DirEntry* FileSet::RemoveCurrent() {
    if (!groupEntries || entryIndex < 0 || entryIndex >= groupEntries->count) return nullptr;
    groupEntries->RemoveAt(entryIndex);
    ScanGroup();
    return Current();
}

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
    result.MakeUnique();
    for (int32_t i = 0; i < limit && i < result.GetLength(); ++i) {
        if (result.text[i] != '?') continue;
        result.text[i] = i < sourcePart.GetLength() ? sourcePart.CStr()[i] : ' ';
    }
    return result;
}

int CheckTargetPattern(const RcString& pattern, RcString* literal) {
    RcString trimmed;
    trimmed.InitCopy(pattern);
    TrimTrailingBlanks(trimmed);
    const int32_t dot = LastDot(trimmed);
    const int32_t baseLength = dot < 0 ? trimmed.GetLength() : dot;
    int32_t baseStar = trimmed.Find(0, '*');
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
    EnterNoSwitch();
    FileSystem* fileSystem = FindFileSystemByRoot(container);
    const int32_t caseMode = fileSystem ? fileSystem->GetCaseMode() : 1;
    LeaveNoSwitch();
    container.Release();
    return caseMode;
}

int FileSystem::ShowsPackedSizes() {
    if (compressionKind_ != 1) return 0;
    // A drive root hides them while reading directories skips compressed sizes.
    if (rootPath_.GetLength() == 2 && (g_NumericSettings[8] & kSkipCompressedSizesBit)) return 0;
    return 1;
}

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
        const uint8_t letter = length >= 2 ? uint8_t(rootPath.CStr()[length - 2]) : 0;
        image = ToUpperChar(letter) == uint8_t(kDiskImageLastLetter);
    }
    LeaveNoSwitch();
    if (image) return large ? kIconDiskImageLarge : kIconDiskImageSmall;
    return large ? kIconArchiveLarge : kIconArchiveSmall;
}

void BeepExclamation() { MessageBeep(MB_ICONEXCLAMATION); }

// ---- building ----

namespace {

RcString* TakeAsNewMessage(RcString& text) {
    RcString* message = NewStringCopy(text);
    text.Release();
    return message;
}

// A failure without a message: the set was cancelled or asked to stay quiet.
RcString* SilentFailure() { return NewStringFromCStr(""); }

RcString* PathMessage(int firstId, FileSystem* fileSystem, const RcString& inner, int lastId) {
    RcString full = ConcatStr(fileSystem->RootPath(), inner);
    RcString* message = NewPathMessage(firstId, full, lastId);
    full.Release();
    return message;
}

// The listing of a path with one reference for the caller, or null.
DirListingCache* ListingOf(FileSystem* fileSystem, const FileNameString& path, int refresh,
                           int orPlaceholder, int32_t* error) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirListingCache* listing = orPlaceholder ? fileSystem->GetListingOrPlaceholder(path, refresh)
                                             : fileSystem->GetListing(path, refresh);
    const int32_t code = TakeTaskError(1);
    fileSystem->Unlock();
    if (error) *error = code;
    return listing;
}

void GiveBackListing(FileSystem* fileSystem, DirListingCache* listing) {
    if (!listing) return;
    fileSystem->Lock();
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
}

RcString* ReserveIn(DirListingCache* listing, SortedVector* list, int32_t mode,
                    FileSystem* fileSystem, SortedVector* releasable, ListingListener* sender) {
    listing->LockForMode(mode, sender);
    RcString* message = listing->ReserveEntries(list, mode, fileSystem, releasable, sender);
    listing->UnlockForMode(mode, sender);
    return message;
}

void DescribeEntryForFilter(const void* element, FilterEntryInfo* info) {
    const DirEntry* entry = static_cast<const DirEntry*>(element);
    info->name = &entry->name;
    info->isDirectory = entry->IsDirectory();
    info->attributes = uint32_t(entry->attributes);
    info->size = entry->size > 0 ? uint64_t(entry->size) : 0;
    info->creationTime = entry->creationTime;
    info->lastWriteTime = entry->lastWriteTime;
    info->lastAccessTime = entry->lastAccessTime;
}

void ApplyFilter(const FileFilter* filter, SortedVector* list) {
    if (filter) filter->RemoveRejected(list, DescribeEntryForFilter);
}

void DropDirectories(SortedVector* list) {
    for (int32_t i = list->count - 1; i >= 0; --i) {
        if (EntryAt(list, i)->IsDirectory()) list->RemoveAt(i);
    }
}

FileNameString JoinPath(const FileNameString& directory, const FileNameString& name) {
    FileNameString below = FileNameString::Join(directory, "\\");
    FileNameString path = FileNameString::Join(below, name);
    below.Release();
    return path;
}

// The path of ancestor lies above (or at) path at a component boundary.
bool IsAncestorPath(const FileNameString& ancestor, const FileNameString& path) {
    const int32_t length = ancestor.GetLength();
    if (length > path.GetLength()) return false;
    if (length < path.GetLength() && path.CStr()[length] != '\\') return false;
    FileNameString head = GetFileNameSubstring(path, 0, length);
    const bool same = FileNameString::Equals(head, ancestor);
    head.Release();
    return same;
}

// A directory of the walk and its depth below the base directory.
struct QueuedDirectory {
    FileNameString path;
    int32_t depth;
};

void ClearQueue(SortedVector* queue) {
    for (int32_t i = 0; i < queue->count; ++i) {
        QueuedDirectory* queued = static_cast<QueuedDirectory*>(queue->items[i]);
        queued->path.Release();
        delete queued;
    }
    queue->FreeArray();
}

void QueueDirectories(SortedVector* queue, const FileSetGroup* group, FileSystem* fileSystem,
                      int32_t depth) {
    FileNameString directory = group->listing->GetPathFor(fileSystem);
    for (int32_t i = 0; i < group->entries->count; ++i) {
        const DirEntry* entry = EntryAt(group->entries, i);
        if (!entry->IsDirectory()) continue;
        QueuedDirectory* queued = new QueuedDirectory;
        queued->path = JoinPath(directory, entry->name);
        queued->depth = depth;
        queue->Append(queued);
    }
    directory.Release();
}

// Target names given so far in one target directory, by name.
struct TargetName {
    FileNameString name;
    const DirEntry* source;
    const FileSetGroup* sourceGroup;
};

int CompareTargetNames(const void* a, const void* b, uint32_t) {
    return FileNameString::Compare(static_cast<const TargetName*>(a)->name,
                                   static_cast<const TargetName*>(b)->name);
}

int CompareTargetNameKey(const void* element, const void* key) {
    return FileNameString::Compare(static_cast<const TargetName*>(element)->name,
                                   *static_cast<const FileNameString*>(key));
}

void ClearTargetNames(SortedVector* names) {
    for (int32_t i = 0; i < names->count; ++i) {
        TargetName* target = static_cast<TargetName*>(names->items[i]);
        target->name.Release();
        delete target;
    }
    names->FreeArray();
}

// Groups planned for a target that are not reserved yet: dropped with
// their listing reference and placeholders.
void DropPlannedGroups(SortedVector* planned, int32_t from) {
    for (int32_t i = planned->count - 1; i >= from; --i) {
        FileSetGroup* group = static_cast<FileSetGroup*>(planned->items[i]);
        DiscardRequest(group->entries);
        group->entries = nullptr;
        GiveBackListing(group->fileSystem, group->listing);
        group->listing = nullptr;
        delete group;
    }
    planned->FreeArray();
}

// The name a source entry gets in the target, or a message. *name is set
// (with the target's case mode) only on success.
RcString* TargetNameOf(const FileSetGroup* sourceGroup, const DirEntry* entry,
                       const RcString& pattern, int32_t caseMode, FileNameString* name) {
    RcString mapped;
    mapped.InitCStr("");
    if (entry->IsDirectory()) {
        mapped.Assign(entry->name);
    } else if (MapWildcardName(pattern, entry->name, &mapped) == 0) {
        mapped.Release();
        RcString source = ConcatStr(sourceGroup->fileSystem->RootPath(),
                                    sourceGroup->listing->GetPathFor(sourceGroup->fileSystem));
        RcString text;
        text.InitCopy(GetText(kTextPatternTurns));
        AppendMessagePath(&text, source);
        source.Release();
        AppendMessageText(&text, kTextPatternSeparator);
        AppendMessagePlain(&text, entry->name);
        AppendMessageText(&text, kTextIntoEmptyName);
        return TakeAsNewMessage(text);
    }
    name->Init(mapped, caseMode);
    mapped.Release();
    return nullptr;
}

// Two sources that end up with one target name.
RcString* SameTargetMessage(const TargetName* earlier, const FileSetGroup* sourceGroup,
                            const DirEntry* entry, FileSystem* target,
                            const FileNameString& targetDirectory, const FileNameString& name) {
    RcString text;
    text.InitCopy(GetText(earlier->source->IsDirectory() ? kTextTheDirectory : kTextTheFile));
    RcString first = EntryFullPath(earlier->sourceGroup->listing, earlier->source,
                                   earlier->sourceGroup->fileSystem);
    AppendMessagePath(&text, first);
    first.Release();
    AppendMessageText(&text, entry->IsDirectory() ? kTextAndTheDirectory : kTextAndTheFile);
    RcString second = EntryFullPath(sourceGroup->listing, entry, sourceGroup->fileSystem);
    AppendMessagePath(&text, second);
    second.Release();
    AppendMessageText(&text, kTextSameTarget);
    RcString full = ConcatStr(target->RootPath(), targetDirectory);
    AppendMessageText(&full, kTextPathSeparator);
    AppendMessagePlain(&full, name);
    AppendMessagePath(&text, full);
    full.Release();
    AppendMessageText(&text, kTextSentenceEnd);
    return TakeAsNewMessage(text);
}

// Adds the placeholders of the source group's entries to list; names
// collects the names given in that target directory.
RcString* PlanTargetEntries(const FileSetGroup* sourceGroup, int filesOnly, const RcString& pattern,
                            FileSystem* target, const FileNameString& targetDirectory,
                            SortedVector* list, SortedVector* names) {
    for (int32_t i = 0; i < sourceGroup->entries->count; ++i) {
        const DirEntry* entry = EntryAt(sourceGroup->entries, i);
        if (filesOnly && entry->IsDirectory()) continue;
        FileNameString name;
        RcString* message = TargetNameOf(sourceGroup, entry, pattern, target->GetCaseMode(), &name);
        if (message) return message;
        const TargetName* earlier = static_cast<TargetName*>(names->Search(CompareTargetNameKey, &name));
        if (earlier) {
            message = SameTargetMessage(earlier, sourceGroup, entry, target, targetDirectory, name);
            name.Release();
            return message;
        }
        TargetName* given = new TargetName;
        given->name.InitCopy(name);
        given->source = entry;
        given->sourceGroup = sourceGroup;
        names->Insert(given);
        list->Insert(NewPlaceholderEntry(name, entry->IsDirectory()));
        name.Release();
        if (IsMemoryLow()) return NewStringCopy(GetText(kTextMemoryLow));
    }
    return nullptr;
}

// One attempt of a construction, and once more without collecting when
// the first met holds that can be given up: their holders are asked to
// let go, and whatever is still held is then reported.
template <typename Attempt>
RcString* BuildReleasingHolds(FileSet* set, Attempt attempt) {
    SortedVector* releasable = NewReleasableList();
    RcString* message = attempt(releasable);
    if (!message && releasable->count > 0) {
        set->ReleaseAll();
        RcString stillOpen = ReleasePathsForOperation(releasable);
        stillOpen.Release();
        releasable = nullptr;
        message = attempt(nullptr);
    }
    DeleteReleasableList(releasable);
    return message;
}

}  // namespace

int FileSet::Finish(RcString* message, int32_t code, WindowBase* owner, int show,
                    FileSystem* taken) {
    if (message) {
        ReleaseAll();
        if (show && !message->IsEmpty()) g_FileSetWindowHooks.showMessage(owner, *message);
        DeleteString(message);
    } else {
        ComputeTotalSize();
        FirstFile();
    }
    if (taken) {
        taken->Lock();
        taken->Release(1);
    }
    SetTaskError(message ? code : kErrNone);
    return message ? 0 : 1;
}

RcString* FileSet::AddPathGroups(const FileNameString& directory, SortedVector* releasable) {
    FileNameString level;
    level.InitCStr("", directory.caseMode);
    RcString* message = nullptr;
    const int32_t length = directory.GetLength();
    int32_t start = 0;
    while (start < length && !message) {
        int32_t end = start + 1;
        while (end < length && directory.CStr()[end] != '\\') ++end;
        DirListingCache* listing = ListingOf(fileSystem, level, 0, 1, nullptr);
        if (!listing) {
            message = DescribeDirectoryInUse(fileSystem, level);
        } else {
            FileNameString name = GetFileNameSubstring(directory, start + 1, end - start - 1);
            SortedVector* list = NewEntryList();
            list->Insert(NewPlaceholderEntry(name, 1));
            name.Release();
            message = ReserveIn(listing, list, mode, fileSystem, releasable, nullptr);
            if (message) {
                DiscardRequest(list);
                GiveBackListing(fileSystem, listing);
            } else {
                pathGroups.Append(new FileSetGroup(fileSystem, listing, list, mode));
            }
        }
        FileNameString next = GetFileNameSubstring(directory, 0, end);
        level.Release();
        level = next;
        start = end;
    }
    level.Release();
    return message;
}

RcString* FileSet::BuildFromPath(FileSystem* pathFileSystem, const FileNameString& path,
                                 SortedVector* releasable, int32_t* code) {
    ResetForBuild();
    sourceKind = kSourceNamedEntry;
    topLevelFiles = 1;
    allFiles = 1;
    pathFileSystem->AddRef();
    fileSystem = pathFileSystem;
    registry = pathFileSystem->GetOperationRegistry();
    *code = kErrFileSetNotPlaced;
    const bool creates = (mode & kSetModeReadsOnly) == 0;

    fileSystem->Lock();
    SetTaskError(kErrNone);
    FileNameString normalized = fileSystem->NormalizePath(path, creates ? 1 : 0, 0);
    const int32_t normalizeError = TakeTaskError(1);
    fileSystem->Unlock();
    FileNameString name = GetNamePartOfFileName(normalized);
    FileNameString directory = GetDirPartOfFileName(normalized);
    RcString* message = nullptr;
    if (normalizeError != kErrNone || name.IsEmpty()) {
        message = PathMessage(kTextThePath, fileSystem, path, kTextNotAPath);
        name.Release();
        directory.Release();
        normalized.Release();
        return message;
    }

    DirListingCache* base = nullptr;
    SortedVector* list = nullptr;
    registry->lock.Lock();
    message = fileSystem->GetBusyText();
    if (!message) message = AddPathGroups(directory, releasable);
    if (!message) {
        base = ListingOf(fileSystem, directory, 0, 1, nullptr);
        if (!base) message = DescribeDirectoryInUse(fileSystem, directory);
    }
    if (!message) {
        *code = kErrFileSetConflict;
        const int32_t baseMode = (mode & 5) | (base->IsMissing() ? kSetModeHoldsDirectories
                                                                 : kSetModeUsesDirectory);
        message = FindOperationConflict(registry, base->path, baseMode, releasable);
    }
    if (!message) {
        list = NewEntryList();
        bool found = true;
        bool directoryThere = false;
        base->LockForMode(mode, nullptr);
        if (creates) {
            list->Insert(NewPlaceholderEntry(name, 0));
            message = base->ReserveEntries(list, mode, fileSystem, releasable, nullptr);
        } else {
            // Looked up and reserved under one hold, so a refresh cannot
            // remove the entry in between.
            DirEntry* entry = base->FindEntry(name);
            found = entry && !entry->IsDirectory();
            directoryThere = entry && entry->IsDirectory();
            if (found) {
                list->Insert(entry);
                message = base->ReserveEntries(list, mode, fileSystem, releasable, nullptr);
            }
        }
        base->UnlockForMode(mode, nullptr);
        if (!found) {
            RcString full = ConcatStr(fileSystem->RootPath(), normalized);
            DirEntry* stored = nullptr;
            if (!directoryThere) {
                fileSystem->Lock();
                const int32_t reportMode = fileSystem->GetErrorReportMode();
                fileSystem->SetErrorReportMode(kReportNothing);
                stored = fileSystem->GetEntry(normalized);
                TakeTaskError(1);
                fileSystem->SetErrorReportMode(reportMode);
                fileSystem->Unlock();
                directoryThere = stored && stored->IsDirectory();
            }
            if (directoryThere) {
                message = NewPathMessage(kTextTheFile, full, kTextDoesNotExist);
            } else if (stored) {
                message = NewPathMessage(kTextNotListedYet, full, kTextUpdateAndRetry);
            } else if (operationKind != kOpOpenContainer && operationKind != kOpProbeContainer) {
                message = NewPathMessage(kTextTheFile, full, kTextDoesNotExist);
            } else {
                *code = kErrEntryNotFound;
                message = g_QuietMissingContainers ? SilentFailure()
                                                   : NewPathMessage(kTextTheFile, full, kTextNotFound);
            }
            delete stored;
            full.Release();
        }
    }
    if (!message) {
        FileSetGroup* group = new FileSetGroup(fileSystem, base, list, mode);
        base = nullptr;
        list = nullptr;
        groups.Insert(group);
        Register(group->listing);
    }
    registry->lock.Unlock();
    DiscardRequest(list);
    GiveBackListing(fileSystem, base);
    name.Release();
    directory.Release();
    normalized.Release();
    return message;
}

int FileSet::InitFromPath(FileSystem* pathFileSystem, const FileNameString& path, int32_t setMode,
                          int32_t kind) {
    FileSetConstruction construction;
    ReleaseAll();
    mode = setMode;
    operationKind = kind;
    pathFileSystem->AddRef();
    int32_t code = kErrNone;
    RcString* message = BuildReleasingHolds(this, [&](SortedVector* releasable) {
        return BuildFromPath(pathFileSystem, path, releasable, &code);
    });
    return Finish(message, code, nullptr, kind != kOpProbeContainer, pathFileSystem);
}

RcString* FileSet::BuildForTarget(FileSystem* targetFileSystem, const FileSet* source,
                                  const FileNameString& targetDirectory, int flat,
                                  SortedVector* releasable) {
    ResetForBuild();
    sourceKind = source->sourceKind;
    multiDirectory = source->multiDirectory;
    topLevelFiles = flat ? source->allFiles : source->topLevelFiles;
    topLevelDirectories = flat ? source->allDirectories : source->topLevelDirectories;
    allFiles = source->allFiles;
    allDirectories = source->allDirectories;
    targetFileSystem->AddRef();
    fileSystem = targetFileSystem;
    registry = targetFileSystem->GetOperationRegistry();

    SortedVector planned;
    planned.Init(0, CompareFileSetGroups);
    SortedVector names;
    names.Init(0, CompareTargetNames);
    DirListingCache* target = nullptr;
    registry->lock.Lock();
    RcString* message = fileSystem->GetBusyText();
    if (!message) message = AddPathGroups(targetDirectory, releasable);
    if (!message) {
        target = ListingOf(fileSystem, targetDirectory, 0, 1, nullptr);
        if (!target) message = DescribeDirectoryInUse(fileSystem, targetDirectory);
    }
    if (!message) {
        const int32_t baseMode = (mode & 5) | (target->IsMissing() ? kSetModeHoldsDirectories
                                                                   : kSetModeUsesDirectory);
        message = FindOperationConflict(registry, target->path, baseMode, releasable);
    }
    DirListingCache* baseListing = target;
    if (!message && flat) {
        SortedVector* list = NewEntryList();
        planned.Insert(new FileSetGroup(fileSystem, target, list, mode));
        target = nullptr;
        for (int32_t g = 0; g < source->groups.count && !message; ++g) {
            message = PlanTargetEntries(source->GroupAt(g), 1, namePattern, fileSystem,
                                        targetDirectory, list, &names);
        }
    } else if (!message) {
        FileNameString sourceBase;
        sourceBase.InitCopy(source->firstListing ? source->firstListing->path
                                                 : static_cast<const FileNameString&>(
                                                       source->GroupAt(0)->listing->path));
        for (int32_t g = 0; g < source->groups.count && !message; ++g) {
            const FileSetGroup* sourceGroup = source->GroupAt(g);
            const FileNameString& sourcePath = sourceGroup->listing->path;
            FileNameString relative;
            if (IsAncestorPath(sourceBase, sourcePath)) {
                relative = GetFileNameSubstring(sourcePath, sourceBase.GetLength(),
                                                sourcePath.GetLength() - sourceBase.GetLength());
            } else {
                relative.InitCStr("", sourcePath.caseMode);
            }
            FileNameString directory = FileNameString::Join(targetDirectory, relative);
            directory.SetCaseMode(fileSystem->GetCaseMode());
            relative.Release();
            DirListingCache* listing = nullptr;
            if (target && ComparePaths(directory, targetDirectory) == 0) {
                listing = target;
                target = nullptr;
            } else {
                bool known = false;
                for (int32_t p = 0; p < planned.count && !known; ++p) {
                    const FileSetGroup* given = static_cast<FileSetGroup*>(planned.items[p]);
                    known = ComparePaths(given->listing->path, directory) == 0;
                }
                if (known || ComparePaths(directory, targetDirectory) == 0) {
                    RcString text;
                    text.InitCopy(GetText(kTextSeveralSources));
                    RcString full = ConcatStr(fileSystem->RootPath(), directory);
                    AppendMessagePath(&text, full);
                    full.Release();
                    AppendMessageText(&text, kTextSentenceEnd);
                    message = TakeAsNewMessage(text);
                } else {
                    listing = ListingOf(fileSystem, directory, 0, 1, nullptr);
                    if (!listing) message = DescribeDirectoryInUse(fileSystem, directory);
                }
            }
            if (listing) {
                SortedVector* list = NewEntryList();
                planned.Insert(new FileSetGroup(fileSystem, listing, list, mode));
                ClearTargetNames(&names);
                message = PlanTargetEntries(sourceGroup, 0, namePattern, fileSystem, directory, list,
                                            &names);
            }
            directory.Release();
        }
        sourceBase.Release();
    }
    ClearTargetNames(&names);
    GiveBackListing(fileSystem, target);
    // Reserved in path order; a refusal leaves the rest unreserved.
    int32_t reserved = 0;
    while (!message && reserved < planned.count) {
        FileSetGroup* group = static_cast<FileSetGroup*>(planned.items[reserved]);
        message = ReserveIn(group->listing, group->entries, mode, fileSystem, releasable, nullptr);
        if (message) break;
        groups.Insert(group);
        ++reserved;
    }
    DropPlannedGroups(&planned, reserved);
    if (!message) Register(baseListing);
    registry->lock.Unlock();
    return message;
}

int FileSet::InitForTarget(const FileSet* source, const RcString& targetPath, int32_t kind, int flat,
                           const RcString& pattern, WindowBase* owner) {
    FileSetConstruction construction;
    ReleaseAll();
    mode = kSetModeWriteOne;
    operationKind = kind;
    namePattern.Assign(pattern);
    RcString container = GetContainerPart(targetPath);
    RcString inner = GetInnerPart(targetPath);
    FileSystem* target = container.IsEmpty() ? nullptr : OpenFileSystem(container, 0);
    RcString* message = nullptr;
    FileNameString directory;
    directory.InitCStr("", kCaseUndecided);
    if (!target) {
        const bool shown = TakeTaskError(1) == kErrAlreadyReported;
        message = shown ? SilentFailure() : NewPathMessage(kTextThePath, targetPath, kTextNotAPath);
    } else {
        FileNameString innerName;
        innerName.Init(inner, target->GetCaseMode());
        target->Lock();
        SetTaskError(kErrNone);
        directory.Release();
        directory = target->NormalizePath(innerName, 1, 0);
        const int32_t error = TakeTaskError(1);
        target->Unlock();
        innerName.Release();
        if (error != kErrNone || !source || source->groups.count == 0) {
            message = NewPathMessage(kTextThePath, targetPath, kTextNotAPath);
        }
    }
    if (!message) {
        message = BuildReleasingHolds(this, [&](SortedVector* releasable) {
            return BuildForTarget(target, source, directory, flat, releasable);
        });
    }
    directory.Release();
    container.Release();
    inner.Release();
    return Finish(message, kErrFileSetFailed, owner, 1, target);
}

RcString* FileSet::WalkDirectories(const FileFilter* filter, WindowBase* owner, uint32_t flags,
                                   SortedVector* releasable, int32_t* code) {
    const bool shallow = (flags & kSetFlagShallow) != 0;
    SortedVector queue;
    queue.Init(0);
    QueueDirectories(&queue, GroupAt(0), fileSystem, 1);
    RcString* message = nullptr;
    for (int32_t i = 0; i < queue.count && !message; ++i) {
        if (g_FileSetWindowHooks.stopRequested(owner)) {
            *code = kErrFileSetFailed;
            message = SilentFailure();
            break;
        }
        const QueuedDirectory* queued = static_cast<QueuedDirectory*>(queue.items[i]);
        if (queued->depth > kMaxSetWalkDepth) {
            // Deeper than any real tree: a directory that contains itself.
            message = PathMessage(kTextReadingDirectory, fileSystem, queued->path, kTextReadingFailed);
            break;
        }
        int32_t error = kErrNone;
        DirListingCache* listing = ListingOf(fileSystem, queued->path, 0, 0, &error);
        if (!listing) {
            message = PathMessage(error == kErrDirectoryUnreadable ? kTextDirectoryNamed
                                                                   : kTextReadingDirectory,
                                  fileSystem, queued->path,
                                  error == kErrDirectoryUnreadable ? kTextDirectoryUnreadable
                                                                   : kTextReadingFailed);
            break;
        }
        SortedVector* list = NewEntryList();
        listing->LockForMode(mode, nullptr);
        message = listing->CollectEntries(list);
        if (!message) {
            ApplyFilter(filter, list);
            if (shallow) DropDirectories(list);
            message = listing->ReserveEntries(list, mode, fileSystem, releasable, nullptr);
        }
        listing->UnlockForMode(mode, nullptr);
        if (message) {
            DeleteEntryList(list);
            GiveBackListing(fileSystem, listing);
            break;
        }
        FileSetGroup* group = new FileSetGroup(fileSystem, listing, list, mode);
        groups.Insert(group);
        for (int32_t e = 0; e < list->count; ++e) {
            if (EntryAt(list, e)->IsDirectory()) {
                ++allDirectories;
            } else {
                ++allFiles;
            }
        }
        QueueDirectories(&queue, group, fileSystem, queued->depth + 1);
        if (IsMemoryLow()) message = NewStringCopy(GetText(kTextMemoryLow));
    }
    ClearQueue(&queue);
    return message;
}

RcString* FileSet::TakeSeveralDirectories(int32_t serial, const RcString& shownPath,
                                          const FileFilter* filter, SortedVector* releasable,
                                          ListingListener* sender) {
    SortedVector* listings = g_FileSetWindowHooks.windowListings(serial);
    SortedVector planned;
    planned.Init(0, CompareFileSetGroups);
    for (int32_t i = listings ? listings->count - 1 : -1; i >= 0; --i) {
        DirListingCache* listing = static_cast<DirListingCache*>(listings->items[i]);
        SortedVector* marked = g_FileSetWindowHooks.markedEntries(serial, listing);
        if (!marked) continue;
        ApplyFilter(filter, marked);
        if (marked->count == 0) {
            DeleteEntryList(marked);
            continue;
        }
        planned.Insert(new FileSetGroup(fileSystem, listing, marked, mode));
    }
    // Directories above the first marked one count as used, so nothing is
    // taken away above the selection.
    if (planned.count > 0) {
        const FileNameString& first = static_cast<FileSetGroup*>(planned.items[0])->listing->path;
        for (int32_t i = listings->count - 1; i >= 0; --i) {
            DirListingCache* listing = static_cast<DirListingCache*>(listings->items[i]);
            bool known = false;
            for (int32_t p = 0; p < planned.count && !known; ++p) {
                known = static_cast<FileSetGroup*>(planned.items[p])->listing == listing;
            }
            if (!known && IsAncestorPath(listing->path, first)) {
                planned.Insert(new FileSetGroup(fileSystem, listing, NewEntryList(), mode));
            }
        }
    }
    DeleteEntryList(listings);
    if (planned.count == 0) {
        planned.FreeArray();
        g_FileSetWindowHooks.activateWindow(serial);
        return NewPathMessage(kTextNothingToWorkOn, shownPath, kTextNothingMarked);
    }

    RcString* message = nullptr;
    int32_t taken = 0;
    for (; taken < planned.count && !message; ++taken) {
        FileSetGroup* group = static_cast<FileSetGroup*>(planned.items[taken]);
        message = FindOperationConflict(registry, group->listing->path, mode, releasable);
        if (!message) {
            message = ReserveIn(group->listing, group->entries, mode, fileSystem, releasable, sender);
        }
        if (message) break;
        group->listing->AddRef();
        groups.Insert(group);
        for (int32_t e = 0; e < group->entries->count; ++e) {
            if (EntryAt(group->entries, e)->IsDirectory()) {
                ++topLevelDirectories;
            } else {
                ++topLevelFiles;
            }
        }
        if (taken == 0) continue;
        // The directory's own entry stands in its parent directory's group.
        FileNameString parentPath = GetDirPartOfFileName(group->listing->path);
        FileNameString name = GetNamePartOfFileName(group->listing->path);
        FileSetGroup* parent = FindGroup(parentPath);
        if (parent && parent != group) {
            DirEntry* entry = parent->listing->FindEntry(name);
            if (entry && FindPointerIndex(parent->entries, entry) < 0) parent->entries->Insert(entry);
        }
        parentPath.Release();
        name.Release();
    }
    // Groups not reserved hold no listing reference and no marks.
    for (int32_t i = planned.count - 1; i >= taken; --i) {
        FileSetGroup* group = static_cast<FileSetGroup*>(planned.items[i]);
        DeleteEntryList(group->entries);
        delete group;
    }
    planned.FreeArray();
    allFiles = topLevelFiles;
    allDirectories = topLevelDirectories;
    return message;
}

RcString* FileSet::BuildFromSelection(FileSystem* selectionFileSystem, const RcString& inner,
                                      const FileFilter* filter, WindowBase* owner,
                                      int32_t wantedWindowId, uint32_t flags,
                                      SortedVector* releasable, int32_t* code) {
    ResetForBuild();
    const bool shallow = (flags & kSetFlagShallow) != 0;
    const int32_t shallowOffset = shallow ? kSourceShallowOffset : 0;
    sourceKind = kSourceWindowMarks + shallowOffset;
    selectionFileSystem->AddRef();
    fileSystem = selectionFileSystem;
    registry = selectionFileSystem->GetOperationRegistry();
    *code = kErrFileSetFailed;

    FileNameString innerName;
    innerName.Init(inner, fileSystem->GetCaseMode());
    fileSystem->Lock();
    SetTaskError(kErrNone);
    FileNameString normalized = fileSystem->NormalizePath(innerName, 0, 0);
    const int32_t normalizeError = TakeTaskError(1);
    fileSystem->Unlock();
    innerName.Release();
    RcString shown = ConcatStr(fileSystem->RootPath(), normalizeError ? inner : normalized);
    if (normalizeError != kErrNone) {
        RcString* message = NewPathMessage(kTextThePath, shown, kTextNotAPath);
        shown.Release();
        normalized.Release();
        return message;
    }

    // The file window that shows the path, locked, or none.
    RcString* message = nullptr;
    int32_t serial = -1;
    bool windowLocked = false;
    SelectionWindowView view;
    view.fileSystem = nullptr;
    view.innerPath.InitCStr("");
    view.busy = 0;
    view.listsSeveral = 0;
    view.markState = 0;
    view.listener = nullptr;
    while (!(flags & kSetFlagPathOnly)) {
        const int found = g_FileSetWindowHooks.findSelectionWindow(owner, wantedWindowId, shown, &serial);
        if (found < 0) {
            message = SilentFailure();
            break;
        }
        if (found == 0) break;
        g_FileSetWindowHooks.lockInputLoop();
        registry->lock.Lock();
        fileSystem->Lock();
        const int locked = g_FileSetWindowHooks.lockWindow(serial, &view);
        bool usable = locked && view.fileSystem == fileSystem && !view.busy;
        if (usable) {
            FileNameString shownInner;
            shownInner.Init(view.innerPath, fileSystem->GetCaseMode());
            usable = FileNameString::Equals(shownInner, normalized);
            shownInner.Release();
        }
        fileSystem->Unlock();
        if (usable) {
            windowLocked = true;
            break;
        }
        if (locked) g_FileSetWindowHooks.unlockWindow(serial);
        registry->lock.Unlock();
        g_FileSetWindowHooks.releaseInputLoop();
        message = fileSystem->GetBusyText();
        if (message) break;
        YieldWaiting();
    }
    if (message) {
        view.innerPath.Release();
        shown.Release();
        normalized.Release();
        return message;
    }
    if (!windowLocked) registry->lock.Lock();
    message = fileSystem->GetBusyText();

    if (!message && windowLocked && view.listsSeveral) {
        multiDirectory = 1;
        mode = (mode & 5) | kSetModeUsesDirectory;
        if (view.markState == -1) {
            message = NewPathMessage(kTextWindowShowing, shown, kTextWindowStillReading);
        } else {
            message = TakeSeveralDirectories(serial, shown, filter, releasable, view.listener);
        }
        g_FileSetWindowHooks.unlockWindow(serial);
        g_FileSetWindowHooks.releaseInputLoop();
        if (!message) Register(GroupAt(0)->listing);
        registry->lock.Unlock();
        view.innerPath.Release();
        shown.Release();
        normalized.Release();
        return message;
    }

    // One directory: the base listing and what of it the set takes.
    DirListingCache* base = nullptr;
    SortedVector* list = nullptr;
    FileNameString namedEntry;  // set when the set is one entry given by path
    namedEntry.InitCStr("", fileSystem->GetCaseMode());
    bool contents = false;      // the base directory's entries
    bool dropDirectories = false;
    ListingListener* sender = nullptr;
    if (!message && windowLocked) {
        SortedVector* listings = g_FileSetWindowHooks.windowListings(serial);
        base = listings && listings->count > 0 ? static_cast<DirListingCache*>(listings->items[0]) : nullptr;
        DeleteEntryList(listings);
        list = base ? g_FileSetWindowHooks.markedEntries(serial, base) : nullptr;
        if (!list) list = NewEntryList();
        ApplyFilter(filter, list);
        if (list->count == 0) {
            base = nullptr;
            g_FileSetWindowHooks.activateWindow(serial);
            message = NewPathMessage(kTextNothingToWorkOn, shown, kTextNothingMarked);
        } else {
            base->AddRef();
            sender = view.listener;
        }
    } else if (!message && !normalized.IsEmpty()) {
        FileNameString parentPath = GetDirPartOfFileName(normalized);
        FileNameString name = GetNamePartOfFileName(normalized);
        DirListingCache* parent = ListingOf(fileSystem, parentPath, 1, 0, nullptr);
        if (!parent) {
            message = PathMessage(kTextDirectoryNamed, fileSystem, parentPath, kTextDirectoryUnreadable);
        } else {
            parent->lock.Lock();
            const DirEntry* entry = parent->FindEntry(name);
            const bool exists = entry != nullptr;
            const bool isDirectory = exists && entry->IsDirectory();
            bool passes = true;
            if (exists && !isDirectory && filter) {
                FilterEntryInfo info;
                DescribeEntryForFilter(entry, &info);
                passes = filter->MatchEntry(info);
            }
            parent->lock.Unlock();
            if (!exists) {
                message = NewPathMessage(kTextTheEntry, shown, kTextDoesNotExist);
            } else if (!passes) {
                message = NewPathMessage(kTextTheFile, shown, kTextNotSelected);
            } else if (isDirectory && (flags & kSetFlagContents)) {
                GiveBackListing(fileSystem, parent);
                parent = nullptr;
                int32_t error = kErrNone;
                base = ListingOf(fileSystem, normalized, 0, 0, &error);
                if (!base) {
                    message = NewPathMessage(error == kErrDirectoryUnreadable ? kTextDirectoryNamed
                                                                              : kTextReadingDirectory,
                                             shown,
                                             error == kErrDirectoryUnreadable ? kTextDirectoryUnreadable
                                                                              : kTextReadingFailed);
                }
                contents = true;
                sourceKind = kSourceDirectoryContents + shallowOffset;
            } else {
                base = parent;
                parent = nullptr;
                namedEntry.Assign(name);
                sourceKind = kSourceNamedEntry + shallowOffset;
            }
            GiveBackListing(fileSystem, parent);
        }
        parentPath.Release();
        name.Release();
    } else if (!message) {
        int32_t error = kErrNone;
        base = ListingOf(fileSystem, normalized, 0, 0, &error);
        if (!base) {
            message = error == kErrDirectoryUnreadable
                          ? NewPathMessage(kTextTheDirectory, shown, kTextCannotBeRead)
                          : NewPathMessage(kTextReadingDirectory, shown, kTextReadingFailed);
        }
        contents = true;
        dropDirectories = shallow && !(flags & kSetFlagContents);
        sourceKind = kSourceDirectoryContents + shallowOffset;
    }

    // The base directory: compared with the running operations, its entries
    // collected and reserved under one hold of the listing.
    if (!message) {
        if (!list) list = NewEntryList();
        base->LockForMode(mode, sender);
        message = FindOperationConflict(registry, base->path, (mode & 5) | kSetModeUsesDirectory,
                                        releasable);
        if (!message && !namedEntry.IsEmpty()) {
            DirEntry* entry = base->FindEntry(namedEntry);
            if (entry) {
                list->Insert(entry);
            } else {
                message = NewPathMessage(kTextTheEntry, shown, kTextDoesNotExist);
            }
        } else if (!message && contents) {
            message = base->CollectEntries(list);
            if (!message) {
                ApplyFilter(filter, list);
                if (dropDirectories) DropDirectories(list);
                if (list->count == 0) {
                    if (flags & kSetFlagSilentEmpty) {
                        *code = kErrEmptyFileSet;
                        message = SilentFailure();
                    } else {
                        message = NewPathMessage(kTextNothingToWorkOn, shown, kTextNothingMatches);
                    }
                }
            }
        }
        if (!message) message = base->ReserveEntries(list, mode, fileSystem, releasable, sender);
        base->UnlockForMode(mode, sender);
    }
    if (windowLocked) {
        g_FileSetWindowHooks.unlockWindow(serial);
        g_FileSetWindowHooks.releaseInputLoop();
    }
    if (!message) {
        FileSetGroup* group = new FileSetGroup(fileSystem, base, list, mode);
        base = nullptr;
        list = nullptr;
        groups.Insert(group);
        for (int32_t e = 0; e < group->entries->count; ++e) {
            if (EntryAt(group->entries, e)->IsDirectory()) {
                ++topLevelDirectories;
            } else {
                ++topLevelFiles;
            }
        }
        allFiles = topLevelFiles;
        allDirectories = topLevelDirectories;
        message = WalkDirectories(filter, owner, flags, releasable, code);
        if (!message) Register(group->listing);
    }
    registry->lock.Unlock();
    DeleteEntryList(list);
    GiveBackListing(fileSystem, base);
    namedEntry.Release();
    view.innerPath.Release();
    shown.Release();
    normalized.Release();
    return message;
}

int FileSet::InitFromSelection(const RcString& path, int32_t setMode, int32_t kind,
                               const FileFilter* filter, WindowBase* owner, int32_t wantedWindowId,
                               uint32_t flags) {
    FileSetConstruction construction;
    ReleaseAll();
    mode = setMode;
    operationKind = kind;
    RcString container = GetContainerPart(path);
    RcString inner = GetInnerPart(path);
    FileSystem* selected = container.IsEmpty() ? nullptr : OpenFileSystem(container, 0);
    RcString* message = nullptr;
    int32_t code = kErrFileSetFailed;
    if (!selected) {
        const bool shown = TakeTaskError(1) == kErrAlreadyReported;
        message = shown ? SilentFailure() : NewPathMessage(kTextThePath, path, kTextNotAPath);
    }
    if (!message) {
        message = BuildReleasingHolds(this, [&](SortedVector* releasable) {
            mode = setMode;
            return BuildFromSelection(selected, inner, filter, owner, wantedWindowId, flags,
                                      releasable, &code);
        });
    }
    container.Release();
    inner.Release();
    return Finish(message, code, owner, 1, selected);
}
