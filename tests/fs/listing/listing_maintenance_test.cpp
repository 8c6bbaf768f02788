/*
 * Checks how a file system keeps its cached directory listings in step with storage. The tests
 * build small in-memory drives, take listings from them and let watchers record the events a
 * window would get, then perform an operation and compare the cache, the recorded events and the
 * task error. A reference taken on a listing has to be given back, and a watcher must be detached
 * once its listing is deleted. The later tests cover closing windows and waiting for readers when
 * a subtree is released, and the tasks that drop listings and references in the background.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

namespace {

typedef ListingWatcher Watcher;

// Holds one reference to a drive named C:. Tests that need other settings release it and store a
// new one in fs, and TearDown releases whichever is there. The listing hooks are global, so they
// are reset on both sides of each test, which keeps a lambda installed by one test from being
// called in the next.
class ListingMaintenanceTest : public TaskSystemTest {
protected:
    MemoryFileSystem* fs = nullptr;

    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetListingHooks();
        fs = MemoryFileSystem::Create("C:");
    }
    void TearDown() override {
        if (fs) fs->Release(0);
        ResetListingHooks();
        TaskSystemTest::TearDown();
    }

    FileNameString P(const char* path) { return MemPath(fs, path); }

    // Takes a reference, to be given back with Release below. The result is null when the
    // directory cannot be read. With refresh 0 a cached listing answers as it stands; with 1 it is
    // first merged with storage.
    DirListingCache* Listing(const char* path, int refresh = 0) { return GetListingLocked(fs, path, refresh); }
    DirListingCache* Placeholder(const char* path) { return GetPlaceholderLocked(fs, path); }
    void Release(DirListingCache* listing) { ReleaseListingLocked(fs, listing); }
    // Looks into the cache without taking a reference, so the result must not be passed to Release
    // and is good only while the listing stays cached. Null means not cached.
    DirListingCache* Cached(const char* path) {
        FileNameString p = P(path);
        DirListingCache* listing = fs->FindCachedListing(p);
        p.Release();
        return listing;
    }
    DirEntry* Entry(DirListingCache* listing, const char* name) {
        FileNameString n = P(name);
        DirEntry* entry = listing->FindEntry(n);
        n.Release();
        return entry;
    }
    int CreateDirectory(const char* path, uint32_t attributes = 0) {
        // The lock is taken here because CreateDirectoryAndNotify is called with the file system
        // locked, whereas RenameEntryAndNotify below is called unlocked and has to leave it
        // unlocked.
        FileNameString p = P(path);
        fs->Lock();
        int result = fs->CreateDirectoryAndNotify(p, attributes);
        fs->Unlock();
        p.Release();
        return result;
    }
    int Rename(const char* directory, const char* oldName, const char* newName, FileSet* set = nullptr) {
        FileNameString d = P(directory);
        FileNameString o = P(oldName);
        FileNameString n = P(newName);
        int result = fs->RenameEntryAndNotify(d, o, n, 0, set);
        d.Release();
        o.Release();
        n.Release();
        return result;
    }
    int Invalidations() const { return fs->CallCount(MemOp::InvalidateVolumeInfo); }
    // ReleaseSubtree of a path; the numbers of the closed windows go to *numbers.
    RcString* ReleaseSubtree(const char* path, std::vector<int32_t>* numbers, int reservation) {
        SortedVector closed;
        // The vector carries window numbers cast to pointers. It must not own them, or its cleanup
        // would treat each number as an object to delete.
        closed.Init(kVectorNotOwning);
        FileNameString p = P(path);
        RcString* message = fs->ReleaseSubtree(p, &closed, reservation);
        p.Release();
        for (int32_t i = 0; i < closed.Count(); ++i) {
            numbers->push_back(static_cast<int32_t>(reinterpret_cast<INT_PTR>(closed.GetAt(i))));
        }
        closed.FreeArray();
        return message;
    }
};

TEST_F(ListingMaintenanceTest, PlaceholderBecomesRealWhenCreatedAndParentHearsOfIt) {
    fs->AddDirectory("\\Work");
    DirListingCache* parent = Listing("\\Work");
    ASSERT_NE(parent, nullptr);
    Watcher window;
    window.Watch(parent);

    // The placeholder stands for a directory that does not exist yet: it is cached and referenced,
    // but empty and marked missing, and storage is not touched.
    DirListingCache* placeholder = Placeholder("\\Work\\New");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(placeholder->IsMissing(), 1);
    EXPECT_EQ(placeholder->entries.Count(), 0);
    EXPECT_FALSE(fs->Exists("\\Work\\New"));

    // Asked again before the directory exists: the placeholder is not handed out twice.
    EXPECT_EQ(Placeholder("\\Work\\New"), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);

    EXPECT_EQ(CreateDirectory("\\Work\\New", kEntryAttrHidden), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_TRUE(fs->IsDirectory("\\Work\\New"));
    EXPECT_EQ(placeholder->IsMissing(), 0);
    // The same object turns real, so whoever holds the placeholder keeps a valid pointer after the
    // directory is created.
    EXPECT_EQ(Cached("\\Work\\New"), placeholder);
    EXPECT_EQ(window.Changes(), std::vector<int>({kEventAdded}));
    EXPECT_EQ(window.NewNameOf(kEventAdded), "New");
    DirEntry* entry = Entry(parent, "New");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsDirectory());
    EXPECT_EQ(entry->owner, parent);
    EXPECT_NE(entry->attributes & kEntryAttrHidden, 0);

    // Now real, it is handed out like any listing.
    DirListingCache* again = Placeholder("\\Work\\New");
    EXPECT_EQ(again, placeholder);
    // One reference from the first request and one from this one; the refused request in between
    // added none.
    EXPECT_EQ(placeholder->refCount, 2);
    Release(again);
    Release(placeholder);
    window.Leave();
    Release(parent);
}

TEST_F(ListingMaintenanceTest, PlaceholderForAFileIsRefusedAndReleasedPlaceholderLeavesAtOnce) {
    fs->AddFile("\\data.txt", "x");
    EXPECT_EQ(Placeholder("\\data.txt"), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);

    fs->SetListingPolicy(1);  // keeps real listings, never placeholders
    DirListingCache* placeholder = Placeholder("\\Missing");
    ASSERT_NE(placeholder, nullptr);
    Release(placeholder);
    EXPECT_EQ(Cached("\\Missing"), nullptr);
    // Policy 1 would keep an unused real listing, so an empty cache shows that the missing state
    // decides here.
    EXPECT_EQ(fs->GetListings()->Count(), 0);
}

TEST_F(ListingMaintenanceTest, CreatingAnExistingDirectoryOrFailingChangesNoListing) {
    fs->AddDirectory("\\Old");
    DirListingCache* root = Listing("");
    ASSERT_NE(root, nullptr);
    Watcher window;
    window.Watch(root);

    // The directory is already there: the call succeeds, but nothing changed, so the watcher must
    // get no event.
    EXPECT_EQ(CreateDirectory("\\Old"), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);

    // Armed before the placeholder is taken, which shows that taking one creates nothing in
    // storage: the failure is still pending for the creation below.
    fs->FailNext(MemOp::CreateDirectory);
    DirListingCache* placeholder = Placeholder("\\New");
    EXPECT_EQ(CreateDirectory("\\New"), 0);
    EXPECT_EQ(TakeTaskError(1), kErrCreateDirectoryFailed);
    EXPECT_EQ(placeholder->IsMissing(), 1);
    EXPECT_TRUE(window.Changes().empty());
    Release(placeholder);
    window.Leave();
    Release(root);
}

struct CaseRenameCase {
    int32_t caseMode;
    int entryLookups;  // 0: the name-exists test was skipped
};

// When case is ignored, the new name a already exists as the old name A. Mode 1 must therefore
// skip the lookup, while mode 2 makes exactly one, and in both the stored name and the cached
// entry end up as a.
TEST_F(ListingMaintenanceTest, CaseOnlyRenameSkipsTheNameExistsTest) {
    const CaseRenameCase cases[] = {{1, 0}, {2, 1}};
    for (const CaseRenameCase& c : cases) {
        SCOPED_TRACE(c.caseMode);
        fs->Release(0);
        fs = MemoryFileSystem::Create("C:", c.caseMode);
        fs->AddFile("\\A", "1");
        DirListingCache* root = Listing("");
        ASSERT_NE(root, nullptr);
        // Reading the listing may already have asked storage for entries, so the counters start
        // here and GetEntry counts the rename alone.
        fs->ResetCounters();
        EXPECT_EQ(Rename("", "A", "a"), 1);
        EXPECT_EQ(TakeTaskError(1), kErrNone);
        EXPECT_EQ(fs->CallCount(MemOp::GetEntry), c.entryLookups);
        EXPECT_EQ(fs->StoredName("\\a"), "a");
        ASSERT_EQ(root->entries.Count(), 1);
        EXPECT_STREQ(static_cast<DirEntry*>(root->entries.GetAt(0))->name.CStr(), "a");
        Release(root);
    }
}

TEST_F(ListingMaintenanceTest, RenameOntoAnExistingNameChangesNothing) {
    struct Case {
        const char* name;
        int where;  // 0 in the cached listing, 1 only in storage, 2 placeholder in the listing
    } cases[] = {{"listing", 0}, {"storage only", 1}, {"placeholder", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs->Release(0);
        fs = MemoryFileSystem::Create("C:");
        fs->AddFile("\\A", "1");
        if (c.where == 0) fs->AddFile("\\B", "2");
        DirListingCache* root = Listing("");
        ASSERT_NE(root, nullptr);
        // Added after the listing was read, so the cache knows only A and the clash can be found
        // by asking storage alone.
        if (c.where == 1) fs->AddFile("\\B", "2");
        if (c.where == 2) {
            FileNameString name = P("B");
            // Inserted by hand, with size -1 and the listing as owner: the name is taken in the
            // cache although storage has no B.
            DirEntry* placeholder = new DirEntry(name);
            name.Release();
            placeholder->size = -1;
            placeholder->owner = root;
            root->entries.Insert(placeholder);
        }
        Watcher window;
        window.Watch(root);
        int32_t count = root->entries.Count();
        fs->ResetCounters();
        EXPECT_EQ(Rename("", "A", "B"), 0);
        EXPECT_EQ(TakeTaskError(1), kErrNameExists);
        // The clash is found before storage is asked to rename, and the early return has to give
        // up both the file system's lock and the registry's.
        EXPECT_EQ(fs->CallCount(MemOp::RenameEntry), 0);
        EXPECT_TRUE(fs->Exists("\\A"));
        EXPECT_EQ(root->entries.Count(), count);
        EXPECT_NE(Entry(root, "A"), nullptr);
        EXPECT_TRUE(window.codes.empty());
        EXPECT_EQ(fs->IsLocked(), 0);
        EXPECT_EQ(fs->GetOperationRegistry()->lock.count, 0);
        window.Leave();
        Release(root);
    }
}

TEST_F(ListingMaintenanceTest, FailedRenameLeavesListingsUntouched) {
    fs->AddFile("\\A", "1");
    DirListingCache* root = Listing("");
    Watcher window;
    window.Watch(root);
    // Here the refusal comes from storage itself, after the name checks passed. The cached entry A
    // and the watcher must look as if the rename was never asked for.
    fs->FailNext(MemOp::RenameEntry);
    EXPECT_EQ(Rename("", "A", "C"), 0);
    EXPECT_EQ(TakeTaskError(1), kErrMoveFailed);
    EXPECT_NE(Entry(root, "A"), nullptr);
    EXPECT_TRUE(window.codes.empty());
    window.Leave();
    Release(root);
}

TEST_F(ListingMaintenanceTest, RenamedDirectoryTakesItsCachedListingsAlongWithTheirWindows) {
    fs->AddDirectory("\\P\\Old\\Sub");
    fs->AddDirectory("\\P\\Older");  // shares the prefix, is not below Old
    DirListingCache* parent = Listing("\\P");
    DirListingCache* own = Listing("\\P\\Old");
    DirListingCache* sub = Listing("\\P\\Old\\Sub");
    DirListingCache* sibling = Listing("\\P\\Older");
    ASSERT_TRUE(parent && own && sub && sibling);
    Watcher parentWindow;
    Watcher subWindow;
    parentWindow.Watch(parent);
    subWindow.Watch(sub);
    int invalidations = Invalidations();

    // Storage changes one name in \P, yet two more cached listings carry it in their paths. Those
    // of \P\Old and \P\Old\Sub are rewritten in place, so the pointers, listeners and references
    // taken above stay good.
    EXPECT_EQ(Rename("\\P", "Old", "New"), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);

    EXPECT_STREQ(sub->GetPath().CStr(), "\\P\\New\\Sub");
    EXPECT_STREQ(own->GetPath().CStr(), "\\P\\New");
    EXPECT_STREQ(sibling->GetPath().CStr(), "\\P\\Older");
    EXPECT_EQ(Cached("\\P\\New\\Sub"), sub);
    EXPECT_EQ(Cached("\\P\\New"), own);
    EXPECT_EQ(Cached("\\P\\Old\\Sub"), nullptr);
    EXPECT_EQ(Cached("\\P\\Older"), sibling);
    EXPECT_EQ(sub->listeners.Count(), 1);
    EXPECT_EQ(sub->refCount, 1);  // nobody's reference was given back
    EXPECT_EQ(subWindow.Changes(), std::vector<int>({kEventRenamed}));
    EXPECT_EQ(subWindow.Count(kEventUpdateBegun), 1);
    EXPECT_EQ(subWindow.Count(kEventUpdateEnded), 1);
    // The event names the directory that was renamed and not the watched one, so a window deeper
    // down has to replace the leading part of its own path.
    EXPECT_EQ(subWindow.OldNameOf(kEventRenamed), "\\P\\Old");
    EXPECT_EQ(subWindow.NewNameOf(kEventRenamed), "\\P\\New");
    EXPECT_EQ(parentWindow.Changes(), std::vector<int>({kEventChanged, kEventRenamed}));
    EXPECT_EQ(Entry(parent, "Old"), nullptr);
    DirEntry* renamed = Entry(parent, "New");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->inUseCount, 0);
    // The volume information is invalidated once for the whole rename, not once per listing moved.
    EXPECT_EQ(Invalidations(), invalidations + 1);
    EXPECT_TRUE(fs->IsDirectory("\\P\\New\\Sub"));
    EXPECT_EQ(sub->lock.count, 0);
    EXPECT_EQ(parent->lock.count, 0);

    subWindow.Leave();
    parentWindow.Leave();
    for (DirListingCache* listing : {sibling, sub, own, parent}) Release(listing);
}

TEST_F(ListingMaintenanceTest, RenameEndsTheRunningSetsHoldsBelowTheRenamedDirectory) {
    fs->Release(0);
    fs = MemoryFileSystem::Create("Q:", 1, true);
    fs->AddDirectory("\\P\\Old\\Sub");
    fs->AddFile("\\P\\Old\\Sub\\f.txt", "f");
    RcString path;
    path.InitCStr("Q:\\P\\Old");
    FileSet* set = new FileSet;
    ASSERT_EQ(set->InitFromSelection(path, kSetModeDelete, kOpRename, nullptr, nullptr, 0, kSetFlagPathOnly), 1);
    path.Release();
    // One group each for \P, which holds the selected entry Old, for \P\Old and for \P\Old\Sub.
    ASSERT_EQ(set->GroupCount(), 3);
    DirListingCache* sub = Cached("\\P\\Old\\Sub");
    ASSERT_NE(sub, nullptr);
    DirEntry* file = Entry(sub, "f.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->inUseCount, kEntryHeldExclusively);
    // Remembered because the set itself is among the users: the rename must give back exactly its
    // one reference.
    int32_t subUsers = sub->refCount;
    ASSERT_NE(set->FirstEntry(), nullptr);
    EXPECT_STREQ(set->Current()->name.CStr(), "Old");

    EXPECT_EQ(Rename("\\P", "Old", "New", set), 1);

    // Only the group of the renamed entry's directory stays, without the entry.
    ASSERT_EQ(set->GroupCount(), 1);
    EXPECT_EQ(set->GroupAt(0)->entries->Count(), 0);
    EXPECT_EQ(Cached("\\P\\New\\Sub"), sub);
    EXPECT_EQ(file->inUseCount, kEntryFree);
    EXPECT_EQ(sub->refCount, subUsers - 1);
    EXPECT_EQ(Entry(Cached("\\P"), "New")->inUseCount, kEntryFree);
    // By now the set holds just an empty group. Deleting it must still take it off the registry
    // and give back the reference to \P, whose listing stays cached with no users.
    delete set;
    EXPECT_EQ(fs->GetOperationRegistry()->fileSets.Count(), 0);
    EXPECT_EQ(Cached("\\P")->refCount, 0);
}

// The set's cursor stands on another file than the one renamed: only the
// renamed entry (which the rename replaces) leaves the set.
TEST_F(ListingMaintenanceTest, RenameTakesOnlyTheRenamedEntryOutOfTheSet) {
    fs->Release(0);
    fs = MemoryFileSystem::Create("Q:", 1, true);
    fs->AddFile("\\P\\a.txt", "a");
    fs->AddFile("\\P\\b.txt", "b");
    RcString path;
    path.InitCStr("Q:\\P");
    FileSet* set = new FileSet;
    ASSERT_EQ(set->InitFromSelection(path, kSetModeDelete, kOpRename, nullptr, nullptr, 0,
                                     kSetFlagPathOnly | kSetFlagContents),
              1);
    path.Release();
    DirListingCache* p = Cached("\\P");
    DirEntry* a = Entry(p, "a.txt");
    ASSERT_EQ(set->FirstFile(), a);

    EXPECT_EQ(Rename("\\P", "b.txt", "c.txt", set), 1);

    EXPECT_EQ(set->FirstFile(), a) << "the file at the cursor stays in the set";
    EXPECT_EQ(a->inUseCount, kEntryHeldExclusively);
    EXPECT_EQ(set->NextFile(), nullptr) << "the renamed entry left the set";
    ASSERT_NE(Entry(p, "c.txt"), nullptr);
    EXPECT_EQ(Entry(p, "c.txt")->inUseCount, kEntryFree);
    delete set;
    EXPECT_EQ(a->inUseCount, kEntryFree) << "the hold ends with the set";
}

// A window that closes while a rename tells the windows (here: because
// another window's handler closed it) hears nothing after it left.
TEST_F(ListingMaintenanceTest, AWindowThatLeavesDuringARenameHearsNothingMore) {
    fs->AddFile("\\R\\old.txt", "x");
    DirListingCache* r = Listing("\\R");
    Watcher first;
    Watcher second;
    static bool closed;
    closed = false;
    for (Watcher* window : {&first, &second}) {
        Watcher* other = window == &first ? &second : &first;
        window->Watch(r);
        // The order in which the two are told is left open. Whichever hears the begin event first
        // closes the other, so the sums below must be 1 whichever it was; a 2 would mean that the
        // closed one was still told.
        window->onEvent = [other](ListingEvent* event) {
            if (event->code != kEventUpdateBegun || closed) return;
            closed = true;
            other->Leave();
        };
    }
    EXPECT_EQ(Rename("\\R", "old.txt", "new.txt"), 1);
    EXPECT_EQ(first.Count(kEventUpdateBegun) + second.Count(kEventUpdateBegun), 1);
    EXPECT_EQ(first.Count(kEventRenamed) + second.Count(kEventRenamed), 1);
    EXPECT_EQ(first.Count(kEventUpdateEnded) + second.Count(kEventUpdateEnded), 1);
    first.Leave();
    second.Leave();
    Release(r);
}

struct PolicyCase {
    int32_t policy;
    bool kept;
};

TEST_F(ListingMaintenanceTest, ReleasingTheLastUserDropsTheListingUnderDroppingPolicies) {
    // Policies 1 and 3 keep a listing without users, 0 and 2 drop it with its last reference.
    const PolicyCase cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.policy);
        fs->Release(0);
        fs = MemoryFileSystem::Create("C:");
        fs->SetListingPolicy(c.policy);
        fs->AddDirectory("\\D");
        DirListingCache* listing = Listing("\\D");
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(Invalidations(), 1);  // the first listing of the drive

        // A second user keeps it under every policy.
        DirListingCache* second = Listing("\\D");
        EXPECT_EQ(second, listing);
        Release(second);
        EXPECT_EQ(Cached("\\D"), listing);

        Release(listing);
        EXPECT_EQ(Cached("\\D") != nullptr, c.kept);
        // The drive's last listing gone: its volume information is fetched again.
        EXPECT_EQ(Invalidations(), c.kept ? 1 : 2);
    }
}

// A listing goes when the policy drops unused ones and it has neither a reference nor a listener.
// The first two rows meet both conditions, the next two fail on the policy, the last two on a user
// or a listener.
TEST_F(ListingMaintenanceTest, DropListingRemovesOnlyUnusedListingsUnderDroppingPolicies) {
    struct Case {
        int32_t policy;
        int users;      // references left
        bool listener;
        bool dropped;
    } cases[] = {
        {0, 0, false, true}, {2, 0, false, true}, {1, 0, false, false}, {3, 0, false, false},
        {0, 1, false, false}, {0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << c.policy << " users " << c.users << " listener "
                                        << c.listener);
        fs->Release(0);
        fs = MemoryFileSystem::Create("C:");
        fs->AddDirectory("\\D");
        fs->SetListingPolicy(1);  // keep it while it is set up
        DirListingCache* listing = Listing("\\D");
        // The reference goes back while policy 1 is still in force, so the listing stays cached
        // without users and the pointer remains good for Watch.
        if (c.users == 0) Release(listing);
        Watcher window;
        if (c.listener) window.Watch(listing);
        fs->SetListingPolicy(c.policy);
        FileNameString path = P("\\D");
        fs->Lock();
        fs->DropListing(path);
        fs->Unlock();
        path.Release();
        EXPECT_EQ(Cached("\\D") == nullptr, c.dropped);
        if (!c.dropped) {
            window.Leave();
            if (c.users) Release(listing);
        }
    }
}

TEST_F(ListingMaintenanceTest, GetListingRefreshMergesWhatChangedInStorage) {
    fs->AddFile("\\D\\a.txt", "1");
    DirListingCache* listing = Listing("\\D");
    Watcher window;
    window.Watch(listing);
    fs->AddFile("\\D\\b.txt", "22");
    DirListingCache* same = Listing("\\D", 0);
    EXPECT_EQ(same->entries.Count(), 1);  // without refresh the cache answers
    Release(same);
    // The refresh finds b.txt, which was put into storage without telling the cache, and merges it
    // into the same object: the count goes from 1 to 2 and the watcher hears of one added entry.
    same = Listing("\\D", 1);
    EXPECT_EQ(same, listing);
    EXPECT_EQ(listing->entries.Count(), 2);
    EXPECT_EQ(window.Changes(), std::vector<int>({kEventAdded}));
    Release(same);

    // A directory that cannot be read gives no listing.
    fs->Remove("\\D");
    // The refresh fails, but the reference and the watcher from above still hold the old listing,
    // so it can be left and released at the end.
    EXPECT_EQ(Listing("\\D", 1), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
    EXPECT_EQ(Listing("\\Nowhere"), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
    window.Leave();
    Release(listing);
}

TEST_F(ListingMaintenanceTest, DeletingAnArchiveResolvesItsDirectorysStateFromStorage) {
    fs->AddFile("\\D\\pack.zip", "PK");
    fs->AddFile("\\D\\note.txt", "n");
    DirListingCache* root = Listing("");
    DirEntry* directory = Entry(root, "D");
    ASSERT_NE(directory, nullptr);
    // D holds just two files. The archive is what makes it count as having subdirectories.
    ASSERT_EQ(directory->subdirState, kSubdirsPresent);
    Watcher window;
    window.Watch(root);

    FileNameString note = P("\\D\\note.txt");
    EXPECT_EQ(fs->DeleteFileUpdateTree(note, 0), 1);
    note.Release();
    EXPECT_EQ(window.Count(kEventSubdirStateChanged), 0);  // a plain file leaves the state alone

    int asked = fs->CallCount(MemOp::HasSubdirsUncached);
    FileNameString pack = P("\\D\\pack.zip");
    EXPECT_EQ(fs->DeleteFileUpdateTree(pack, 0), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    pack.Release();
    // One question to storage settles it once the archive is gone. The answer turns the state to
    // kSubdirsNone, and the event carries D.
    EXPECT_EQ(fs->CallCount(MemOp::HasSubdirsUncached), asked + 1);
    EXPECT_EQ(directory->subdirState, kSubdirsNone);
    ASSERT_EQ(window.Count(kEventSubdirStateChanged), 1);
    EXPECT_EQ(window.OldNameOf(kEventSubdirStateChanged), "D");  // it was known before

    // A failed delete keeps its own error and changes nothing.
    fs->AddFile("\\D\\other.zip", "PK");
    fs->FailNext(MemOp::DeleteFile);
    FileNameString other = P("\\D\\other.zip");
    EXPECT_EQ(fs->DeleteFileUpdateTree(other, 0), 0);
    EXPECT_EQ(TakeTaskError(1), kErrDeleteFileFailed);
    other.Release();
    EXPECT_EQ(window.Count(kEventSubdirStateChanged), 1);
    window.Leave();
    Release(root);
}

TEST_F(ListingMaintenanceTest, SubdirStatesFollowRenamesAndMoves) {
    fs->AddFile("\\D\\a.txt", "1");
    fs->AddDirectory("\\E");
    DirListingCache* root = Listing("");
    DirEntry* d = Entry(root, "D");
    DirEntry* e = Entry(root, "E");
    ASSERT_TRUE(d && e);
    EXPECT_EQ(d->subdirState, kSubdirsNone);

    FileNameString dir = P("\\D");
    FileNameString plain = P("a.txt");
    FileNameString archive = P("a.zip");
    // The file itself is the same, but its new name makes it an archive, so D gains something that
    // counts as a subdirectory; the rename back takes it away again.
    EXPECT_EQ(fs->RenameEntryUpdateTree(dir, plain, archive), 1);
    EXPECT_EQ(d->subdirState, kSubdirsPresent);
    EXPECT_EQ(fs->RenameEntryUpdateTree(dir, archive, plain), 1);
    EXPECT_EQ(d->subdirState, kSubdirsNone);
    dir.Release();
    plain.Release();
    archive.Release();

    // A plain file moved into E gives E no subdirectory.
    FileNameString from = P("\\D\\a.txt");
    FileNameString to = P("\\E\\a.txt");
    EXPECT_EQ(fs->MoveEntryUpdateTree(from, to), 1);
    EXPECT_EQ(e->subdirState, kSubdirsNone);
    from.Release();
    to.Release();
    // Put straight into storage. The move must then leave both ends right: E gets the state for
    // Sub, and D, which has lost a.txt and now Sub, is left with none.
    fs->AddDirectory("\\D\\Sub");
    from = P("\\D\\Sub");
    to = P("\\E\\Sub");
    EXPECT_EQ(fs->MoveEntryUpdateTree(from, to), 1);
    EXPECT_EQ(e->subdirState, kSubdirsPresent);
    EXPECT_EQ(d->subdirState, kSubdirsNone);
    from.Release();
    to.Release();
    Release(root);
}

TEST_F(ListingMaintenanceTest, HasSubdirsAsksStorageOnlyWhenTheCacheCannotTell) {
    fs->AddDirectory("\\A\\B");
    fs->AddDirectory("\\C");
    FileNameString a = P("\\A");
    FileNameString c = P("\\C");
    fs->SetWantsSubdirState(0);
    EXPECT_EQ(fs->HasSubdirs(a), 0);
    fs->SetWantsSubdirState(1);

    DirListingCache* listingA = Listing("\\A");
    int asked = fs->CallCount(MemOp::HasSubdirsUncached);
    EXPECT_EQ(fs->HasSubdirs(a), 1);  // a real directory entry in the cached listing
    EXPECT_EQ(fs->CallCount(MemOp::HasSubdirsUncached), asked);
    EXPECT_EQ(fs->HasSubdirs(c), 0);  // not cached: storage decides
    EXPECT_EQ(fs->CallCount(MemOp::HasSubdirsUncached), asked + 1);

    // A cached placeholder below a directory does not count; a real listing does.
    DirListingCache* listingC = Listing("\\C");
    DirListingCache* placeholder = Placeholder("\\C\\Gone");
    EXPECT_EQ(fs->HasSubdirs(c), 0);
    fs->AddDirectory("\\C\\Real");
    DirListingCache* below = Listing("\\C\\Real");
    asked = fs->CallCount(MemOp::HasSubdirsUncached);
    EXPECT_EQ(fs->HasSubdirs(c), 1);
    EXPECT_EQ(fs->CallCount(MemOp::HasSubdirsUncached), asked);
    for (DirListingCache* listing : {below, placeholder, listingC, listingA}) Release(listing);
    a.Release();
    c.Release();
}

TEST_F(ListingMaintenanceTest, ContainerRootStateGoesToTheContainerFileInItsParent) {
    fs->AddFile("\\pack.zip", "PK");
    DirListingCache* root = Listing("");
    DirEntry* pack = Entry(root, "pack.zip");
    ASSERT_NE(pack, nullptr);
    pack->subdirState = kSubdirsNone;
    MemoryFileSystem* archive = MemoryFileSystem::Create("C:\\pack.zip:");
    archive->SetParentForTest(fs, "\\pack.zip");
    archive->AddDirectory("\\inner");
    FileNameString empty = MemPath(archive, "");
    // The empty path is the archive's own root, which has no entry inside the archive. Its state
    // therefore goes to pack.zip in the parent drive, and the unknown state is first resolved from
    // the archive, where \inner makes it kSubdirsPresent.
    archive->SetSubdirState(empty, kSubdirsUnknown);
    EXPECT_EQ(pack->subdirState, kSubdirsPresent);
    EXPECT_EQ(fs->IsLocked(), 0);
    empty.Release();
    archive->Release(0);
    Release(root);
}

TEST_F(ListingMaintenanceTest, RemovedDirectoryListingGoesAfterTellingItsWindows) {
    fs->AddDirectory("\\D\\Gone");
    DirListingCache* parent = Listing("\\D");
    DirListingCache* own = Listing("\\D\\Gone");
    Watcher parentWindow;
    Watcher ownWindow;
    parentWindow.Watch(parent);
    ownWindow.Watch(own);
    FileNameString path = P("\\D\\Gone");
    fs->Lock();
    // The watched listing is deleted inside this call, together with the test's reference, so own
    // must not be released afterwards.
    EXPECT_EQ(fs->RemoveDirectoryAndNotify(path, nullptr), 1);
    fs->Unlock();
    path.Release();
    EXPECT_EQ(ownWindow.Changes(), std::vector<int>({kEventDirectoryGone}));
    ownWindow.on = nullptr;  // the listing is gone with its listener list
    EXPECT_EQ(Cached("\\D\\Gone"), nullptr);
    EXPECT_EQ(parentWindow.Changes(), std::vector<int>({kEventRemoved}));
    EXPECT_EQ(parentWindow.OldNameOf(kEventRemoved), "Gone");
    EXPECT_EQ(parent->entries.Count(), 0);
    EXPECT_FALSE(fs->Exists("\\D\\Gone"));
    parentWindow.Leave();
    Release(parent);
}

TEST_F(ListingMaintenanceTest, ReleaseSubtreeClosesBothWindowsAndReturnsTheirNumbers) {
    static std::vector<std::string> savedKeys;
    static std::vector<Watcher*> windows;
    savedKeys.clear();
    fs->AddDirectory("\\A\\B");
    DirListingCache* a = Listing("\\A");
    DirListingCache* b = Listing("\\A\\B");
    Watcher first(11);
    Watcher second(12);
    first.Watch(a);
    second.Watch(b);
    windows = {&first, &second};
    Release(b);
    Release(a);
    // Finds the watcher by its number, records the key it would save under, and closes it by
    // leaving the listing. The lambda captures nothing and reaches the watchers through the static
    // lists above.
    g_ListingHooks.saveAndCloseWindow = [](int32_t serial, const RcString& key) {
        for (Watcher* window : windows) {
            if (window->serial != serial) continue;
            savedKeys.push_back(key.CStr());
            window->Leave();
            return 1;
        }
        return -1;
    };

    std::vector<int32_t> numbers;
    EXPECT_EQ(ReleaseSubtree("", &numbers, kFloppyNotReserved), nullptr);
    ASSERT_EQ(numbers.size(), 2u);
    int32_t n0 = numbers[0];
    int32_t n1 = numbers[1];
    // Numbers are handed out one after the other, and each saved key is text 765 followed by its
    // number.
    EXPECT_EQ(n1, n0 + 1);
    std::string key = GetText(765).CStr();
    // The topmost window (the newer one by default) is saved first.
    EXPECT_EQ(savedKeys, std::vector<std::string>({key + std::to_string(n0), key + std::to_string(n1)}));
    EXPECT_EQ(first.Count(kEventReleaseRequest), 1);
    EXPECT_EQ(second.Count(kEventReleaseRequest), 1);
    EXPECT_EQ(first.on, nullptr);
    EXPECT_EQ(second.on, nullptr);
    EXPECT_EQ(fs->GetListings()->Count(), 0);
}

// Directory windows keep a reference to the listing they show until they
// close: the release must ask them to close instead of waiting for that
// reference, and still wait for a reader's.
TEST_F(ListingMaintenanceTest, ReleaseSubtreeClosesWindowsThatHoldTheirListing) {
    static std::vector<Watcher*> windows;
    static MemoryFileSystem* drive;
    drive = fs;
    fs->AddDirectory("\\A");
    DirListingCache* shown = Listing("\\A");  // the window's reference
    Watcher window(21);
    window.Watch(shown);
    windows = {&window};
    g_ListingHooks.saveAndCloseWindow = [](int32_t serial, const RcString&) {
        for (Watcher* w : windows) {
            if (w->serial != serial || !w->on) continue;
            // Read before Leave, which sets on to null. The window's own reference must go back
            // here too, or the release would still find the listing in use.
            DirListingCache* listing = w->on;
            w->Leave();
            ReleaseListingLocked(drive, listing);
            return 1;
        }
        return -1;
    };

    std::vector<int32_t> numbers;
    EXPECT_EQ(ReleaseSubtree("", &numbers, kFloppyNotReserved), nullptr);
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(window.Count(kEventReleaseRequest), 1);
    EXPECT_EQ(window.on, nullptr);
    EXPECT_EQ(Cached("\\A"), nullptr);
}

TEST_F(ListingMaintenanceTest, AWindowThatNeverClosesDoesNotHoldTheReleaseForEver) {
    static std::vector<std::pair<int32_t, std::string>> saved;
    saved.clear();
    // The window saves itself but stays open and keeps answering.
    g_ListingHooks.saveAndCloseWindow = [](int32_t serial, const RcString& key) {
        saved.emplace_back(serial, key.CStr());
        return 1;
    };
    fs->AddDirectory("\\Z");
    DirListingCache* z = Listing("\\Z");
    Release(z);
    std::string prefix = GetText(765).CStr();
    // Twelve rounds, each with a new window number, so that a number left over from an earlier
    // window cannot pass for this one. The release must end and return null even though the window
    // goes on answering.
    for (int32_t serial = 50; serial < 62; ++serial) {
        SCOPED_TRACE(serial);
        Watcher stuck(serial);
        stuck.Watch(z);
        std::vector<int32_t> numbers;
        EXPECT_EQ(ReleaseSubtree("\\Z", &numbers, kFloppyNotReserved), nullptr);
        ASSERT_EQ(numbers.size(), 1u);  // saved once, not once per pass
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back(), std::make_pair(serial, prefix + std::to_string(numbers[0])));
        EXPECT_EQ(Cached("\\Z"), z);  // a listing with a window is never deleted under it
        stuck.Leave();
    }
    EXPECT_EQ(saved.size(), 12u);
}

// Windows may close while the release asks (their tasks run whenever the
// asking one switches): those that left are not asked any more.
TEST_F(ListingMaintenanceTest, WindowsThatCloseWhileTheReleaseAsksAreNotAsked) {
    static std::vector<Watcher*> windows;
    fs->AddDirectory("\\Z");
    DirListingCache* z = Listing("\\Z");
    Release(z);
    Watcher w1(31);
    Watcher w2(32);
    Watcher w3(33);
    windows = {&w1, &w2, &w3};
    for (Watcher* window : windows) {
        window->Watch(z);
        // Whichever window is asked first closes the other two, so the three counters add up to 1
        // in whatever order the release goes.
        window->onEvent = [window](ListingEvent* event) {
            if (event->code != kEventReleaseRequest) return;
            for (Watcher* other : windows) {
                if (other != window) other->Leave();
            }
        };
    }
    g_ListingHooks.saveAndCloseWindow = [](int32_t serial, const RcString&) {
        for (Watcher* window : windows) {
            if (window->serial != serial) continue;
            window->Leave();
            return 0;
        }
        return -1;
    };
    std::vector<int32_t> numbers;
    EXPECT_EQ(ReleaseSubtree("\\Z", &numbers, kFloppyNotReserved), nullptr);
    EXPECT_EQ(w1.Count(kEventReleaseRequest) + w2.Count(kEventReleaseRequest) + w3.Count(kEventReleaseRequest), 1);
    EXPECT_EQ(Cached("\\Z"), nullptr);
    for (Watcher* window : windows) window->Leave();
}

TEST_F(ListingMaintenanceTest, ReleaseSubtreeOfAReservedDriveReturnsTheBusyTextAndKeepsListings) {
    fs->Release(0);
    fs = MemoryFileSystem::Create("A:");
    fs->AddDirectory("\\X");
    DirListingCache* listing = Listing("\\X");
    Release(listing);
    // The drive is already reserved for a copy when the release asks to reserve it for formatting.
    // The refusal must come before anything is given up: the listing stays and the copy's
    // reservation is not overwritten.
    SetFloppyReservation(0, kFloppyReservedCopy);
    std::vector<int32_t> numbers;
    RcString* message = ReleaseSubtree("", &numbers, kFloppyReservedFormat);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->CStr(), GetText(761).CStr());
    DeleteString(message);
    EXPECT_EQ(Cached("\\X"), listing);
    EXPECT_EQ(GetFloppyReservation(0), kFloppyReservedCopy);

    // Free again, the release takes the listings and stores the reservation.
    SetFloppyReservation(0, kFloppyNotReserved);
    EXPECT_EQ(ReleaseSubtree("", &numbers, kFloppyReservedFormat), nullptr);
    EXPECT_EQ(Cached("\\X"), nullptr);
    EXPECT_EQ(GetFloppyReservation(0), kFloppyReservedFormat);
    EXPECT_TRUE(numbers.empty());
    // The reservation is kept outside the drive object and would carry over into later tests.
    SetFloppyReservation(0, kFloppyNotReserved);
}

TEST_F(ListingMaintenanceTest, ReleaseSubtreeWaitsForReadersAndAsksContainersInside) {
    static std::vector<std::string> asked;
    asked.clear();
    // The hook gets a list of its own to dispose of: it frees the strings and then the list.
    g_ListingHooks.releasePaths = [](SortedVector* paths) {
        for (int32_t i = 0; i < paths->Count(); ++i) asked.push_back(static_cast<RcString*>(paths->GetAt(i))->CStr());
        ClearStringVector(paths);
        delete paths;
    };
    // in.zip lies inside \A and has to be asked. AB.zip begins with the same characters but lies
    // beside \A, so it must not be.
    MemoryFileSystem* inside = MemoryFileSystem::Create("C:\\A\\in.zip:", 1, true);
    MemoryFileSystem* beside = MemoryFileSystem::Create("C:\\AB.zip:", 1, true);
    fs->AddDirectory("\\A");
    DirListingCache* listing = Listing("\\A");

    // A reader holds the listing for a while; the release waits for it.
    static DirListingCache* held;
    static MemoryFileSystem* heldFs;
    static int releasedAt;
    static int turns;
    // The task function captures nothing and gets a null argument, so what it needs is passed in
    // statics.
    held = listing;
    heldFs = fs;
    releasedAt = -1;
    turns = 0;
    // Plays the reader. It yields five times and then gives back the reference taken above, so the
    // release can finish only after releasedAt has become 5. This works because the waiting
    // release lets other tasks run; otherwise the reference would never go.
    CreateTask(
        [](void*) {
            for (int i = 0; i < 5; ++i) {
                ++turns;
                YieldTask();
            }
            releasedAt = turns;
            heldFs->Lock();
            heldFs->ReleaseListing(held);
            heldFs->Unlock();
        },
        nullptr, kTaskOrdinary);

    std::vector<int32_t> numbers;
    EXPECT_EQ(ReleaseSubtree("\\A", &numbers, kFloppyNotReserved), nullptr);
    EXPECT_EQ(releasedAt, 5);
    EXPECT_EQ(Cached("\\A"), nullptr);
    EXPECT_EQ(asked, std::vector<std::string>({"C:\\A\\in.zip"}));
    inside->Release(0);
    beside->Release(0);
}

TEST_F(ListingMaintenanceTest, ReloadEntryCarriesMarksOrKeepsTheOldEntry) {
    fs->AddFile("\\f.txt", "abc");
    fs->AddDirectory("\\d");
    DirListingCache* root = Listing("");
    FileNameString name = P("f.txt");
    // A stale entry made by hand: size 1 instead of 3, with marks that storage does not know. The
    // new entry must take its size from storage, and the flags, in-use count and owner from the
    // old one.
    DirEntry* old = new DirEntry(name);
    name.Release();
    old->size = 1;
    old->stateFlags = 3;
    old->inUseCount = -1;
    old->owner = root;
    old->subdirState = kSubdirsNone;
    FileNameString path = P("\\f.txt");
    DirEntry* fresh = fs->ReloadEntry(path, old);
    path.Release();
    EXPECT_EQ(fresh->size, 3);
    EXPECT_EQ(fresh->stateFlags, 3);
    EXPECT_EQ(fresh->inUseCount, -1);
    EXPECT_EQ(fresh->owner, root);
    // The test frees just the pointer it gets back, here the new entry and below the old one.
    delete fresh;

    // A file entry for a path that is now a directory stays, marked as re-read in vain.
    name = P("d");
    old = new DirEntry(name);
    name.Release();
    old->packedSize = 10;
    path = P("\\d");
    DirEntry* kept = fs->ReloadEntry(path, old);
    path.Release();
    EXPECT_EQ(kept, old);
    EXPECT_EQ(kept->packedSize, -1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    delete kept;
    Release(root);
}

TEST_F(ListingMaintenanceTest, DropListingsTaskDropsAndGivesReferencesBack) {
    fs->SetListingPolicy(0);
    fs->AddDirectory("\\A");
    fs->AddDirectory("\\B");
    fs->SetListingPolicy(1);
    // Released under policy 1, the two listings stay cached without users. Policy 0 then lets the
    // task drop them.
    Release(Listing("\\A"));
    Release(Listing("\\B"));
    fs->SetListingPolicy(0);
    CountedList* requests = NewCountedList();
    for (const char* path : {"\\A", "\\B"}) {
        // Each request comes with its own reference to the file system, which makes 3 with the
        // fixture's. The task gives one back per request, and the test waits for the count to
        // reach 1 again.
        fs->AddRef();
        FileNameString p = P(path);
        AddListingDropRequest(requests, fs, p);
        p.Release();
    }
    EXPECT_EQ(fs->GetReferenceCount(), 3);
    CreateTask(DropListingsTask, requests, kTaskOrdinary);
    EXPECT_TRUE(RunUntil([this] { return fs->GetReferenceCount() == 1; }));
    EXPECT_EQ(fs->GetListings()->Count(), 0);
    EXPECT_EQ(fs->IsLocked(), 0);
}

TEST_F(ListingMaintenanceTest, ReleaseDeferredTaskUnlinksAndReleasesItsReference) {
    // The head starts as a ring of one element linked to itself, and the record is then linked in
    // on both sides. After the record is unlinked the head must point to itself again.
    DeferredReleaseRecord head;
    head.next = head.previous = &head;
    head.fileSystem = nullptr;
    head.dueTime = 0;
    DeferredReleaseRecord* record = new DeferredReleaseRecord;
    record->fileSystem = fs;
    record->dueTime = 7;
    record->next = record->previous = &head;
    head.next = head.previous = record;
    fs->AddRef();
    // Called directly instead of being started as a task. The record stands for the reference
    // added above, which has to be gone afterwards.
    ReleaseDeferredTask(record);
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.previous, &head);
    EXPECT_EQ(fs->GetReferenceCount(), 1);
    EXPECT_EQ(fs->IsLocked(), 0);
}

TEST_F(ListingMaintenanceTest, FingerprintComesFromTheStoredEntry) {
    fs->AddFile("\\f.bin", "12345");
    DateTime stamp;
    stamp.SetDosDateTime(MakeDosTime(10, 20, 30), MakeDosDate(2001, 2, 3));
    DateTime none = {0, 0};
    fs->SetTimes("\\f.bin", none, stamp, none);
    // Cut to 32 bits this size would be 5, which is also the real length of the content, so the
    // upper half has to reach the fingerprint.
    fs->SetReportedSize("\\f.bin", (uint64_t{1} << 32) | 5);  // larger than 4 GiB
    FILETIME lastWrite;
    stamp.ToFileTime(&lastWrite);
    FileNameString path = P("\\f.bin");
    EXPECT_EQ(fs->GetFingerprint(path), FileSystem::ComputeFingerprint((uint64_t{1} << 32) | 5, lastWrite, 0));
    path.Release();
    fs->AddDirectory("\\dir");
    path = P("\\dir");
    // Directories and missing paths have no fingerprint and give 0.
    EXPECT_EQ(fs->GetFingerprint(path), 0);
    path.Release();
    path = P("\\missing");
    EXPECT_EQ(fs->GetFingerprint(path), 0);
    TakeTaskError(1);
    path.Release();
}

}  // namespace
