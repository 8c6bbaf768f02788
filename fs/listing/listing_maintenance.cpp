// The FileSystem base's listing maintenance: getting, caching and giving
// back listings, re-reading one, creating, removing and renaming directories
// with the events that keep every window current, the subdirectory states
// of directory entries, and the release of a whole subtree before a drive
// or directory is taken away.
#include <windows.h>

#include "foundation/text/char_tables.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"

namespace {

constexpr int kTextSavedWindowKey = 765;

// Numbers under which ReleaseSubtree saves the windows it closes.
int32_t g_SavedWindowCounter = 0;

void DefaultReleasePaths(SortedVector* paths) {
    RcString stillOpen = ReleasePathsForOperation(paths);
    stillOpen.Release();
}

int DefaultCompareWindowsByZOrder(int32_t serialA, int32_t serialB) {
    return serialA > serialB ? -1 : (serialA < serialB ? 1 : 0);
}

int DefaultSaveAndCloseWindow(int32_t, const RcString&) { return -1; }

void DefaultRebaseSubst(const RcString&, const RcString&, const RcString&) {}

bool IsListingLocked(const DirListingCache* listing) { return listing->lock.count != 0; }

// The first n characters of a and b agree under the case rule of the two.
bool SamePrefix(const FileNameString& a, const FileNameString& b, int32_t n) {
    if (a.GetLength() < n || b.GetLength() < n) return false;
    bool exact = a.caseMode == kCaseSensitive && b.caseMode == kCaseSensitive;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t x = static_cast<uint8_t>(a.CStr()[i]);
        uint8_t y = static_cast<uint8_t>(b.CStr()[i]);
        if (exact ? x != y : ToUpperChar(x) != ToUpperChar(y)) return false;
    }
    return true;
}

// path lies strictly below directory (the root "" holds every other path).
bool IsBelow(const FileNameString& path, const FileNameString& directory) {
    int32_t n = directory.GetLength();
    return path.GetLength() > n && path.CStr()[n] == '\\' && SamePrefix(path, directory, n);
}

bool IsAtOrBelow(const FileNameString& path, const FileNameString& directory) {
    return (path.GetLength() == directory.GetLength() && SamePrefix(path, directory, path.GetLength())) ||
           IsBelow(path, directory);
}

// The listener is still registered on one of the listings.
bool IsListeningOn(const ListingListener* listener, const DirListingCache* first, const SortedVector& more) {
    if (first && first->HasListener(listener)) return true;
    for (int32_t i = 0; i < more.Count(); ++i) {
        if (static_cast<const DirListingCache*>(more.GetAt(i))->HasListener(listener)) return true;
    }
    return false;
}

// Calls every gathered listener once, from the last to the first, with the
// task error cleared before each call; the caller's task error is kept. A
// listener that left all the listings meanwhile (its window closed while
// another was told) is skipped: its record may be gone.
void CallGathered(SortedVector* listeners, ListingEvent* event, const DirListingCache* first,
                  const SortedVector& more) {
    int32_t saved = TakeTaskError(0);
    for (int32_t i = listeners->LastIndex(); i >= 0; --i) {
        ListingListener* listener = static_cast<ListingListener*>(listeners->GetAt(i));
        if (!IsListeningOn(listener, first, more)) continue;
        SetTaskError(kErrNone);
        listener->callback(listener->context, event);
    }
    SetTaskError(saved);
}

void ApplyInUpdate(DirListingCache* listing, int32_t code, DirEntry* oldEntry, DirEntry* newEntry) {
    ListingEvent event = {code, oldEntry, newEntry, listing};
    listing->ApplyEvent(&event, nullptr);
}

// Takes the entry out of a non-owning entry list by identity.
void RemoveEntryFromList(SortedVector* entries, const DirEntry* entry) {
    if (!entries) return;
    for (int32_t i = entries->LastIndex(); i >= 0; --i) {
        if (entries->GetAt(i) == entry) entries->RemoveAt(i);
    }
}

void DeleteDropRequest(void* element) {
    ListingDropRequest* request = static_cast<ListingDropRequest*>(element);
    FileSystem* fileSystem = request->fileSystem;
    fileSystem->Lock();
    fileSystem->DropListing(request->path);
    fileSystem->Release(1);
    request->path.Release();
    delete request;
}

}  // namespace

ListingHooks g_ListingHooks = {DefaultReleasePaths, DefaultCompareWindowsByZOrder, DefaultSaveAndCloseWindow,
                               DefaultRebaseSubst};

void ResetListingHooks() {
    g_ListingHooks.releasePaths = DefaultReleasePaths;
    g_ListingHooks.compareWindowsByZOrder = DefaultCompareWindowsByZOrder;
    g_ListingHooks.saveAndCloseWindow = DefaultSaveAndCloseWindow;
    g_ListingHooks.rebaseSubstAfterRename = DefaultRebaseSubst;
}

// The cache

DirListingCache* FileSystem::FindCachedListing(const FileNameString& path) {
    return static_cast<DirListingCache*>(listings_.Search(CompareCachePathKey, &path));
}

void FileSystem::InsertCachedListing(DirListingCache* listing) {
    listings_.Insert(listing);
    if (listings_.Count() == 1) {
        int32_t saved = TakeTaskError(1);
        InvalidateVolumeInfo();
        SetTaskError(saved);
    }
}

void FileSystem::RemoveCachedListing(DirListingCache* listing) {
    int32_t index = listings_.IndexOf(listing);
    if (index >= 0) listings_.RemoveAt(index);
    delete listing;
    if (index >= 0 && listings_.Count() == 0) {
        int32_t saved = TakeTaskError(1);
        InvalidateVolumeInfo();
        SetTaskError(saved);
    }
}

int32_t FileSystem::DropUnusedListings() {
    int32_t dropped = 0;
    for (int32_t i = listings_.LastIndex(); i >= 0; --i) {
        DirListingCache* listing = static_cast<DirListingCache*>(listings_.GetAt(i));
        // A locked listing has a reader or updater that would be left with a
        // freed object, even without a reference.
        if (!listing->IsUnused() || IsListingLocked(listing)) continue;
        listings_.RemoveAt(i);
        delete listing;
        ++dropped;
    }
    return dropped;
}

void FileSystem::DeleteAllListings() { ClearListingCacheVector(&listings_); }

int FileSystem::IsListingCached(const FileNameString& path) { return FindCachedListing(path) != nullptr; }

// Fingerprints, refreshing, and getting, dropping and releasing listings.

int32_t FileSystem::GetFingerprint(const FileNameString& path) {
    DirEntry* entry = GetEntry(path);
    if (!entry) return 0;
    FILETIME lastWrite;
    entry->lastWriteTime.ToFileTime(&lastWrite);
    uint64_t size = entry->size > 0 ? static_cast<uint64_t>(entry->size) : 0;
    int32_t fingerprint = ComputeFingerprint(size, lastWrite, entry->IsDirectory());
    delete entry;
    return fingerprint;
}

int FileSystem::RefreshListing(DirListingCache* listing) {
    SortedVector* fresh = ReadDirectory(listing->GetPath());
    if (!fresh) {
        SetTaskError(kErrDirectoryUnreadable);
        return 0;
    }
    listing->Merge(fresh);
    SetTaskError(kErrNone);
    return 1;
}

DirListingCache* FileSystem::GetListing(const FileNameString& path, int refresh) {
    DirListingCache* listing = FindCachedListing(path);
    if (!listing) {
        SortedVector* entries = ReadDirectory(path);
        if (entries) {
            FileNameString stored = NormalizePath(path, 0, 1);
            // A path typed in another name form (a short alias) names a
            // listing that may be cached under its stored form already.
            listing = FindCachedListing(stored);
            if (listing) {
                DeleteDirEntryVector(entries);
            } else {
                DirListingCache* created = new DirListingCache(entries, stored, registry_, shortNamesOnly_);
                InsertCachedListing(created);
                stored.Release();
                SetTaskError(kErrNone);
                return created;
            }
            stored.Release();
        }
    }
    DirListingCache* result = nullptr;
    if (listing) {
        if (refresh) {
            listing->BeginUpdate(nullptr);
        } else {
            listing->lock.Lock();
        }
        if (!listing->IsMissing() && (!refresh || RefreshListing(listing))) {
            listing->AddRef();
            result = listing;
        }
        if (refresh) {
            listing->EndUpdate(nullptr);
        } else {
            listing->lock.Unlock();
        }
    }
    SetTaskError(result ? kErrNone : kErrDirectoryUnreadable);
    return result;
}

DirListingCache* FileSystem::GetListingOrPlaceholder(const FileNameString& path, int refresh) {
    if (path.IsEmpty() || FindCachedListing(path)) return GetListing(path, refresh);
    DirEntry* entry = GetEntry(path);
    TakeTaskError(1);
    if (entry) {
        bool isDirectory = entry->IsDirectory();
        delete entry;
        if (isDirectory) return GetListing(path, refresh);
        SetTaskError(kErrDirectoryUnreadable);
        return nullptr;
    }
    FileNameString stored = NormalizePath(path, 1, 1);
    DirListingCache* listing = nullptr;
    if (FindCachedListing(stored)) {
        listing = GetListing(stored, refresh);
    } else {
        listing = new DirListingCache(nullptr, stored, registry_, shortNamesOnly_);
        InsertCachedListing(listing);
    }
    stored.Release();
    SetTaskError(listing ? kErrNone : kErrDirectoryUnreadable);
    return listing;
}

void FileSystem::ReleaseListing(DirListingCache* listing) {
    listing->lock.Lock();
    // A placeholder that still has other users or windows stays until they
    // leave too: deleting it would leave them with a freed listing.
    if (listing->IsMissing() && listing->refCount <= 1 && listing->listeners.Count() == 0) {
        RemoveCachedListing(listing);
        return;
    }
    ReleaseLockedListing(listing);
}

void FileSystem::ReleaseLockedListing(DirListingCache* listing) {
    if (KeepsListings() || !listing->IsLastUser()) {
        listing->ReleaseAndUnlock();
        return;
    }
    RemoveCachedListing(listing);
}

void FileSystem::DropListing(const FileNameString& path) {
    if (KeepsListings()) return;
    DirListingCache* listing = FindCachedListing(path);
    if (listing && listing->IsUnused() && !IsListingLocked(listing)) RemoveCachedListing(listing);
}

// Creating and removing directories with their listings told.

int FileSystem::CreateDirectoryAndNotify(const FileNameString& path, uint32_t attributes) {
    SetTaskError(kErrNone);
    CreateDirectory(path);
    int32_t error = TakeTaskError(1);
    if (error == kErrDirectoryExists) return 1;
    if (error != kErrNone) {
        SetTaskError(error);
        return 0;
    }
    if (attributes != 0) {
        SetAttributes(path, static_cast<int32_t>(attributes), 0);
        TakeTaskError(1);
    }
    if (DirListingCache* own = FindCachedListing(path)) {
        own->lock.Lock();
        own->ClearMissing();
        own->lock.Unlock();
    }
    FileNameString directory = GetDirPartOfFileName(path);
    FileNameString name = GetNamePartOfFileName(path);
    // The new entry is read only for a listing of the parent that is kept:
    // nobody else would see it, and reading it costs a directory search.
    if (DirListingCache* parent = FindCachedListing(directory)) {
        DirEntry* entry = GetEntry(path);
        TakeTaskError(1);
        if (entry && !entry->IsDirectory()) {
            delete entry;
            entry = nullptr;
        }
        if (!entry) {
            entry = new DirEntry(name);
            DateTime now;
            now.SetNow();
            entry->creationTime = entry->lastWriteTime = entry->lastAccessTime = now;
            entry->size = 0;
            entry->attributes = static_cast<int32_t>(attributes) | kEntryAttrDirectory;
            entry->isDirectory = 1;
        }
        entry->subdirState = kSubdirsNone;
        entry->owner = parent;
        parent->BeginUpdate(nullptr);
        DirEntry* existing = parent->FindAnyEntry(name);
        ApplyInUpdate(parent, existing ? kEventChanged : kEventAdded, existing, entry);
        parent->EndUpdate(nullptr);
    }
    SetSubdirState(directory, kSubdirsPresent);
    directory.Release();
    name.Release();
    SetTaskError(kErrNone);
    return 1;
}

int FileSystem::RemoveDirectoryAndNotify(const FileNameString& path, FileSet* fileSet) {
    SetTaskError(kErrNone);
    RemoveDirectory(path);
    int32_t error = TakeTaskError(1);
    if (error != kErrNone) {
        SetTaskError(error);
        return 0;
    }
    FileNameString directory = GetDirPartOfFileName(path);
    FileNameString name = GetNamePartOfFileName(path);
    DirListingCache* parent = FindCachedListing(directory);
    DirListingCache* own = FindCachedListing(path);
    if (fileSet) {
        DirEntry* entry = parent ? parent->FindAnyEntry(name) : nullptr;
        for (int32_t i = 0; entry && i < fileSet->GroupCount(); ++i) {
            FileSetGroup* group = fileSet->GroupAt(i);
            if (group->listing == parent) RemoveEntryFromList(group->entries, entry);
        }
        // The group of the removed directory goes with its listing. It is
        // found by its listing: dropping whatever follows the cursor would
        // leave the set with a freed listing when the cursor stood elsewhere.
        fileSet->DropGroupOf(own);
    }
    if (own) {
        for (;;) {
            own->BeginUpdate(nullptr);
            if (own->IsSoleUser()) break;
            own->EndUpdate(nullptr);
            YieldTask();
        }
        ApplyInUpdate(own, kEventDirectoryGone, nullptr, nullptr);
        own->EndUpdate(nullptr);
        own->lock.Lock();
        RemoveCachedListing(own);
    }
    if (parent) {
        parent->BeginUpdate(nullptr);
        if (DirEntry* entry = parent->FindAnyEntry(name)) ApplyInUpdate(parent, kEventRemoved, entry, nullptr);
        parent->EndUpdate(nullptr);
    }
    SetSubdirState(directory, kSubdirsUnknown);
    directory.Release();
    name.Release();
    SetTaskError(kErrNone);
    return 1;
}

// Renaming an entry with its listings told.

int FileSystem::RenameEntryAndNotify(const FileNameString& directory, const FileNameString& oldName,
                                     const FileNameString& newName, int, FileSet* fileSet) {
    OperationRegistry* registry = registry_;
    registry->lock.Lock();
    Lock();
    FileNameString withSlash = FileNameString::Join(directory, "\\");
    FileNameString oldPath = FileNameString::Join(withSlash, oldName);
    FileNameString newPath = FileNameString::Join(withSlash, newName);
    withSlash.Release();
    DirListingCache* directoryListing = FindCachedListing(directory);
    // The renamed entry's own listing and every listing below it, by path.
    SortedVector moved;
    moved.Init(kVectorNotOwning, CompareCachesByPath);
    for (int32_t i = 0; i < listings_.Count(); ++i) {
        DirListingCache* listing = static_cast<DirListingCache*>(listings_.GetAt(i));
        if (IsAtOrBelow(listing->GetPath(), oldPath)) moved.Insert(listing);
    }

    int32_t result = kErrNone;
    if (!FileNameString::Equals(oldName, newName)) {
        bool taken = directoryListing && directoryListing->FindAnyEntry(newName);
        if (!taken) {
            DirEntry* stored = GetEntry(newPath);
            taken = stored != nullptr;
            delete stored;
        }
        if (taken) result = kErrNameExists;
    }
    if (result == kErrNone) {
        SetTaskError(kErrNone);
        RenameEntry(directory, oldName, newName);
        if (TakeTaskError(1) != kErrNone) result = kErrMoveFailed;
    }
    if (result != kErrNone) {
        moved.FreeArray();
        oldPath.Release();
        newPath.Release();
        Unlock();
        registry->lock.Unlock();
        SetTaskError(result);
        return 0;
    }

    // No window hears of the rename before every listing involved is held.
    EnterNoSwitch();
    for (;;) {
        bool ready = !directoryListing || directoryListing->TryBeginUpdate();
        for (int32_t i = 0; ready && i < moved.Count(); ++i) {
            ready = static_cast<DirListingCache*>(moved.GetAt(i))->TryBeginUpdate() != 0;
        }
        if (ready) break;
        LeaveNoSwitch();
        YieldTask();
        EnterNoSwitch();
    }
    SortedVector listeners;
    listeners.Init(kVectorNotOwning, CompareListenersByContext);
    if (directoryListing) {
        directoryListing->CopyListenersTo(&listeners);
        directoryListing->lock.Lock();
    }
    for (int32_t i = 0; i < moved.Count(); ++i) {
        DirListingCache* listing = static_cast<DirListingCache*>(moved.GetAt(i));
        listing->CopyListenersTo(&listeners);
        listing->lock.Lock();
    }
    ListingEvent begun = {kEventUpdateBegun, nullptr, nullptr, nullptr};
    CallGathered(&listeners, &begun, directoryListing, moved);

    DirEntry* oldEntry = directoryListing ? directoryListing->FindAnyEntry(oldName) : nullptr;
    int isDirectory = oldEntry ? oldEntry->IsDirectory() : static_cast<int>(moved.Count() > 0);
    // The set's hold on the renamed entry ends with the entry itself; take it
    // out before the entry is replaced so the set keeps no freed pointer.
    // Only that entry goes: another one at the cursor keeps its hold.
    if (fileSet && oldEntry) fileSet->RemoveEntry(directoryListing, oldEntry);
    if (oldEntry) {
        DirEntry* renamed = DirEntry::CloneFrom(*oldEntry);
        renamed->name.Assign(newName);
        renamed->stateFlags = 0;
        renamed->inUseCount = 0;
        renamed->owner = directoryListing;
        ApplyInUpdate(directoryListing, kEventChanged, oldEntry, renamed);
    }

    int32_t start = directory.GetLength() + 1;
    for (int32_t i = 0; i < moved.Count(); ++i) {
        static_cast<DirListingCache*>(moved.GetAt(i))->RenamePath(newName, start, start + oldName.GetLength());
    }
    moved.Sort();
    listings_.Sort();

    RcString oldFull = ConcatStr(rootPath_, oldPath);
    RcString newFull = ConcatStr(rootPath_, newPath);
    g_ListingHooks.rebaseSubstAfterRename(rootPath_, oldFull, newFull);
    oldFull.Release();
    newFull.Release();

    if (fileSet) fileSet->SortGroups();
    DirEntry oldNamed(oldPath);
    DirEntry newNamed(newPath);
    oldNamed.isDirectory = newNamed.isDirectory = static_cast<uint8_t>(isDirectory ? 1 : 0);
    ListingEvent renamedEvent = {kEventRenamed, &oldNamed, &newNamed, nullptr};
    CallGathered(&listeners, &renamedEvent, directoryListing, moved);

    InvalidateVolumeInfo();
    TakeTaskError(1);
    if (directoryListing) directoryListing->lock.Unlock();
    for (int32_t i = 0; i < moved.Count(); ++i) {
        DirListingCache* listing = static_cast<DirListingCache*>(moved.GetAt(i));
        // The set's group on a listing below the renamed entry ends its holds
        // here and gives its listing reference back; a listing the set does
        // not hold is only unlocked.
        FileSetGroup* group = nullptr;
        for (int32_t g = 0; fileSet && !group && g < fileSet->GroupCount(); ++g) {
            if (fileSet->GroupAt(g)->listing == listing) group = fileSet->RemoveGroupAt(g);
        }
        if (group) {
            group->ReleaseHoldsLocked();  // the same rule as every other end of a group
            group->listing = nullptr;
            group->Release();
            delete group;
            ReleaseLockedListing(listing);
        } else {
            listing->lock.Unlock();
        }
    }
    ListingEvent ended = {kEventUpdateEnded, nullptr, nullptr, nullptr};
    CallGathered(&listeners, &ended, directoryListing, moved);
    LeaveNoSwitch();

    listeners.FreeArray();
    moved.FreeArray();
    oldPath.Release();
    newPath.Release();
    Unlock();
    registry->lock.Unlock();
    SetTaskError(kErrNone);
    return 1;
}

// ReleaseSubtree: giving up the holds below a path.

namespace {

void AppendNumber(SortedVector* numbers, int32_t number) {
    numbers->Append(reinterpret_cast<void*>(static_cast<INT_PTR>(number)));
}

int32_t NumberAt(const SortedVector* numbers, int32_t index) {
    return static_cast<int32_t>(reinterpret_cast<INT_PTR>(numbers->GetAt(index)));
}

bool HasNumber(const SortedVector* numbers, int32_t number) {
    for (int32_t i = 0; i < numbers->Count(); ++i) {
        if (NumberAt(numbers, i) == number) return true;
    }
    return false;
}

// root begins with prefix, compared without case as roots are.
bool RootBeginsWith(const RcString& root, const RcString& prefix) {
    if (root.GetLength() < prefix.GetLength()) return false;
    for (int32_t i = 0; i < prefix.GetLength(); ++i) {
        if (ToUpperChar(static_cast<uint8_t>(root.CStr()[i])) != ToUpperChar(static_cast<uint8_t>(prefix.CStr()[i])))
            return false;
    }
    return true;
}

// Insertion sort by screen order; the lists are a handful of windows.
void SortByZOrder(SortedVector* serials) {
    for (int32_t i = 1; i < serials->Count(); ++i) {
        for (int32_t j = i; j > 0; --j) {
            int32_t above = NumberAt(serials, j - 1);
            int32_t below = NumberAt(serials, j);
            if (g_ListingHooks.compareWindowsByZOrder(above, below) <= 0) break;
            serials->items[j - 1] = reinterpret_cast<void*>(static_cast<INT_PTR>(below));
            serials->items[j] = reinterpret_cast<void*>(static_cast<INT_PTR>(above));
        }
    }
}

// Passes in a row in which only windows answered that were already closed;
// a window that keeps answering after its close request must not hold the
// release for ever.
constexpr int kMaxStalledPasses = 64;

}  // namespace

RcString* FileSystem::ReleaseSubtree(const FileNameString& path, SortedVector* closedWindows,
                                     int floppyReservation) {
    Lock();
    FileNameString shown = NormalizePath(path, 1, 0);
    FileNameString stored = NormalizePath(path, 1, 1);
    Unlock();
    RcString prefix = ConcatStr(rootPath_, shown);
    RcString prefixWithSlash = ConcatStrCStr(prefix, "\\");
    prefix.Release();
    shown.Release();

    SortedVector answered;  // serial ids of the windows to close next
    answered.Init(kVectorNotOwning);
    SortedVector closed;    // serial ids already asked to close
    closed.Init(kVectorNotOwning);
    RcString* message = nullptr;
    int stalledPasses = 0;
    for (;;) {
        // Containers inside the subtree are asked to let go.
        SortedVector* containers = new SortedVector;
        containers->Init(0);
        EnterNoSwitch();
        for (int32_t i = 0; i < RegisteredFileSystemCount(); ++i) {
            const RcString& root = RegisteredFileSystemAt(i)->RootPath();
            if (root.GetLength() > prefixWithSlash.GetLength() && RootBeginsWith(root, prefixWithSlash)) {
                RcString container = root.Mid(0, root.GetLength() - 1);
                containers->Append(NewStringCopy(container));
                container.Release();
            }
        }
        LeaveNoSwitch();
        if (containers->Count() > 0) {
            g_ListingHooks.releasePaths(containers);
        } else {
            containers->FreeArray();
            delete containers;
        }

        // The windows that answered last time are saved and closed, topmost first.
        SortByZOrder(&answered);
        for (int32_t i = 0; i < answered.Count(); ++i) {
            int32_t serial = NumberAt(&answered, i);
            if (HasNumber(&closed, serial)) continue;  // asked before: its close may still be on the way
            int32_t number = ++g_SavedWindowCounter;
            char digits[16];
            wsprintfA(digits, "%d", number);
            RcString key = ConcatStrCStr(GetText(kTextSavedWindowKey), digits);
            if (g_ListingHooks.saveAndCloseWindow(serial, key) > 0) AppendNumber(closedWindows, number);
            key.Release();
            AppendNumber(&closed, serial);
        }
        answered.FreeArray();

        registry_->lock.Lock();
        message = GetBusyText();
        if (!message) message = FindOperationConflict(registry_, stored, kSetModeDelete, nullptr);
        registry_->lock.Unlock();
        if (message) break;

        // Wait until nobody reads the listings of the subtree, then take them.
        // A window showing a listing keeps one reference to it for as long as
        // it listens; those go when the windows close below, so only
        // references beyond one per listener are readers to wait for.
        SortedVector found;
        found.Init(kVectorNotOwning, CompareCachesByPath);
        Lock();
        for (;;) {
            bool busy = false;
            for (int32_t i = 0; i < listings_.Count(); ++i) {
                DirListingCache* listing = static_cast<DirListingCache*>(listings_.GetAt(i));
                if (!IsAtOrBelow(listing->GetPath(), stored)) continue;
                found.Insert(listing);
                if (IsListingLocked(listing) || listing->refCount > listing->listeners.Count()) busy = true;
            }
            if (!busy) break;
            found.FreeArray();
            Unlock();
            YieldTask();
            Lock();
        }
        bool withListeners = false;
        for (int32_t i = 0; i < found.Count(); ++i) {
            DirListingCache* listing = static_cast<DirListingCache*>(found.GetAt(i));
            listing->lock.Lock();
            if (listing->listeners.Count() > 0) withListeners = true;
        }
        if (!withListeners) {
            for (int32_t i = found.LastIndex(); i >= 0; --i) {
                RemoveCachedListing(static_cast<DirListingCache*>(found.GetAt(i)));
            }
        } else {
            // Each window is asked once, through the first listing it shows.
            SortedVector asked;  // by address: a window asked before may be gone
            asked.Init(kVectorNotOwning);
            // Windows may close while others are asked (a callback can switch
            // tasks): the listeners are taken first and asked while they stay.
            SortedVector present;
            present.Init(kVectorNotOwning, CompareListenersByContext);
            for (int32_t i = 0; i < found.Count(); ++i) {
                DirListingCache* listing = static_cast<DirListingCache*>(found.GetAt(i));
                ListingEvent request = {kEventReleaseRequest, nullptr, nullptr, listing};
                present.FreeArray();
                listing->CopyListenersTo(&present);
                for (int32_t l = present.LastIndex(); l >= 0; --l) {
                    ListingListener* listener = static_cast<ListingListener*>(present.GetAt(l));
                    if (!listing->HasListener(listener) || FindPointerIndex(&asked, listener) >= 0) continue;
                    asked.Append(listener);
                    int32_t saved = TakeTaskError(1);
                    int32_t serial = listener->callback(listener->context, &request);
                    SetTaskError(saved);
                    if (serial != 0 && !HasNumber(&answered, serial)) AppendNumber(&answered, serial);
                }
            }
            present.FreeArray();
            asked.FreeArray();
            for (int32_t i = 0; i < found.Count(); ++i) {
                static_cast<DirListingCache*>(found.GetAt(i))->lock.Unlock();
            }
        }
        found.FreeArray();
        Unlock();

        bool progress = false;
        for (int32_t i = 0; i < answered.Count(); ++i) {
            if (!HasNumber(&closed, NumberAt(&answered, i))) progress = true;
        }
        if (answered.Count() == 0) break;
        if (!progress && ++stalledPasses > kMaxStalledPasses) break;
        if (progress) stalledPasses = 0;
        if (!progress) YieldTask();
    }
    if (!message && floppyReservation != kFloppyNotReserved) {
        int drive = FloppyDriveOfRoot(rootPath_);
        if (drive >= 0) SetFloppyReservation(drive, floppyReservation);
    }
    answered.FreeArray();
    closed.FreeArray();
    prefixWithSlash.Release();
    stored.Release();
    return message;
}

// Subdirectory states.

int FileSystem::HasSubdirs(const FileNameString& path) {
    if (!WantsSubdirState()) return 0;
    int32_t index = listings_.SearchIndex(CompareCachePathKey, &path);
    if (index >= 0) {
        for (int32_t i = index + 1; i < listings_.Count(); ++i) {
            DirListingCache* next = static_cast<DirListingCache*>(listings_.GetAt(i));
            if (next->IsMissing()) continue;
            if (IsBelow(next->GetPath(), path)) return 1;
            break;
        }
        if (static_cast<DirListingCache*>(listings_.GetAt(index))->HasRealSubdirectory()) return 1;
    }
    return HasSubdirsUncached(path);
}

void FileSystem::SetSubdirState(const FileNameString& path, int state) {
    if (path.IsEmpty()) {
        if (!parent_) return;
        if (state == kSubdirsUnknown) {
            state = HasSubdirs(path);
            TakeTaskError(1);
        }
        parent_->Lock();
        parent_->SetSubdirState(containerPath_, state);
        parent_->Unlock();
        return;
    }
    FileNameString directory = GetDirPartOfFileName(path);
    FileNameString name = GetNamePartOfFileName(path);
    DirListingCache* parent = FindCachedListing(directory);
    if (parent && !parent->IsMissing()) {
        if (!WantsSubdirState()) state = kSubdirsNone;
        DirEntry* entry = parent->FindEntry(name);
        if (entry && entry->subdirState != state) {
            if (state == kSubdirsUnknown && entry->IsDirectory()) {
                state = HasSubdirs(path);
                TakeTaskError(1);
            }
            parent->BeginUpdate(nullptr);
            // The update may have waited; the entry is looked up again.
            entry = parent->FindEntry(name);
            if (entry) {
                DirEntry* previous = entry->subdirState == kSubdirsUnknown ? nullptr : entry;
                entry->subdirState = state;
                ApplyInUpdate(parent, kEventSubdirStateChanged, previous, entry);
            }
            parent->EndUpdate(nullptr);
        }
    }
    directory.Release();
    name.Release();
}

// Storage changes that keep subdirectory states

int FileSystem::DeleteFileUpdateTree(const FileNameString& path, int recycle) {
    SetTaskError(kErrNone);
    int result = DeleteFile(path, recycle);
    int32_t error = TakeTaskError(0);
    FileNameString name = GetNamePartOfFileName(path);
    if (error == kErrNone && IsContainerNameEntry(name)) {
        FileNameString directory = GetDirPartOfFileName(path);
        SetSubdirState(directory, kSubdirsUnknown);
        directory.Release();
        SetTaskError(error);
    }
    name.Release();
    return result;
}

int FileSystem::RenameEntryUpdateTree(const FileNameString& directory, const FileNameString& oldName,
                                      const FileNameString& newName) {
    SetTaskError(kErrNone);
    int result = RenameFile(directory, oldName, newName);
    int32_t error = TakeTaskError(0);
    bool oldContainer = IsContainerNameEntry(oldName);
    bool newContainer = IsContainerNameEntry(newName);
    if (error == kErrNone && oldContainer != newContainer) {
        SetSubdirState(directory, newContainer ? kSubdirsPresent : kSubdirsUnknown);
        SetTaskError(error);
    }
    return result;
}

int FileSystem::MoveEntryUpdateTree(const FileNameString& oldPath, const FileNameString& newPath) {
    SetTaskError(kErrNone);
    int result = MoveEntry(oldPath, newPath);
    int32_t error = TakeTaskError(0);
    if (error == kErrNone) {
        // Both directories are worked out again: the moved entry may be a
        // plain file, which gives its new directory no subdirectory.
        FileNameString oldDirectory = GetDirPartOfFileName(oldPath);
        FileNameString newDirectory = GetDirPartOfFileName(newPath);
        SetSubdirState(oldDirectory, kSubdirsUnknown);
        SetSubdirState(newDirectory, kSubdirsUnknown);
        oldDirectory.Release();
        newDirectory.Release();
        SetTaskError(error);
    }
    return result;
}

DirEntry* FileSystem::ReloadEntry(const FileNameString& path, DirEntry* oldEntry) {
    DirEntry* fresh = GetEntry(path);
    if (fresh && fresh->isDirectory == oldEntry->isDirectory) {
        fresh->stateFlags = oldEntry->stateFlags;
        fresh->inUseCount = oldEntry->inUseCount;
        fresh->owner = oldEntry->owner;
        fresh->subdirState = WantsSubdirState() ? oldEntry->subdirState : kSubdirsNone;
        delete oldEntry;
        return fresh;
    }
    TakeTaskError(1);
    delete fresh;
    oldEntry->packedSize = -1;
    return oldEntry;
}

// Tasks

void AddListingDropRequest(CountedList* requests, FileSystem* fileSystem, const FileNameString& path) {
    ListingDropRequest* request = new ListingDropRequest;
    request->fileSystem = fileSystem;
    request->path.InitCopy(path);
    requests->InsertAt(request, requests->Count());
}

void DropListingsTask(void* requests) {
    DeleteListWith(static_cast<CountedList*>(requests), DeleteDropRequest);
}

void ReleaseDeferredTask(void* record) {
    DeferredReleaseRecord* release = static_cast<DeferredReleaseRecord*>(record);
    // Out of the ring before the write-back starts: a new queueing of the
    // same file system meanwhile must get a record of its own.
    EnterNoSwitch();
    release->previous->next = release->next;
    release->next->previous = release->previous;
    release->next = release->previous = release;
    LeaveNoSwitch();
    release->fileSystem->ReleaseDeferred(static_cast<int>(release->dueTime));
    delete release;
}
