#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "fs/listing/dir_entry.h"
// The shared listing of one directory of one file system. It is read once,
// cached in the file system's listings vector, reference counted by its
// users and watched by listeners. Whoever changes it does so between
// BeginUpdate and EndUpdate and describes each change as a ListingEvent,
// which reaches every listener; file windows redraw from these events.
//
// Readers and writers hold the listing's lock while they touch its entries.
// Message results are new strings (the caller frees them with DeleteString).

class FileSystem;
struct OperationRegistry;
struct ListingEvent;

// What happened. Old and new entry as the comments say; the rest carry none.
enum ListingEventCode : int32_t {
    kEventRemoved = 0,             // old = the entry, deleted after the broadcast
    kEventAdded = 1,               // new = the entry, now in the listing
    kEventChanged = 2,             // old replaced by new (old deleted)
    kEventRedraw = 3,              // broadcast only
    kEventUpdateBegun = 4,         // BeginUpdate
    kEventUpdateEnded = 5,         // EndUpdate
    kEventMayUpdate = 6,           // a listener answers non-zero to refuse for now
    kEventDirectoryGone = 7,       // the listing's directory was removed or vanished
    kEventMarksChanged = 8,        // new = the entry
    kEventInUseChanged = 9,        // new = the entry
    kEventMarksRunEnded = 10,      // after a run of mark changes
    kEventReleaseRequest = 11,     // subtree release: the listener answers its window's serial id
    kEventRenamed = 12,            // old/new: temporary entries named by the full old/new path
    kEventSubdirStateChanged = 13, // new = the entry; old = the entry, or null when it was unknown
};

struct ListingEvent {
    int32_t code;
    DirEntry* oldEntry;
    DirEntry* newEntry;
    DirListingCache* listing;  // null for the events of a rename across listings
};

// Called with the context word and the event; the answer counts only for
// kEventMayUpdate and kEventReleaseRequest.
typedef int (*ListingCallback)(uintptr_t context, ListingEvent* event);

// Owned by the registrant, who keeps it registered while it shows the
// listing. A listener may remove itself or others during a broadcast.
struct ListingListener {
    ListingCallback callback;
    uintptr_t context;
};

// Listener records by context word, the larger first.
int CompareListenersByContext(const void* a, const void* b, uint32_t mode);

constexpr int32_t kPathWidthUnmeasured = -1;

struct DirListingCache {
    TaskLock lock;
    int32_t caseMode;        // of the path
    int32_t shortNamesOnly;  // copied from the file system
    FileNameString path;     // inside the file system that stores it; empty for the root
    // In pixels in the display font; kPathWidthUnmeasured until first asked
    // for, since the first measurement loads the fonts, which a walk that
    // shows nothing should not wait for.
    mutable int32_t pathWidth;
    SortedVector entries;    // owned DirEntry pointers, CompareEntriesDirsFirst mode 0
    OperationRegistry* registry;
    int32_t refCount;        // users; 1 after construction
    int32_t missing;         // 1 for a placeholder of a directory that does not exist (yet)
    SortedVector listeners;  // ListingListener pointers, CompareListenersByContext
    FileSystem* fileSystem;  // the registry's owner

    // Adopts entryVector (made with new; its entries get this listing as
    // owner) and is real, or is an empty placeholder without one. The
    // registry may be null (no file system).
    DirListingCache(SortedVector* entryVector, const FileNameString& directoryPath,
                    OperationRegistry* operationRegistry, int32_t shortNames);
    // Deletes the entries; the listener records belong to their registrants.
    ~DirListingCache();
    DirListingCache(const DirListingCache&) = delete;
    DirListingCache& operator=(const DirListingCache&) = delete;

    int IsMissing() const { return missing; }
    const FileNameString& GetPath() const { return path; }
    int32_t GetPathWidth() const;

    void AddRef() { ++refCount; }
    // Count - 1, then unlock (users lock a listing while they read it).
    void ReleaseAndUnlock();

    int IsSoleUser() const { return refCount < 2; }
    int IsUnreferenced() const { return refCount == 0; }
    int IsUnused() const { return refCount == 0 && listeners.Count() == 0; }
    int IsLastUser() const { return refCount == 1 && listeners.Count() == 0; }
    // No users, no listeners and no entry with marks.
    int IsDroppable() const;

    // A new non-owning vector of the real entries (placeholders left out);
    // the caller holds the lock.
    [[nodiscard]] SortedVector* GetEntries() const;
    // The entry of the name; FindEntry skips placeholders.
    DirEntry* FindEntry(const FileNameString& name) const;
    DirEntry* FindAnyEntry(const FileNameString& name) const;

    // The path as fileSystem sees it (without a SUBST drive's target prefix).
    [[nodiscard]] FileNameString GetPathFor(FileSystem* viewer) const;
    // Replaces path characters start .. end - 1 by newPart and measures the
    // path again (listings below a renamed directory).
    void RenamePath(const FileNameString& newPart, int32_t start, int32_t end);
    // 1 when the file system keeps subdirectory states and a real directory
    // entry is listed.
    int HasRealSubdirectory() const;

    void AddListener(ListingListener* listener);
    void RemoveListener(ListingListener* listener);
    // 1 while this very record is registered (compared by address only, so
    // a record that left and was freed is never read).
    int HasListener(const ListingListener* listener) const;
    // Inserts every listener record into another vector.
    void CopyListenersTo(SortedVector* target) const;

    // Takes the lock after every listener but the sender agreed (event 6;
    // a refusal makes the updater yield and ask again), then sends event 4.
    // The task error is kept.
    void BeginUpdate(ListingListener* sender);
    // 0 when the lock is held or a listener refuses event 6; takes no lock
    // and sends no event 4. Follow it with BeginUpdate in the same no-switch
    // region.
    int TryBeginUpdate();
    // Sends event 5 (sender skipped) and unlocks.
    void EndUpdate(ListingListener* sender);
    // Calls the listeners from the last to the first, the sender skipped,
    // each with the task error cleared; the caller's task error is kept.
    // Listeners removed during the broadcast are not called any more.
    void Broadcast(ListingEvent* event, ListingListener* sender);
    // Broadcasts the event and carries out its change; inside an update.
    void ApplyEvent(ListingEvent* event, ListingListener* sender);

    // With a set mode that changes the directory (bit 0 or 1) BeginUpdate
    // and EndUpdate, otherwise a plain lock and unlock.
    void LockForMode(int32_t mode, ListingListener* sender);
    void UnlockForMode(int32_t mode, ListingListener* sender);

    // Merges a fresh reading (a vector made with new, taken and freed) into
    // the entries with events. 1 when entries were added or removed.
    int Merge(SortedVector* fresh);
    // Without users: removes every entry that may go; 1 (after event 7)
    // when the listing is then empty and not the root.
    int DropIfVanished();
    // Null when every real entry was added to target (a new file set's
    // vector), else a new message why the directory cannot be used now.
    [[nodiscard]] RcString* CollectEntries(SortedVector* target);

    // In-use marking, defined in fs/listing/in_use_marking.cpp. The caller holds the
    // listing through LockForMode.
    // Checks and marks entries for a new set: null when all were reserved,
    // else a new message. releasable: null or an RcString vector collecting
    // holds that may be released. sender is skipped by the event-9
    // broadcasts. Placeholders in requested may be replaced in place by the
    // listing's equal entry.
    [[nodiscard]] RcString* ReserveEntries(SortedVector* requested, int32_t mode,
                                           FileSystem* viewer, SortedVector* releasable,
                                           ListingListener* sender = nullptr);
    // Ends one hold: a placeholder is removed and deleted; -1 becomes 0 with
    // event 9; a shared count drops by one.
    void ReleaseEntry(DirEntry* entry);
    void ReleaseEntries(SortedVector* held);
    void ClearMissing();

    // Whether the listing may remove a vanished entry (not in use, not a
    // placeholder, not a directory that a set holds or whose own listing is
    // cached).
    int MayRemoveEntry(const DirEntry& entry);

private:
    // Calls the listeners (code kEventMayUpdate when asking) from the last
    // to the first, skipping sender; with stopOnRefusal the first non-zero
    // answer ends the round and is returned.
    int CallListeners(ListingEvent* event, ListingListener* sender, bool stopOnRefusal);
    // Merge step: removes the entry at index with event 0 unless it must
    // stay; 1 when it was removed.
    int RemoveVanishedAt(int32_t index);
    // Merge step: announces and inserts a fresh entry; returns its index.
    int32_t AddFresh(DirEntry* fresh);
    // A directory of this listing on which a running operation works, or
    // that a set holds.
    int IsDirectoryInOperation(const DirEntry& entry);
};

// Listings by path (ComparePaths); the key form takes a FileNameString path.
int CompareCachesByPath(const void* a, const void* b, uint32_t mode);
int CompareCachePathKey(const void* element, const void* key);

// Typed clean-up of listing vectors (listings made with new).
void ClearListingCacheVector(SortedVector* vector);
void RemoveListingCacheAt(SortedVector* vector, int32_t index);
