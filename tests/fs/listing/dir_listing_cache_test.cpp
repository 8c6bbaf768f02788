/*
 * Tests a cached directory listing: how it adopts a directory reading, merges a later one, reports
 * changes to listeners, locks itself for an update, and decides when it can be dropped or have its
 * entries collected. A typical test builds listings from hand-made entries, registers recorders as
 * listeners, runs one operation and compares the shared text log with the expected events in
 * order. A listener is tied to its recorder through a global list, where the listener's context is
 * the index. Entries of size -1 are placeholders for items that do not exist yet, and many cases
 * turn on how they differ from real entries. Listings, recorders and the file system belong to the
 * fixture, which frees them in that order.
 */
#include "fs/listing/dir_listing_cache.h"

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/tasks.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

namespace {

// The caller owns the returned string and has to call Release on it; the tests do so as soon as
// the call that needed it has returned.
FileNameString Name(const char* text, int32_t mode = 1) {
    FileNameString name;
    name.InitCStr(text, mode);
    return name;
}

// The fixed write time of 1000 means that two entries made with the same arguments look unchanged
// to Merge, so a test has to alter something on purpose to provoke an event. A size of -1 makes a
// placeholder.
DirEntry* NewEntry(const char* text, int64_t size = 0, bool directory = false) {
    FileNameString name = Name(text);
    DirEntry* entry = new DirEntry(name);
    name.Release();
    entry->size = size;
    entry->isDirectory = directory ? 1 : 0;
    entry->attributes = directory ? kEntryAttrDirectory : kEntryAttrArchive;
    entry->lastWriteTime.SetValue(1000);
    return entry;
}

// Resets what belongs to a place in a listing (marks, use count, owner), so that the clone looks
// like an entry a reader has just produced.
DirEntry* Copy(const DirEntry* entry) {
    DirEntry* copy = DirEntry::CloneFrom(*entry);
    copy->stateFlags = 0;
    copy->inUseCount = 0;
    copy->owner = nullptr;
    return copy;
}

// A reading as a directory reader returns it.
SortedVector* Reading(std::vector<DirEntry*> entries) {
    // Insert puts each entry in its sorted place, whatever the order of the argument. Tests that
    // need an unsorted reading call Append instead.
    SortedVector* vector = NewDirEntryVector();
    for (DirEntry* entry : entries) vector->Insert(entry);
    return vector;
}

// A file system that says which listings are cached and maps paths below a
// target prefix (as a SUBST drive does).
class ListingFileSystem : public MemoryFileSystem {
public:
    ListingFileSystem() : MemoryFileSystem("T:", 1) {}
    // The lookup compares the exact path text, so a test has to insert the path in the same case
    // and form in which the listing builds it, such as "\\v\\cached".
    int IsListingCached(const FileNameString& path) override { return cached.count(path.CStr()) ? 1 : 0; }
    FileNameString MapToStoragePath(const FileNameString& path) override {
        return FileNameString::Join(prefix, path);
    }
    std::set<std::string> cached;
    // Has to be released by hand before it is replaced and once more in TearDown, before the file
    // system itself goes.
    FileNameString prefix = Name("");
};

// Listeners that write what they receive into one log: "tag:code:old:new".
struct Recorder {
    ListingListener listener;
    std::string tag;
    std::vector<std::string>* log;
    int refusals = 0;  // answers to event 6 that refuse
    // Optional hook that runs inside the callback, used to change listeners, refusals or the task
    // error in the middle of a broadcast.
    std::function<void(ListingEvent*)> action;
};

// A recorder's position here is its listener's context, so slots must not move during a test. A
// recorder freed early leaves a null slot, which TearDown can delete harmlessly.
std::vector<Recorder*> g_Recorders;

// The callback behind every recorder. The return value matters for event 6, where 1 refuses the
// update; for the other codes it is 0.
int Record(uintptr_t context, ListingEvent* event) {
    Recorder* recorder = g_Recorders[context];
    std::string line = recorder->tag + ":" + std::to_string(event->code) + ":" +
                       (event->oldEntry ? event->oldEntry->name.CStr() : "-") + ":" +
                       (event->newEntry ? event->newEntry->name.CStr() : "-");
    recorder->log->push_back(line);
    // Runs after the line is logged and before refusals is read, so an action that sets refusals
    // to 0 turns this very answer into a consent. The recorder is still used afterwards, so an
    // action must not delete the recorder it runs for.
    if (recorder->action) recorder->action(event);
    if (event->code == kEventMayUpdate && recorder->refusals > 0) {
        --recorder->refusals;
        return 1;
    }
    return 0;
}

class ListingTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        fileSystem_ = new ListingFileSystem;
    }
    void TearDown() override {
        // Listings go first because they hold pointers to the recorders' listeners and to the file
        // system; both must still exist while a listing is destroyed.
        for (DirListingCache* listing : listings_) delete listing;
        for (Recorder* recorder : g_Recorders) delete recorder;
        g_Recorders.clear();
        fileSystem_->prefix.Release();
        fileSystem_->Release(0);
        TaskSystemTest::TearDown();
    }

    // The listing takes over the entries and starts with a refCount of 1, so tests about unused
    // listings have to lower it themselves. The fixture deletes the listing, not the test.
    DirListingCache* Listing(const char* path, std::vector<DirEntry*> entries) {
        FileNameString name = Name(path);
        listings_.push_back(
            new DirListingCache(Reading(entries), name, fileSystem_->GetOperationRegistry(), 0));
        name.Release();
        return listings_.back();
    }
    // Listeners get contexts 0, 1, 2 ... in the order they are made.
    Recorder* Listen(DirListingCache* listing, const char* tag) {
        Recorder* recorder = new Recorder;
        recorder->listener.callback = Record;
        // Taken before push_back, so the size equals the index the recorder is about to get.
        recorder->listener.context = g_Recorders.size();
        recorder->tag = tag;
        recorder->log = &log_;
        g_Recorders.push_back(recorder);
        // With a null listing the recorder gets a context but hears nothing until a test adds its
        // listener itself.
        if (listing) listing->AddListener(&recorder->listener);
        return recorder;
    }
    static std::vector<std::string> Names(const DirListingCache* listing) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < listing->entries.Count(); ++i) {
            names.push_back(static_cast<DirEntry*>(listing->entries.GetAt(i))->name.CStr());
        }
        return names;
    }
    static DirEntry* At(const DirListingCache* listing, int32_t index) {
        return static_cast<DirEntry*>(listing->entries.GetAt(index));
    }

    ListingFileSystem* fileSystem_ = nullptr;
    std::vector<DirListingCache*> listings_;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;
using NameList = std::vector<std::string>;

// A listing built from a reading owns its entries and points them back to itself. One built from a
// null reading is a placeholder: it counts as missing, has no entries, and accepts a null file
// system.
TEST_F(ListingTest, ConstructionAdoptsReadingOrMakesPlaceholder) {
    DirListingCache* real = Listing("\\Dir", {NewEntry("b"), NewEntry("a")});
    EXPECT_EQ(0, real->IsMissing());
    EXPECT_EQ(1, real->refCount);
    EXPECT_EQ(fileSystem_, real->fileSystem);
    EXPECT_EQ(1, real->caseMode);
    EXPECT_GT(real->GetPathWidth(), 0);
    EXPECT_EQ((NameList{"a", "b"}), Names(real));
    EXPECT_EQ(real, At(real, 0)->owner);
    EXPECT_EQ(real, At(real, 1)->owner);

    FileNameString path = Name("\\New");
    listings_.push_back(new DirListingCache(nullptr, path, nullptr, 1));
    path.Release();
    DirListingCache* placeholder = listings_.back();
    EXPECT_EQ(1, placeholder->IsMissing());
    EXPECT_EQ(0, placeholder->entries.Count());
    EXPECT_EQ(nullptr, placeholder->fileSystem);
    EXPECT_EQ(1, placeholder->shortNamesOnly);
}

TEST_F(ListingTest, ReadingOutOfOrderIsSortedWhenAdopted) {
    SortedVector* reading = NewDirEntryVector();
    // Append keeps the order c, a, B, so the sorted result can come only from the constructor. B
    // lands between a and c, which shows that case is ignored: by character code, B (66) would
    // precede a (97).
    reading->Append(NewEntry("c"));
    reading->Append(NewEntry("a"));
    reading->Append(NewEntry("B"));
    FileNameString path = Name("\\x");
    listings_.push_back(new DirListingCache(reading, path, nullptr, 0));
    path.Release();
    EXPECT_EQ((NameList{"a", "B", "c"}), Names(listings_.back()));
}

TEST_F(ListingTest, UseTests) {
    DirListingCache* listing = Listing("\\u", {NewEntry("a")});
    Recorder* watcher = Listen(nullptr, "w");
    // One row sets the state (users, a listener, marks on the entry) and gives the expected answer
    // of the five tests that follow from it.
    struct Case {
        int32_t refs;
        bool listener;
        uint8_t marks;
        int sole, unreferenced, unused, lastUser, droppable;
    };
    // The rows separate the conditions. Sole user holds up to one reference, unreferenced needs
    // exactly 0, unused also needs no listener, and last user means one reference and no listener.
    // Droppable needs zero or fewer references, no listener and no marked entry, so -1 is
    // droppable though not unused.
    const Case cases[] = {
        {0, false, 0, 1, 1, 1, 0, 1},
        {0, false, 1, 1, 1, 1, 0, 0},
        {0, true, 0, 1, 1, 0, 0, 0},
        {1, false, 0, 1, 0, 0, 1, 0},
        {1, true, 0, 1, 0, 0, 0, 0},
        {2, false, 0, 0, 0, 0, 0, 0},
        {-1, false, 0, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        listing->refCount = c.refs;
        At(listing, 0)->stateFlags = c.marks;
        if (c.listener) listing->AddListener(&watcher->listener);
        EXPECT_EQ(c.sole, listing->IsSoleUser()) << c.refs;
        EXPECT_EQ(c.unreferenced, listing->IsUnreferenced()) << c.refs;
        EXPECT_EQ(c.unused, listing->IsUnused()) << c.refs;
        EXPECT_EQ(c.lastUser, listing->IsLastUser()) << c.refs;
        EXPECT_EQ(c.droppable, listing->IsDroppable()) << c.refs << " marks " << int(c.marks);
        // Runs for rows without a listener too, so removing one that was not added has to be
        // harmless. It leaves the next row with no listeners.
        listing->RemoveListener(&watcher->listener);
    }
}

TEST_F(ListingTest, PlaceholdersAreFoundOnlyByFindAnyEntryAndNotCollected) {
    DirListingCache* listing = Listing("\\p", {NewEntry("real"), NewEntry("new", -1), NewEntry("twin")});
    // A placeholder and a real entry of one name can stand side by side.
    listing->entries.Insert(NewEntry("twin", -1));
    FileNameString real = Name("REAL");
    FileNameString fresh = Name("new");
    FileNameString twin = Name("twin");
    // The order is new, real, twin, twin, so index 1 is the real entry, and "REAL" finds it
    // regardless of case.
    EXPECT_EQ(At(listing, 1), listing->FindEntry(real));
    EXPECT_EQ(nullptr, listing->FindEntry(fresh));
    ASSERT_NE(nullptr, listing->FindAnyEntry(fresh));
    EXPECT_EQ(-1, listing->FindAnyEntry(fresh)->size);
    // Both twins match by name. FindEntry has to pass over the placeholder and return the one of
    // size 0, wherever it stands among its equals.
    ASSERT_NE(nullptr, listing->FindEntry(twin));
    EXPECT_EQ(0, listing->FindEntry(twin)->size);
    real.Release();
    fresh.Release();
    twin.Release();

    // Collects real and the real twin, leaving out the two placeholders. The vector does not own
    // its elements, so the caller frees the array and the vector while the entries stay with the
    // listing.
    SortedVector* visible = listing->GetEntries();
    ASSERT_EQ(2, visible->Count());
    EXPECT_FALSE(visible->OwnsElements());
    EXPECT_STREQ("real", static_cast<DirEntry*>(visible->GetAt(0))->name.CStr());
    visible->FreeArray();
    delete visible;
}

TEST_F(ListingTest, PathForAFileSystemThatStoresBelowATarget) {
    DirListingCache* listing = Listing("\\TARGET\\Dir", {});
    FileNameString plain = listing->GetPathFor(nullptr);
    EXPECT_STREQ("\\TARGET\\Dir", plain.CStr());
    plain.Release();
    // The old string is released before it is overwritten, as the assignment would otherwise lose
    // it.
    fileSystem_->prefix.Release();
    fileSystem_->prefix = Name("\\TARGET");
    // The listing stores the path below the target. Asked on behalf of the mapping file system, it
    // cuts off the prefix "\\TARGET", so "\\TARGET\\Dir" becomes "\\Dir"; with a null file system
    // the stored path comes back whole.
    FileNameString seen = listing->GetPathFor(fileSystem_);
    EXPECT_STREQ("\\Dir", seen.CStr());
    EXPECT_EQ(1, seen.caseMode);
    seen.Release();
}

TEST_F(ListingTest, RenamePathReplacesPartAndMeasuresAgain) {
    DirListingCache* listing = Listing("\\A\\OLD\\SUB", {});
    int32_t width = listing->GetPathWidth();
    FileNameString part = Name("Much Longer Name");
    // The positions are a half-open range: in \A\OLD\SUB, index 3 is the O and index 6 the
    // separator after the D, so exactly OLD is replaced and the separators stay.
    listing->RenamePath(part, 3, 6);
    part.Release();
    EXPECT_STREQ("\\A\\Much Longer Name\\SUB", listing->path.CStr());
    EXPECT_GT(listing->GetPathWidth(), width);
    // Out-of-range positions are clamped instead of reading past the path.
    FileNameString tail = Name("\\END");
    // Both positions lie beyond the 23 characters of the path and are pulled back to its end. The
    // range is then empty and the call appends.
    listing->RenamePath(tail, 100, 200);
    tail.Release();
    EXPECT_STREQ("\\A\\Much Longer Name\\SUB\\END", listing->path.CStr());
}

TEST_F(ListingTest, RealSubdirectoryNeedsSubdirStatesAndARealDirectory) {
    // Neither entry counts: one is a file, the other a directory that is still a placeholder.
    DirListingCache* listing = Listing("\\s", {NewEntry("file"), NewEntry("soon", -1, true)});
    EXPECT_EQ(0, listing->HasRealSubdirectory());
    listing->entries.Insert(NewEntry("dir", 0, true));
    EXPECT_EQ(1, listing->HasRealSubdirectory());
    // The directory is still in the listing, but a file system that wants no subdirectory states
    // makes the answer 0.
    fileSystem_->SetWantsSubdirState(0);
    EXPECT_EQ(0, listing->HasRealSubdirectory());
}

// Merge

TEST_F(ListingTest, MergingAnIdenticalReadingChangesNothing) {
    DirListingCache* listing = Listing("\\m", {NewEntry("a", 1), NewEntry("b", 2), NewEntry("c", 0, true)});
    Listen(listing, "w");
    DirEntry* first = At(listing, 0);
    // The reading needs clones, because Merge takes over the vector and its entries; the test does
    // not free or use them afterwards.
    SortedVector* reading = Reading({Copy(At(listing, 0)), Copy(At(listing, 1)), Copy(At(listing, 2))});
    // The result is 1 when entries were added or removed. A reading that changes nothing gives 0,
    // and so does one that merely replaces entries.
    EXPECT_EQ(0, listing->Merge(reading));
    EXPECT_EQ(Log{}, log_);
    EXPECT_EQ(first, At(listing, 0)) << "the old entries stay";
    EXPECT_EQ((NameList{"a", "b", "c"}), Names(listing));
}

// Marks always carry over to the replacement. Icons and the subdirectory state carry over only
// when the write time is unchanged: a fresh time of 1000 equals the old one and keeps icon 11,
// while 2000 resets it to 0 and the state to unknown.
TEST_F(ListingTest, GrownFileIsReplacedKeepingMarksAndIconsWhenWriteTimeIsEqual) {
    struct Case {
        uint64_t freshWriteTime;
        int32_t icon;
        int32_t subdirState;
    };
    const Case cases[] = {{1000, 11, kSubdirsPresent}, {2000, 0, kSubdirsUnknown}};
    for (const Case& c : cases) {
        log_.clear();
        DirListingCache* listing = Listing("\\g", {NewEntry("grow.log", 10)});
        Listen(listing, "w");
        DirEntry* old = At(listing, 0);
        old->stateFlags = 3;
        old->smallIconId = 11;
        old->largeIconId = 11;
        old->subdirState = kSubdirsPresent;
        // 5 << 30 is 5368709120 bytes, more than 32 bits can hold, so the larger size has to pass
        // through the merge at full width.
        DirEntry* fresh = NewEntry("grow.log", int64_t{5} << 30);
        fresh->lastWriteTime.SetValue(c.freshWriteTime);
        EXPECT_EQ(0, listing->Merge(Reading({fresh})));
        EXPECT_EQ(Log{"w:2:grow.log:grow.log"}, log_);
        ASSERT_EQ(1, listing->entries.Count());
        // The entry from the reading itself takes the old one's place, not a copy of its values,
        // so pointers to the old entry must not be used after the merge.
        EXPECT_EQ(fresh, At(listing, 0));
        EXPECT_EQ(listing, fresh->owner);
        EXPECT_EQ(3, fresh->stateFlags);
        EXPECT_EQ(c.icon, fresh->smallIconId);
        EXPECT_EQ(c.icon, fresh->largeIconId);
        EXPECT_EQ(c.subdirState, fresh->subdirState);
    }
}

TEST_F(ListingTest, FileThatBecameDirectoryIsRemovedThenAdded) {
    DirListingCache* listing = Listing("\\f", {NewEntry("thing", 5)});
    Listen(listing, "w");
    EXPECT_EQ(1, listing->Merge(Reading({NewEntry("thing", 0, true)})));
    // A change of kind is not reported as event 2, so a listener sees one item leave and a
    // different one arrive.
    EXPECT_EQ((Log{"w:0:thing:-", "w:1:-:thing"}), log_);
    ASSERT_EQ(1, listing->entries.Count());
    EXPECT_TRUE(At(listing, 0)->IsDirectory());
}

TEST_F(ListingTest, VanishedEntriesThatMustStayAreKept) {
    DirListingCache* listing = Listing("\\v", {NewEntry("gone"), NewEntry("read", 1), NewEntry("written", 1),
                                               NewEntry("coming", -1), NewEntry("cached", 0, true),
                                               NewEntry("plain", 0, true)});
    FileNameString name = Name("read");
    listing->FindEntry(name)->inUseCount = 2;
    name.Release();
    name = Name("written");
    // Either sign of the use count protects an entry: 2 for one in use, -1 for another, and both
    // survive the empty reading.
    listing->FindEntry(name)->inUseCount = -1;
    name.Release();
    // The directory stays because its own path is reported as cached. "plain" is also an unused
    // directory but has no cached listing, so it goes along with "gone".
    fileSystem_->cached.insert("\\v\\cached");
    Listen(listing, "w");
    EXPECT_EQ(1, listing->Merge(Reading({})));
    EXPECT_EQ((Log{"w:0:gone:-", "w:0:plain:-"}), log_);
    EXPECT_EQ((NameList{"cached", "coming", "read", "written"}), Names(listing));
}

TEST_F(ListingTest, InUseEntryOfTheSameNameKeepsTheOldEntry) {
    DirListingCache* listing = Listing("\\i", {NewEntry("busy", 1), NewEntry("new", -1)});
    At(listing, 0)->inUseCount = 1;
    DirEntry* busy = At(listing, 0);
    Listen(listing, "w");
    // Both names match, yet neither old entry gives way: busy is in use and keeps size 1, and new
    // remains a placeholder of size -1 although the reading has a real entry. Merging does not
    // turn a placeholder into a real entry.
    EXPECT_EQ(0, listing->Merge(Reading({NewEntry("busy", 99), NewEntry("new", 5)})));
    EXPECT_EQ(Log{}, log_);
    EXPECT_EQ(busy, At(listing, 0));
    EXPECT_EQ(1, busy->size);
    EXPECT_EQ(-1, At(listing, 1)->size);
}

TEST_F(ListingTest, NewEntriesAreAddedInOrderWithOwner) {
    DirListingCache* listing = Listing("\\n", {NewEntry("b"), NewEntry("d")});
    Listen(listing, "w");
    DirEntry* fresh[] = {NewEntry("a"), NewEntry("b"), NewEntry("c"), NewEntry("d"), NewEntry("e")};
    // b and d match what is there, so those fresh entries are not taken in and raise no event. The
    // other three are reported in name order.
    EXPECT_EQ(1, listing->Merge(Reading({fresh[0], fresh[1], fresh[2], fresh[3], fresh[4]})));
    EXPECT_EQ((Log{"w:1:-:a", "w:1:-:c", "w:1:-:e"}), log_);
    EXPECT_EQ((NameList{"a", "b", "c", "d", "e"}), Names(listing));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(listing, At(listing, i)->owner);
}

TEST_F(ListingTest, DuplicateNamesInAReadingRemoveNothingThatIsThere) {
    // A damaged image or an archive can list one name twice.
    DirListingCache* listing = Listing("\\d", {NewEntry("x"), NewEntry("y")});
    Listen(listing, "w");
    // One x pairs with the existing entry and the other is left over, so it is added. The surplus
    // x must not put the comparison out of step and make y look removed and added again.
    EXPECT_EQ(1, listing->Merge(Reading({NewEntry("x"), NewEntry("x"), NewEntry("y")})));
    EXPECT_EQ(Log{"w:1:-:x"}, log_);
    EXPECT_EQ((NameList{"x", "x", "y"}), Names(listing));
}

TEST_F(ListingTest, MergeSortsAReadingThatArrivesOutOfOrder) {
    DirListingCache* listing = Listing("\\o", {NewEntry("a"), NewEntry("b"), NewEntry("c")});
    Listen(listing, "w");
    // Two sorted lists are compared name by name, so an unsorted c, a, b would show up as removals
    // and additions. The empty log proves that Merge sorts first.
    SortedVector* reading = NewDirEntryVector();
    reading->Append(NewEntry("c"));
    reading->Append(NewEntry("a"));
    reading->Append(NewEntry("b"));
    EXPECT_EQ(0, listing->Merge(reading));
    EXPECT_EQ(Log{}, log_);
}

// A running operation holds both the listing and the listing of its subdirectory work, so the
// entry for work must not be replaced under it. The same change to idle, which the operation does
// not hold, goes through.
TEST_F(ListingTest, ChangedDirectoryOfARunningOperationIsLeftAlone) {
    DirListingCache* listing = Listing("\\w", {NewEntry("work", 0, true), NewEntry("idle", 0, true)});
    DirListingCache* below = Listing("\\w\\work", {});
    OperationRegistry* registry = fileSystem_->GetOperationRegistry();
    FileSet* set = new FileSet;
    FileSetGroup* groups[] = {new FileSetGroup(fileSystem_, listing, NewDirEntryVector(), kSetModeDelete),
                              new FileSetGroup(fileSystem_, below, NewDirEntryVector(), kSetModeDelete)};
    for (FileSetGroup* group : groups) set->groups.Insert(group);
    registry->fileSets.Insert(set);
    Listen(listing, "w");

    DirEntry* work = NewEntry("work", 0, true);
    DirEntry* idle = NewEntry("idle", 0, true);
    // Both directories get the same difference, so the different outcome can come only from the
    // registered operation.
    work->attributes |= kEntryAttrHidden;
    idle->attributes |= kEntryAttrHidden;
    EXPECT_EQ(0, listing->Merge(Reading({work, idle})));
    EXPECT_EQ(Log{"w:2:idle:idle"}, log_);

    // Without users the operation's directory is refreshed like any other.
    log_.clear();
    listing->refCount = 0;
    work = NewEntry("work", 0, true);
    work->attributes |= kEntryAttrHidden;
    // After the first merge the listing holds a hidden idle, so this plain one differs again and
    // raises event 2 once more. The changed work is now accepted, since the listing has no users.
    EXPECT_EQ(0, listing->Merge(Reading({NewEntry("idle", 0, true), work})));
    EXPECT_EQ((Log{"w:2:idle:idle", "w:2:work:work"}), log_);

    // Undone by hand, from the outside in: the set leaves the registry first so that no pointer to
    // it stays behind, then the groups leave the set before they are deleted.
    registry->fileSets.Remove(set);
    for (FileSetGroup* group : groups) {
        set->groups.Remove(group);
        group->entries->FreeArray();
        delete group->entries;
        delete group;
    }
    delete set;
}

// Events

TEST_F(ListingTest, ChangedEventWithPlaceholderOldReachesListenersAsAdded) {
    DirListingCache* listing = Listing("\\e", {NewEntry("made", -1)});
    Listen(listing, "w");
    DirEntry* placeholder = At(listing, 0);
    DirEntry* real = NewEntry("made", 4);
    // The event says changed, but listeners were never shown the placeholder as a real item. It
    // therefore reaches them as code 1 with no old entry, between the 6 and 4 of BeginUpdate and
    // the 5 of EndUpdate.
    ListingEvent event = {kEventChanged, placeholder, real, listing};
    listing->BeginUpdate(nullptr);
    listing->ApplyEvent(&event, nullptr);
    listing->EndUpdate(nullptr);
    EXPECT_EQ((Log{"w:6:-:-", "w:4:-:-", "w:1:-:made", "w:5:-:-"}), log_);
    ASSERT_EQ(1, listing->entries.Count());
    EXPECT_EQ(real, At(listing, 0));
    EXPECT_EQ(listing, real->owner);
}

TEST_F(ListingTest, ChangedEventWithoutNewEntryRemoves) {
    DirListingCache* listing = Listing("\\r", {NewEntry("real"), NewEntry("temp", -1)});
    Listen(listing, "w");
    ListingEvent removeReal = {kEventChanged, At(listing, 0), nullptr, listing};
    listing->ApplyEvent(&removeReal, nullptr);
    // Built only after the first event was applied: once real is gone, temp has moved from index 1
    // to index 0.
    ListingEvent removePlaceholder = {kEventChanged, At(listing, 0), nullptr, listing};
    listing->ApplyEvent(&removePlaceholder, nullptr);
    EXPECT_EQ(Log{"w:0:real:-"}, log_) << "a placeholder goes silently";
    EXPECT_EQ(0, listing->entries.Count());
}

TEST_F(ListingTest, ApplyEventBroadcastsOnlyTheCodesThatReachListeners) {
    DirListingCache* listing = Listing("\\c", {NewEntry("e")});
    Listen(listing, "w");
    // Starts at 3 because 0 to 2 change the entries. Of the rest, 4, 5, 6, 11 and 12 leave no
    // trace in the log; the first three of these are sent by BeginUpdate and EndUpdate.
    for (int32_t code = 3; code <= 13; ++code) {
        ListingEvent event = {code, nullptr, At(listing, 0), listing};
        listing->ApplyEvent(&event, nullptr);
    }
    EXPECT_EQ((Log{"w:3:-:e", "w:7:-:e", "w:8:-:e", "w:9:-:e", "w:10:-:e", "w:13:-:e"}), log_);
    EXPECT_EQ(1, listing->entries.Count());
}

TEST_F(ListingTest, AddedAndRemovedEventsChangeTheEntries) {
    DirListingCache* listing = Listing("\\a", {NewEntry("old")});
    Listen(listing, "w");
    DirEntry* added = NewEntry("new");
    ListingEvent add = {kEventAdded, nullptr, added, listing};
    listing->ApplyEvent(&add, nullptr);
    EXPECT_EQ(listing, added->owner);
    // new sorts before old, so old now stands at index 1. The recorder reads the removed entry's
    // name, which means listeners have to be told before the entry is destroyed.
    ListingEvent remove = {kEventRemoved, At(listing, 1), nullptr, listing};
    listing->ApplyEvent(&remove, nullptr);
    EXPECT_EQ((Log{"w:1:-:new", "w:0:old:-"}), log_);
    EXPECT_EQ((NameList{"new"}), Names(listing));
}

// The listener passed as sender is left out of the question, the begin, the end and the event
// itself, since it is the one making the change. The other listener receives all four.
TEST_F(ListingTest, SenderIsNotAskedAndGetsNoBeginOrEnd) {
    DirListingCache* listing = Listing("\\s", {});
    Recorder* sender = Listen(listing, "s");
    Listen(listing, "o");
    sender->refusals = 100;  // would block the update if it were asked
    listing->BeginUpdate(&sender->listener);
    EXPECT_EQ(1, listing->lock.count);
    ListingEvent redraw = {kEventRedraw, nullptr, nullptr, listing};
    listing->ApplyEvent(&redraw, &sender->listener);
    listing->EndUpdate(&sender->listener);
    EXPECT_EQ(0, listing->lock.count);
    EXPECT_EQ((Log{"o:6:-:-", "o:4:-:-", "o:3:-:-", "o:5:-:-"}), log_);
}

struct RefusalRun {
    DirListingCache* listing;
    int turns = 0;
    int sawLockFree = 0;
    bool done = false;
};

// Runs as a second task beside the updater. Each pass counts a turn, notes whether the listing is
// unlocked at that moment, and yields so that the updater can ask again.
void KeepBusyForAWhile(void* argument) {
    RefusalRun* run = static_cast<RefusalRun*>(argument);
    while (g_Recorders[0]->refusals > 0) {
        ++run->turns;
        if (run->listing->lock.count == 0) ++run->sawLockFree;
        YieldTask();
    }
    run->done = true;
}

TEST_F(ListingTest, RefusalMakesTheUpdaterYieldAndAskAgain) {
    DirListingCache* listing = Listing("\\y", {});
    Recorder* busy = Listen(listing, "b");
    Recorder* other = Listen(listing, "o");
    // Merely large enough not to run out, since every refusal takes one off. The action, not the
    // count, ends the refusing.
    busy->refusals = 1000000;
    RefusalRun run{listing};
    // The busy window finishes its drawing after three turns of its own.
    busy->action = [&run, busy](ListingEvent* event) {
        // Clearing the count here takes effect at once, because Record checks it after the action.
        // The question asked after the third turn is therefore already answered with a yes.
        if (event->code == kEventMayUpdate && run.turns >= 3) busy->refusals = 0;
    };
    CreateTask(KeepBusyForAWhile, &run, kTaskOrdinary);
    // Set before the update, because waiting switches tasks and calls listeners, either of which
    // could disturb the error.
    SetTaskError(4711);
    listing->BeginUpdate(nullptr);
    EXPECT_EQ(4711, TakeTaskError(1)) << "the updater's task error is kept";
    EXPECT_EQ(1, listing->lock.count);
    EXPECT_GE(run.turns, 3);
    EXPECT_GE(run.sawLockFree, 3) << "the listing is unlocked while the updater waits";
    // Asked from the last listener (smaller context) to the first; the
    // round stops at the refusal and starts again from the last.
    ASSERT_GE(log_.size(), 4u);
    EXPECT_EQ("b:6:-:-", log_[0]);
    EXPECT_EQ("b:6:-:-", log_[1]);
    EXPECT_EQ((Log{"b:6:-:-", "o:6:-:-", "b:4:-:-", "o:4:-:-"}), Log(log_.end() - 4, log_.end()));
    listing->EndUpdate(nullptr);
    // run is a local variable that the task reaches through a pointer, so the test must not return
    // before the task has finished.
    ASSERT_TRUE(RunUntil([&run] { return run.done; }));
    (void)other;
}

// TryBeginUpdate puts the question once and returns the answer: 1 for consent, 0 for a refusal or
// a held lock. It does not wait, lock, or send event 4, so there is no EndUpdate to pair with it.
TEST_F(ListingTest, TryBeginUpdateNeitherLocksNorAnnounces) {
    DirListingCache* listing = Listing("\\t", {});
    Recorder* window = Listen(listing, "w");
    EXPECT_EQ(1, listing->TryBeginUpdate());
    EXPECT_EQ(0, listing->lock.count);
    window->refusals = 1;
    EXPECT_EQ(0, listing->TryBeginUpdate());
    EXPECT_EQ((Log{"w:6:-:-", "w:6:-:-"}), log_);
    listing->lock.Lock();
    EXPECT_EQ(0, listing->TryBeginUpdate());
    listing->lock.Unlock();
    EXPECT_EQ(2u, log_.size()) << "a held lock refuses without asking";
}

TEST_F(ListingTest, LockForModeConsultsListenersOnlyForChangingModes) {
    DirListingCache* listing = Listing("\\l", {});
    Listen(listing, "w");
    // A reading mode just takes the lock, so no listener is asked or told. The two changing modes
    // below go through the full 6, 4, 5 sequence.
    listing->LockForMode(kSetModeRead, nullptr);
    EXPECT_EQ(1, listing->lock.count);
    listing->UnlockForMode(kSetModeRead, nullptr);
    EXPECT_EQ(Log{}, log_);
    listing->LockForMode(kSetModeWriteOne, nullptr);
    listing->UnlockForMode(kSetModeWriteOne, nullptr);
    listing->LockForMode(kSetModeHoldsDirectories, nullptr);
    listing->UnlockForMode(kSetModeHoldsDirectories, nullptr);
    EXPECT_EQ((Log{"w:6:-:-", "w:4:-:-", "w:5:-:-", "w:6:-:-", "w:4:-:-", "w:5:-:-"}), log_);
    EXPECT_EQ(0, listing->lock.count);
}

TEST_F(ListingTest, BroadcastGoesFromLastToFirstAndKeepsTheTaskError) {
    DirListingCache* listing = Listing("\\o", {});
    std::vector<int32_t> seenErrors;
    for (const char* tag : {"0", "1", "2"}) {
        Recorder* recorder = Listen(listing, tag);
        // Each listener notes the task error it finds and leaves 99 behind. The broadcast has to
        // clear it before each call, hence the three zeros, and put the caller's 1234 back at the
        // end.
        recorder->action = [&seenErrors](ListingEvent*) {
            seenErrors.push_back(TakeTaskError(0));
            SetTaskError(99);
        };
    }
    Recorder* sender = Listen(listing, "3");
    SetTaskError(1234);
    ListingEvent event = {kEventMarksRunEnded, nullptr, nullptr, listing};
    listing->Broadcast(&event, &sender->listener);
    EXPECT_EQ(1234, TakeTaskError(1));
    // Listeners are kept larger context first, so the last is context 0.
    EXPECT_EQ((Log{"0:10:-:-", "1:10:-:-", "2:10:-:-"}), log_);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), seenErrors);
}

TEST_F(ListingTest, ListenersMayLeaveDuringABroadcast) {
    DirListingCache* listing = Listing("\\x", {});
    Recorder* first = Listen(listing, "0");
    Recorder* second = Listen(listing, "1");
    Recorder* third = Listen(listing, "2");
    // Gets context 3 but is not registered yet; the first listener's action adds it while the
    // broadcast is under way.
    Recorder* latecomer = Listen(nullptr, "late");
    // The first one called closes its window: it leaves, takes the second
    // (a pane of the same window) along and frees its record at once; a new
    // pane registers meanwhile.
    first->action = [&](ListingEvent* event) {
        if (event->code != kEventDirectoryGone) return;
        listing->RemoveListener(&first->listener);
        listing->RemoveListener(&second->listener);
        listing->AddListener(&latecomer->listener);
        // The emptied slot keeps TearDown from deleting the recorder a second time.
        g_Recorders[1] = nullptr;
        delete second;
    };
    ListingEvent gone = {kEventDirectoryGone, nullptr, nullptr, listing};
    listing->Broadcast(&gone, nullptr);
    // The running broadcast skips the listener that left before its turn, still reaches the one
    // after it, and does not call the newcomer, which is first heard in the next broadcast.
    EXPECT_EQ((Log{"0:7:-:-", "2:7:-:-"}), log_);
    EXPECT_EQ(2, listing->listeners.Count());

    log_.clear();
    listing->Broadcast(&gone, nullptr);
    EXPECT_EQ((Log{"2:7:-:-", "late:7:-:-"}), log_);
    (void)third;
}

TEST_F(ListingTest, CopyListenersGathersSeveralListings) {
    DirListingCache* one = Listing("\\1", {});
    DirListingCache* two = Listing("\\2", {});
    Recorder* a = Listen(one, "a");
    Recorder* b = Listen(two, "b");
    two->AddListener(&a->listener);
    SortedVector gathered;
    gathered.Init(kVectorNotOwning, CompareListenersByContext);
    one->CopyListenersTo(&gathered);
    two->CopyListenersTo(&gathered);
    // a listens to both listings but is gathered once, so a window showing two directories would
    // be told one time. Larger contexts come first, which puts b (context 1) ahead of a (context
    // 0).
    EXPECT_EQ(2, gathered.Count());
    EXPECT_EQ(&b->listener, gathered.GetAt(0));
    gathered.FreeArray();
}

// Vanishing and collecting

TEST_F(ListingTest, DropIfVanished) {
    // Each row gives the path, users and use count, then the expected result, events and number of
    // entries left. A listener is registered in every row, so listeners alone do not keep a
    // vanished listing filled.
    struct Case {
        const char* path;
        int32_t refs;
        int32_t inUse;
        int result;
        Log log;
        size_t left;
    };
    const Case cases[] = {
        {"\\gone", 1, 0, 0, {}, 1},                        // users: nothing happens
        {"\\gone", 0, 0, 1, {"w:0:f:-", "w:7:-:-"}, 0},    // emptied: event 7
        {"\\gone", 0, 1, 0, {}, 1},                        // an entry in use stays
        {"", 0, 0, 0, {"w:0:f:-"}, 0},                     // never for the root
    };
    for (const Case& c : cases) {
        log_.clear();
        DirListingCache* listing = Listing(c.path, {NewEntry("f")});
        Listen(listing, "w");
        listing->refCount = c.refs;
        At(listing, 0)->inUseCount = c.inUse;
        EXPECT_EQ(c.result, listing->DropIfVanished()) << c.path << " refs " << c.refs;
        EXPECT_EQ(c.log, log_) << c.path << " refs " << c.refs;
        EXPECT_EQ(c.left, static_cast<size_t>(listing->entries.Count()));
    }
}

TEST_F(ListingTest, CollectEntriesTakesRealEntries) {
    DirListingCache* listing = Listing("\\c", {NewEntry("a"), NewEntry("b", 0, true)});
    SortedVector target;
    target.Init(kVectorNotOwning, CompareEntriesDirsFirst);
    // Null means success; a refusal returns a message instead, which the caller has to delete. The
    // lock is free again afterwards.
    EXPECT_EQ(nullptr, listing->CollectEntries(&target));
    EXPECT_EQ(2, target.Count());
    EXPECT_EQ(0, listing->lock.count);
    target.FreeArray();
}

// A copy that is about to create \src\sub\new makes the contents of \src uncertain, so collecting
// from \src is refused although its own entries are all real.
TEST_F(ListingTest, CollectEntriesRefusesDirectoryBelowWhichACopyCreatesOne) {
    DirListingCache* listing = Listing("\\src", {NewEntry("a")});
    FileNameString path = Name("\\src\\sub\\new");
    listings_.push_back(new DirListingCache(nullptr, path, fileSystem_->GetOperationRegistry(), 0));
    path.Release();
    DirListingCache* placeholder = listings_.back();
    FileSet* copy = new FileSet;
    copy->operationKind = kOpCopyMove;
    FileSetGroup* group = new FileSetGroup(fileSystem_, placeholder, NewDirEntryVector(), kSetModeWriteOne);
    copy->groups.Insert(group);
    OperationRegistry* registry = fileSystem_->GetOperationRegistry();
    registry->fileSets.Insert(copy);

    SortedVector target;
    target.Init(kVectorNotOwning, CompareEntriesDirsFirst);
    RcString* message = listing->CollectEntries(&target);
    ASSERT_NE(nullptr, message);
    std::string text = message->CStr();
    // The message opens with the refusal text and goes on to name the directory being created and
    // the kind of operation, so the user can tell what stands in the way.
    EXPECT_EQ(0u, text.find(GetText(648).CStr())) << text;
    EXPECT_NE(std::string::npos, text.find("new")) << text;
    EXPECT_NE(std::string::npos, text.find(DescribeOperationKind(kOpCopyMove).CStr())) << text;
    DeleteString(message);

    // A sibling directory is no concern of that copy.
    DirListingCache* sibling = Listing("\\srcx", {NewEntry("b")});
    EXPECT_EQ(nullptr, sibling->CollectEntries(&target));
    target.FreeArray();

    registry->fileSets.Remove(copy);
    copy->groups.Remove(group);
    group->entries->FreeArray();
    delete group->entries;
    delete group;
    delete copy;
}

// No operation is registered here that would account for the placeholder, yet the answer is still
// a refusal with a message, not a result that quietly leaves the entry out.
TEST_F(ListingTest, CollectEntriesRefusesAPlaceholderNobodyExplains) {
    DirListingCache* listing = Listing("\\h", {NewEntry("a"), NewEntry("coming", -1)});
    SortedVector target;
    target.Init(kVectorNotOwning, CompareEntriesDirsFirst);
    RcString* message = listing->CollectEntries(&target);
    EXPECT_NE(nullptr, message);
    DeleteString(message);
    target.FreeArray();
}

TEST_F(ListingTest, CacheComparatorsOrderByPath) {
    DirListingCache* a = Listing("\\a", {});
    DirListingCache* sub = Listing("\\a\\b", {});
    DirListingCache* ab = Listing("\\a b", {});
    // A directory's listing is followed by the listings below it.
    EXPECT_EQ(-1, CompareCachesByPath(a, sub, 0));
    // By character code the space (32) would come before the backslash (92) and put \a b between
    // \a and \a\b. The comparator has to rank the separator lower to keep a directory and
    // everything below it together.
    EXPECT_EQ(-1, CompareCachesByPath(sub, ab, 0));
    FileNameString key = Name("\\A\\B");
    // A listing can be looked up by a path in different case, without building a listing to
    // compare with.
    EXPECT_EQ(0, CompareCachePathKey(sub, &key));
    key.Release();
}

}  // namespace
