// Building a file set: from a selection (the marks of a file window, or
// what a path names), from one path in a file system, and as the target of
// a copy or move. Each reserves its entries in the shared listings, checks
// them against the running operations, and shows one message when refused.
#include "fs/listing/file_set.h"

#include <windows.h>

#include "foundation/paths/file_filter.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextPathSeparator = 9;
constexpr int kTextTheFile = 78;
constexpr int kTextSentenceEnd = 95;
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

int32_t g_SetsUnderConstruction = 0;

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

}  // namespace

FileSetWindowHooks g_FileSetWindowHooks = kDefaultWindowHooks;
void ResetFileSetWindowHooks() { g_FileSetWindowHooks = kDefaultWindowHooks; }

int32_t g_QuietMissingContainers = 0;

int32_t FileSetsUnderConstruction() { return g_SetsUnderConstruction; }

// Counts a set as being built for the lifetime of the object; meanwhile it
// holds entries without being registered.
struct FileSet::Construction {
    explicit Construction(FileSet* building) : set(building) {
        ++g_SetsUnderConstruction;
        EnterUnlisted(set);
    }
    ~Construction() {
        LeaveUnlisted(set);
        --g_SetsUnderConstruction;
    }
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

    FileSet* set;
};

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

// The entries a file window marks in one of its listings, filtered; an
// empty list when it marks none there. Taken while the listing is held:
// a re-read may replace marked entries whenever the listing is free.
SortedVector* MarkedEntriesOf(int32_t serial, DirListingCache* listing, const FileFilter* filter) {
    SortedVector* list = g_FileSetWindowHooks.markedEntries(serial, listing);
    if (!list) list = NewEntryList();
    ApplyFilter(filter, list);
    return list;
}

// Adds the directories and the files of a list to the two counts.
void CountEntries(const SortedVector* list, int32_t* directories, int32_t* files) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (EntryAt(list, i)->IsDirectory()) {
            ++*directories;
        } else {
            ++*files;
        }
    }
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
        FileNameString directory = sourceGroup->listing->GetPathFor(sourceGroup->fileSystem);
        RcString source = ConcatStr(sourceGroup->fileSystem->RootPath(), directory);
        directory.Release();
        RcString text;
        text.InitCopy(GetText(kTextPatternTurns));
        AppendMessagePath(&text, source);
        source.Release();
        AppendMessageText(&text, kTextPatternSeparator);
        AppendStr(text, entry->name);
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
    AppendStr(full, name);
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

RcString* FileSet::TakeBaseDirectory(const FileNameString& directory, SortedVector* releasable,
                                     DirListingCache** base, int32_t* code) {
    RcString* message = fileSystem->GetBusyText();
    if (!message) message = AddPathGroups(directory, releasable);
    if (!message) {
        *base = ListingOf(fileSystem, directory, 0, 1, nullptr);
        if (!*base) message = DescribeDirectoryInUse(fileSystem, directory);
    }
    if (!message) {
        if (code) *code = kErrFileSetConflict;
        // A missing base directory is one the set is going to create.
        const int32_t baseMode = (mode & 5) | ((*base)->IsMissing() ? kSetModeHoldsDirectories
                                                                     : kSetModeUsesDirectory);
        message = FindOperationConflict(registry, (*base)->path, baseMode, releasable);
    }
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
    message = TakeBaseDirectory(directory, releasable, &base, code);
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
    Construction construction(this);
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
    RcString* message = TakeBaseDirectory(targetDirectory, releasable, &target, nullptr);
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
        // No source group lies in the source's own directory: the target
        // directory still stays held as the set's first listing.
        if (!message && target) {
            planned.Insert(new FileSetGroup(fileSystem, target, NewEntryList(), mode));
            target = nullptr;
        }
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
    Construction construction(this);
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
        CountEntries(list, &allDirectories, &allFiles);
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
        SortedVector* marked = MarkedEntriesOf(serial, listing, filter);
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
            const bool marks = group->entries->count > 0;  // not a directory above them
            group->listing->LockForMode(mode, sender);
            if (marks) {
                DeleteEntryList(group->entries);
                group->entries = MarkedEntriesOf(serial, group->listing, filter);
            }
            message = group->listing->ReserveEntries(group->entries, mode, fileSystem, releasable, sender);
            group->listing->UnlockForMode(mode, sender);
        }
        if (message) break;
        group->listing->AddRef();
        groups.Insert(group);
        CountEntries(group->entries, &topLevelDirectories, &topLevelFiles);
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
        list = base ? MarkedEntriesOf(serial, base, filter) : NewEntryList();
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
        if (windowLocked) {
            // The marks as they stand now that the listing is held.
            DeleteEntryList(list);
            list = MarkedEntriesOf(serial, base, filter);
            if (list->count == 0) {
                g_FileSetWindowHooks.activateWindow(serial);
                message = NewPathMessage(kTextNothingToWorkOn, shown, kTextNothingMarked);
            }
        }
        if (!message) {
            message = FindOperationConflict(registry, base->path, (mode & 5) | kSetModeUsesDirectory,
                                            releasable);
        }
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
        CountEntries(group->entries, &topLevelDirectories, &topLevelFiles);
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
    Construction construction(this);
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
