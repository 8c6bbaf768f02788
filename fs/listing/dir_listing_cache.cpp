/*
 * Keeps the content of one directory in memory and tells registered listeners about each change to
 * it. The constructor takes over the entries a reader delivered, Merge later fits a new reading
 * into them, and ApplyEvent carries out single changes. An update is bracketed by BeginUpdate,
 * which waits until no listener objects and returns with the lock held, and EndUpdate, which
 * releases it. Entries stay in name order, as the searches and the merge need, and are announced
 * as removed before they are freed. Entries in use by operations found in the shared registry are
 * kept.
 */
#include "fs/listing/dir_listing_cache.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/text/text_metrics.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"

namespace {

// Merge counts on a null for an index past the last entry: that is how its walk through the old
// entries stops.
DirEntry* EntryAt(const SortedVector& vector, int32_t index) {
    return static_cast<DirEntry*>(vector.GetAt(index));
}

// Readers promise name order; a vector that breaks it would make the merge
// report entries as vanished and added, so it is sorted here.
void EnsureListingOrder(SortedVector* vector) {
    // Another comparator or mode makes the vector count as unsorted at once. Otherwise one pass
    // over neighbours suffices, and the usual ordered reading costs no sort.
    bool sorted = vector->comparator == CompareEntriesDirsFirst && vector->mode == 0;
    vector->comparator = CompareEntriesDirsFirst;
    vector->mode = 0;
    for (int32_t i = 1; sorted && i < vector->Count(); ++i) {
        sorted = CompareEntriesDirsFirst(vector->items[i - 1], vector->items[i], 0) <= 0;
    }
    if (!sorted) vector->Sort();
}

void DeleteListingElement(void* element) { delete static_cast<DirListingCache*>(element); }

// Snapshot of a listener vector that stays valid while listeners register
// or unregister during a round of calls.
class ListenerSnapshot {
public:
    explicit ListenerSnapshot(const SortedVector& listeners) : count_(listeners.Count()), items_(local_) {
        // Up to 16 listeners fit into the object itself; only a larger round allocates.
        if (count_ > kLocalSlots) {
            items_ = static_cast<ListingListener**>(MemAlloc(count_ * static_cast<ptrdiff_t>(sizeof(*items_))));
        }
        for (int32_t i = 0; i < count_; ++i) items_[i] = static_cast<ListingListener*>(listeners.items[i]);
    }
    ~ListenerSnapshot() {
        // The array is freed only if it came from MemAlloc. Copying is forbidden because a copy
        // would free the same array again.
        if (items_ != local_) MemFree(items_);
    }
    ListenerSnapshot(const ListenerSnapshot&) = delete;
    ListenerSnapshot& operator=(const ListenerSnapshot&) = delete;

    int32_t Count() const { return count_; }
    ListingListener* At(int32_t index) const { return items_[index]; }

private:
    static constexpr int32_t kLocalSlots = 16;
    int32_t count_;
    ListingListener** items_;
    ListingListener* local_[kLocalSlots];
};

// By identity only: a removed record may already be freed, so it is never
// handed to the comparator.
int32_t FindListener(const SortedVector& listeners, const ListingListener* listener) {
    for (int32_t i = 0; i < listeners.Count(); ++i) {
        if (listeners.items[i] == listener) return i;
    }
    return -1;
}

}  // namespace

int CompareListenersByContext(const void* a, const void* b, uint32_t) {
    uintptr_t contextA = static_cast<const ListingListener*>(a)->context;
    uintptr_t contextB = static_cast<const ListingListener*>(b)->context;
    // Greater contexts come first. CallListeners walks from the end, so of the contexts 100 and
    // 200 the listener with 100 is called first.
    return contextA > contextB ? -1 : (contextA < contextB ? 1 : 0);
}

// The vector and its entries belong to the listing from here on; the caller must not touch the
// vector again. The count starts at 1, so the creator holds the first reference and has to give it
// back.
DirListingCache::DirListingCache(SortedVector* entryVector, const FileNameString& directoryPath,
                                 OperationRegistry* operationRegistry, int32_t shortNames)
    : caseMode(directoryPath.caseMode),
      shortNamesOnly(shortNames),
      pathWidth(kPathWidthUnmeasured),
      registry(operationRegistry),
      refCount(1),
      missing(0),
      fileSystem(operationRegistry ? operationRegistry->owner : nullptr) {
    lock.Init(0);
    path.InitCopy(directoryPath);
    listeners.Init(kVectorNotOwning, CompareListenersByContext, 0);
    entries.Init(0, CompareEntriesDirsFirst, 0);
    if (!entryVector) {
        // No vector means there was no reading: the listing stands for a directory that is not
        // there yet. CollectEntries looks for this flag in the groups of running operations.
        missing = 1;
        return;
    }
    EnsureListingOrder(entryVector);
    // The array itself moves over, so no entry is copied. Deleting the vector object leaves the
    // array alone, which is also why Merge frees its array separately. Count and capacity must
    // come along for later insertions to work on it.
    entries.items = entryVector->items;
    entries.count = entryVector->count;
    entries.capacity = entryVector->capacity;
    delete entryVector;
    // Entries find their path through the owner, so it is set before anyone can reach them.
    for (int32_t i = 0; i < entries.Count(); ++i) EntryAt(entries, i)->owner = this;
}

int32_t DirListingCache::GetPathWidth() const {
    // Measured at the first request and kept until RenamePath marks it as unmeasured.
    if (pathWidth == kPathWidthUnmeasured) pathWidth = TextWidth(path);
    return pathWidth;
}

DirListingCache::~DirListingCache() {
    ClearDirEntryVector(&entries);
    // Listeners belong to those who registered them, so only the array is freed, whereas the
    // entries above are deleted.
    listeners.FreeArray();
    path.Release();
}

void DirListingCache::ReleaseAndUnlock() {
    // The caller must hold the lock, under which the count is lowered. Reaching 0 deletes nothing
    // here; it only lets IsDroppable and DropIfVanished go on.
    --refCount;
    lock.Unlock();
}

int DirListingCache::IsDroppable() const {
    if (refCount > 0 || listeners.Count() != 0) return 0;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        // Marks exist only in the entries, so dropping the listing would lose the user's
        // selection.
        if (EntryAt(entries, i)->stateFlags != 0) return 0;
    }
    return 1;
}

SortedVector* DirListingCache::GetEntries() const {
    SortedVector* result = new SortedVector;
    result->Init(kVectorNotOwning, CompareEntriesDirsFirst, 0);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        DirEntry* entry = EntryAt(entries, i);
        // Append keeps the order because the source is already sorted. The result only borrows the
        // entries: the caller frees the vector, not what it lists.
        if (!entry->IsPlaceholder()) result->Append(entry);
    }
    return result;
}

DirEntry* DirListingCache::FindEntry(const FileNameString& name) const {
    int32_t index = entries.SearchIndex(CompareEntryNameKey, &name);
    if (index < 0) return nullptr;
    // A placeholder and a real entry of one name may stand side by side.
    for (; index < entries.Count(); ++index) {
        DirEntry* entry = EntryAt(entries, index);
        if (CompareEntryNameKey(entry, &name) != 0) break;
        if (!entry->IsPlaceholder()) return entry;
    }
    return nullptr;
}

DirEntry* DirListingCache::FindAnyEntry(const FileNameString& name) const {
    // Unlike FindEntry, this may return a placeholder.
    return static_cast<DirEntry*>(entries.Search(CompareEntryNameKey, &name));
}

FileNameString DirListingCache::GetPathFor(FileSystem* viewer) const {
    int32_t prefix = 0;
    if (viewer) {
        FileNameString empty;
        empty.InitCStr("", viewer->GetCaseMode());
        // Mapping the empty path yields what the viewer's file system puts in front of its own
        // paths, and its length is cut off. If that is "pack", the listing "pack\docs" becomes
        // "\docs". Without a viewer the whole path is returned.
        FileNameString mapped = viewer->MapToStoragePath(empty);
        prefix = mapped.GetLength();
        mapped.Release();
        empty.Release();
    }
    if (prefix > path.GetLength()) prefix = path.GetLength();
    return GetFileNameSubstring(path, prefix, path.GetLength() - prefix);
}

void DirListingCache::RenamePath(const FileNameString& newPart, int32_t start, int32_t end) {
    int32_t length = path.GetLength();
    // The range is forced into the path, and an end before the start replaces nothing but inserts
    // at start. In "a\old\x" the range 2 to 5 with "new" gives "a\new\x".
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (end < start) end = start;
    if (end > length) end = length;
    FileNameString head = GetFileNameSubstring(path, 0, start);
    FileNameString tail = GetFileNameSubstring(path, end, length - end);
    FileNameString withNew = FileNameString::Join(head, newPart);
    FileNameString renamed = FileNameString::Join(withNew, tail);
    head.Release();
    tail.Release();
    withNew.Release();
    // The old text may be released only now, after head and tail have been taken from it.
    path.Release();
    path = renamed;
    caseMode = path.caseMode;
    // Anything derived from the path has to follow it: the case mode above and the measured width
    // here.
    pathWidth = kPathWidthUnmeasured;
}

int DirListingCache::HasRealSubdirectory() const {
    // A file system that does not want the state gets 0 without a look at the entries.
    if (!fileSystem || !fileSystem->WantsSubdirState()) return 0;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        DirEntry* entry = EntryAt(entries, i);
        if (entry->IsDirectory() && !entry->IsPlaceholder()) return 1;
    }
    return 0;
}

void DirListingCache::AddListener(ListingListener* listener) {
    if (listener) listeners.Insert(listener);
}

void DirListingCache::RemoveListener(ListingListener* listener) {
    // A listener that is not registered is ignored, so removing one twice does no harm.
    int32_t index = FindListener(listeners, listener);
    if (index >= 0) listeners.RemoveAt(index);
}

int DirListingCache::HasListener(const ListingListener* listener) const {
    return FindListener(listeners, listener) >= 0 ? 1 : 0;
}

void DirListingCache::CopyListenersTo(SortedVector* target) const {
    for (int32_t i = 0; i < listeners.Count(); ++i) target->Insert(listeners.items[i]);
}

int DirListingCache::CallListeners(ListingEvent* event, ListingListener* sender, bool stopOnRefusal) {
    ListenerSnapshot snapshot(listeners);
    for (int32_t i = snapshot.Count() - 1; i >= 0; --i) {
        ListingListener* listener = snapshot.At(i);
        // Skips the sender and whoever left during this round.
        if (listener == sender || FindListener(listeners, listener) < 0) continue;
        // Cleared before each call so that a listener does not see an error left by the one before
        // it.
        SetTaskError(kErrNone);
        int answer = listener->callback(listener->context, event);
        // The first refusal ends a round of questions; in a round of announcements the answers are
        // ignored.
        if (stopOnRefusal && answer != 0) return answer;
    }
    return 0;
}

void DirListingCache::Broadcast(ListingEvent* event, ListingListener* sender) {
    // Listeners may set or clear the task's error, so the caller's own is put aside and restored
    // after the round.
    int32_t saved = TakeTaskError(0);
    CallListeners(event, sender, false);
    SetTaskError(saved);
}

void DirListingCache::BeginUpdate(ListingListener* sender) {
    int32_t saved = TakeTaskError(0);
    ListingEvent ask = {kEventMayUpdate, nullptr, nullptr, this};
    // The lock is still held on return; EndUpdate must follow with the same sender, or that sender
    // would hear an end without a beginning.
    lock.Lock();
    EnterNoSwitch();
    while (CallListeners(&ask, sender, true) != 0) {
        // A listener is busy with the listing (drawing from it): let it
        // finish and ask everybody again.
        LeaveNoSwitch();
        lock.Unlock();
        YieldWaiting();
        lock.Lock();
        EnterNoSwitch();
    }
    ListingEvent begun = {kEventUpdateBegun, nullptr, nullptr, this};
    // Sent in the same stretch without task switches as the last consent, so no listener can
    // become busy in between.
    CallListeners(&begun, sender, false);
    LeaveNoSwitch();
    SetTaskError(saved);
}

int DirListingCache::TryBeginUpdate() {
    // Never waits: a held lock or one refusal gives 0. A 1 only reports consent, as neither the
    // lock is taken nor kEventUpdateBegun sent.
    if (lock.IsHeld()) return 0;
    int32_t saved = TakeTaskError(0);
    ListingEvent ask = {kEventMayUpdate, nullptr, nullptr, this};
    int refused = CallListeners(&ask, nullptr, true);
    SetTaskError(saved);
    return refused == 0 ? 1 : 0;
}

void DirListingCache::EndUpdate(ListingListener* sender) {
    ListingEvent ended = {kEventUpdateEnded, nullptr, nullptr, this};
    // Announced while the lock is held, so listeners hear of the end before another task can start
    // an update.
    Broadcast(&ended, sender);
    lock.Unlock();
}

void DirListingCache::LockForMode(int32_t mode, ListingListener* sender) {
    // Either of the two low bits asks for a full update, anything else for the lock alone.
    // UnlockForMode makes the same test, so both calls need the same mode.
    if (mode & 3) {
        BeginUpdate(sender);
    } else {
        lock.Lock();
    }
}

void DirListingCache::UnlockForMode(int32_t mode, ListingListener* sender) {
    if (mode & 3) {
        EndUpdate(sender);
    } else {
        lock.Unlock();
    }
}

// Removes and deletes an entry of this listing. One that is not (or no
// longer) listed is left to whoever holds it rather than freed twice.
static void RemoveListedEntry(SortedVector* entries, DirEntry* entry) {
    if (!entry) return;
    if (entries->Remove(entry) >= 0) delete entry;
}

void DirListingCache::ApplyEvent(ListingEvent* event, ListingListener* sender) {
    switch (event->code) {
    case kEventRemoved:
        // Listeners are told first because they may still read the entry; after the next line it
        // is gone.
        Broadcast(event, sender);
        RemoveListedEntry(&entries, event->oldEntry);
        break;
    case kEventAdded:
        // At the time of this call the new entry is not yet in entries, so a listener gets it from
        // the event and not by searching.
        Broadcast(event, sender);
        if (event->newEntry) {
            event->newEntry->owner = this;
            entries.Insert(event->newEntry);
        }
        break;
    case kEventChanged:
        if (event->newEntry) {
            if (event->oldEntry && event->oldEntry->IsPlaceholder()) {
                // Nobody was shown the placeholder: for the listeners the
                // entry is new.
                ListingEvent added = {kEventAdded, nullptr, event->newEntry, this};
                Broadcast(&added, sender);
            } else {
                Broadcast(event, sender);
            }
            event->newEntry->owner = this;
            // The new entry goes in before the old one is taken out, so both stand side by side
            // for a moment, often under one name.
            entries.Insert(event->newEntry);
        } else if (event->oldEntry && !event->oldEntry->IsPlaceholder()) {
            ListingEvent removed = {kEventRemoved, event->oldEntry, nullptr, this};
            Broadcast(&removed, sender);
        }
        // Runs in both branches. A placeholder given up without a successor disappears here with
        // no event at all.
        RemoveListedEntry(&entries, event->oldEntry);
        break;
    case kEventRedraw:
    case kEventDirectoryGone:
    case kEventMarksChanged:
    case kEventInUseChanged:
    case kEventMarksRunEnded:
    case kEventSubdirStateChanged:
        Broadcast(event, sender);
        break;
    // Other codes, such as the questions and notices of BeginUpdate, are neither sent on nor acted
    // upon.
    default:
        break;
    }
}

int DirListingCache::MayRemoveEntry(const DirEntry& entry) {
    // Any count but 0 blocks removal, both running users and the -1 of an exclusive holder.
    if (entry.inUseCount != 0 || entry.IsPlaceholder()) return 0;
    // Sets hold directories without an in-use mark under most modes.
    if (entry.IsDirectory() && IsEntryHeldBySet(registry, this, &entry)) return 0;
    if (entry.IsDirectory() && fileSystem) {
        FileNameString withSeparator = FileNameString::Join(path, "\\");
        FileNameString entryPath = FileNameString::Join(withSeparator, entry.name);
        withSeparator.Release();
        // A subdirectory whose own listing is cached stays, so that the cached listing does not
        // lose its entry in the parent.
        int cached = fileSystem->IsListingCached(entryPath);
        entryPath.Release();
        if (cached) return 0;
    }
    return 1;
}

int DirListingCache::RemoveVanishedAt(int32_t index) {
    DirEntry* entry = EntryAt(entries, index);
    if (!entry || !MayRemoveEntry(*entry)) return 0;
    ListingEvent removed = {kEventRemoved, entry, nullptr, this};
    Broadcast(&removed, nullptr);
    // Listeners may have changed the entries during the call, so the index is trusted only if it
    // still leads to the same entry; otherwise the entry is searched for.
    if (entries.GetAt(index) == entry) {
        entries.RemoveAt(index);
    } else {
        entries.Remove(entry);
    }
    delete entry;
    return 1;
}

int32_t DirListingCache::AddFresh(DirEntry* fresh) {
    ListingEvent added = {kEventAdded, nullptr, fresh, this};
    Broadcast(&added, nullptr);
    return entries.Insert(fresh);
}

// The cursor after an entry was inserted at index while the first old entry
// not yet visited stood at cursor.
static int32_t CursorAfterInsert(int32_t index, int32_t cursor) {
    // With the cursor at 5, an insertion at 3 or at 5 moves the waiting old entry to 6. An
    // insertion behind the cursor continues after the new entry.
    return index <= cursor ? cursor + 1 : index + 1;
}

// Takes over the vector and its entries: each one is either inserted or deleted here. Null,
// meaning no reading, changes nothing.
int DirListingCache::Merge(SortedVector* fresh) {
    if (!fresh) return 0;
    EnsureListingOrder(fresh);
    int changed = 0;
    int32_t cursor = 0;
    // Both lists are walked side by side in name order. With old a, c, d and new b, c, the step
    // for b removes a and inserts b, the step for c compares the two records, and the closing loop
    // removes d.
    for (int32_t i = 0; i < fresh->Count(); ++i) {
        DirEntry* entry = EntryAt(*fresh, i);
        if (!entry) continue;
        entry->owner = this;
        DirEntry* old;
        while ((old = EntryAt(entries, cursor)) && FileNameString::Compare(old->name, entry->name) < 0) {
            // After a removal the next old entry slides to the cursor, so the cursor moves only
            // when the entry was kept.
            if (RemoveVanishedAt(cursor)) {
                changed = 1;
            } else {
                ++cursor;
            }
        }
        if (!old || FileNameString::Compare(old->name, entry->name) > 0) {
            cursor = CursorAfterInsert(AddFresh(entry), cursor);
            changed = 1;
            continue;
        }
        // A running operation relies on this very record, so the new reading is discarded even
        // where it differs.
        if (old->inUseCount != 0 || old->IsPlaceholder()) {
            delete entry;
            ++cursor;
            continue;
        }
        // A file that became a directory is another object under the same name, so it is reported
        // as removed and added. If the old one may not go, it stays and the reading is dropped.
        if (old->isDirectory != entry->isDirectory) {
            if (RemoveVanishedAt(cursor)) {
                cursor = CursorAfterInsert(AddFresh(entry), cursor);
                changed = 1;
            } else {
                delete entry;
                ++cursor;
            }
            continue;
        }
        // Keeping the old record when nothing changed spares the listeners a redraw and leaves
        // pointers to it valid.
        if (old->SameAs(*entry) || (old->IsDirectory() && IsDirectoryInOperation(*old))) {
            delete entry;
            ++cursor;
            continue;
        }
        entry->stateFlags = old->stateFlags;
        // An unchanged write time lets icons and subdirectory state carry over. Otherwise they
        // keep the constructor's 0, 0 and unknown and are worked out anew.
        if (DateTime::Compare(old->lastWriteTime, entry->lastWriteTime) == 0) {
            entry->smallIconId = old->smallIconId;
            entry->largeIconId = old->largeIconId;
            entry->subdirState = old->subdirState;
        }
        ListingEvent replaced = {kEventChanged, old, entry, this};
        // Both records exist during this call, so listeners can exchange the old pointer for the
        // new one before the old is freed.
        Broadcast(&replaced, nullptr);
        RemoveListedEntry(&entries, old);
        cursor = CursorAfterInsert(entries.Insert(entry), cursor);
    }
    while (cursor < entries.Count()) {
        if (RemoveVanishedAt(cursor)) {
            changed = 1;
        } else {
            ++cursor;
        }
    }
    // Only the array is left to free: the entries have moved into the listing or been deleted.
    fresh->FreeArray();
    delete fresh;
    return changed;
}

int DirListingCache::DropIfVanished() {
    if (refCount > 0) return 0;
    // Backwards, so that a removal does not shift the entries still to be visited.
    for (int32_t i = entries.LastIndex(); i >= 0; --i) RemoveVanishedAt(i);
    // An entry that had to stay keeps the directory, and the root with its empty path is not
    // reported as gone. A 1 tells the caller that the listing may go; it is not deleted here.
    if (entries.Count() != 0 || path.IsEmpty()) return 0;
    ListingEvent gone = {kEventDirectoryGone, nullptr, nullptr, this};
    Broadcast(&gone, nullptr);
    return 1;
}

int DirListingCache::IsDirectoryInOperation(const DirEntry& entry) {
    // A set that holds the very entry (in a path group too, or while it is
    // being built) would be left with a freed one.
    if (IsEntryHeldBySet(registry, this, &entry)) return 1;
    if (refCount <= 0 || !registry) return 0;
    FileNameString withSeparator = FileNameString::Join(path, "\\");
    FileNameString directoryPath = FileNameString::Join(withSeparator, entry.name);
    withSeparator.Release();
    int found = 0;
    // Without task switches no other task can add or remove sets while they are walked.
    EnterNoSwitch();
    for (int32_t i = registry->fileSets.LastIndex(); i >= 0 && !found; --i) {
        const FileSet* set = static_cast<const FileSet*>(registry->fileSets.GetAt(i));
        // One set must hold a group for this directory and one for the subdirectory, as an
        // operation working through a tree does.
        found = set->FindGroup(path) && set->FindGroup(directoryPath);
    }
    LeaveNoSwitch();
    directoryPath.Release();
    return found;
}

// The path lies strictly below the listing's path (at a component boundary).
static bool LiesBelow(const FileNameString& inner, const FileNameString& outer) {
    int32_t length = outer.GetLength();
    // The separator test is what respects the boundary: below "a\b" lies "a\b\c" but not "a\bc".
    // The path itself is too short to pass.
    if (inner.GetLength() <= length || inner.text[length] != '\\') return false;
    FileNameString head = GetFileNameSubstring(inner, 0, length);
    bool below = FileNameString::Equals(head, outer);
    head.Release();
    return below;
}

// Text 648, the placeholder listing's full path and the running operation.
static RcString* DescribePlaceholderBelow(const FileSetGroup& group, int32_t kind) {
    FileNameString inner = group.listing->GetPathFor(group.fileSystem);
    RcString full = group.fileSystem ? ConcatStr(group.fileSystem->RootPath(), inner) : ConcatStrCStr(inner, "");
    inner.Release();
    RcString text;
    text.InitCopy(GetText(648));
    AppendShortenedPath(text, full, kConflictPathWidth);
    full.Release();
    AppendStr(text, DescribeOperationKind(kind));
    // The message is a separate string on the heap that CollectEntries hands on to its caller.
    RcString* message = NewStringCopy(text);
    text.Release();
    return message;
}

// A placeholder file that a temporary file or local copy working in this
// directory is about to create.
static bool IsTemporaryFilePlaceholder(OperationRegistry* registry, const DirListingCache* listing,
                                       const DirEntry* entry) {
    for (int32_t i = registry->fileSets.LastIndex(); i >= 0; --i) {
        const FileSet* set = static_cast<const FileSet*>(registry->fileSets.GetAt(i));
        const FileSetGroup* first = set->GroupAt(0);
        if (set->operationKind == kOpTemporaryFile && first && first->listing == listing &&
            set->HoldsEntry(listing, entry)) {
            return true;
        }
    }
    return false;
}

// Null means success. Otherwise the text says why the directory cannot be used now, and the target
// may already hold some entries; these stay the listing's property.
RcString* DirListingCache::CollectEntries(SortedVector* target) {
    RcString* message = nullptr;
    lock.LockRecursive();
    if (registry) {
        EnterNoSwitch();
        for (int32_t i = registry->fileSets.LastIndex(); i >= 0 && !message; --i) {
            const FileSet* set = static_cast<const FileSet*>(registry->fileSets.GetAt(i));
            for (int32_t g = 0; g < set->GroupCount() && !message; ++g) {
                const FileSetGroup* group = set->GroupAt(g);
                // A missing listing below this path belongs to a directory that an operation is
                // still creating, so the tree is not complete yet.
                if (group->listing && group->listing->missing && LiesBelow(group->listing->path, path)) {
                    message = DescribePlaceholderBelow(*group, set->operationKind);
                }
            }
        }
        LeaveNoSwitch();
    }
    for (int32_t i = 0; i < entries.Count() && !message; ++i) {
        DirEntry* entry = EntryAt(entries, i);
        if (!entry->IsPlaceholder()) {
            target->Insert(entry);
        } else if (entry->IsDirectory() || !registry || !IsTemporaryFilePlaceholder(registry, this, entry)) {
            message = DescribeConflict(this, entry, 1, fileSystem, nullptr);
        }
        // Asked after each entry, so a huge directory stops with text 669 instead of using up the
        // memory.
        if (!message && IsMemoryLow()) message = NewStringCopy(GetText(669));
    }
    lock.Unlock();
    return message;
}

int CompareCachesByPath(const void* a, const void* b, uint32_t) {
    return ComparePaths(static_cast<const DirListingCache*>(a)->path,
                        static_cast<const DirListingCache*>(b)->path);
}

int CompareCachePathKey(const void* element, const void* key) {
    // Must order paths exactly as CompareCachesByPath does, or a search by path in a vector sorted
    // with that comparator would miss listings.
    return ComparePaths(static_cast<const DirListingCache*>(element)->path,
                        *static_cast<const FileNameString*>(key));
}

// Deleting a listing also deletes its entries, so no pointer to one of them may be kept beyond
// this call.
void ClearListingCacheVector(SortedVector* vector) { ClearVectorWith(vector, DeleteListingElement); }

void RemoveListingCacheAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DeleteListingElement);
}
