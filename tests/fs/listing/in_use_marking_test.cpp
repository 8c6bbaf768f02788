/*
 * Checks the marks that running file sets put on listing entries, and the message shown when a new
 * set collides with a running one. Typically a first set takes its hold, a second is tried against
 * it, and once the first is dropped the entry's count must fall back. The outcome arrives through
 * the ok argument of OnPath or Selection; a refusal leaves its text in g_Shown, whose size also
 * proves that a successful set stays silent. Other tests call the conflict search, the container
 * release and the text table directly, without a second set.
 */
#include "fs/listing/in_use_marking.h"

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/file_set_fixture.h"
#include "tests/fs/support/memory_file_system.h"

namespace {

class InUseTest : public FileSetFixture {};

// The count on the shared entry reaches 2 with the two readers, stays 2 while the writer is
// refused, and falls to 1 and 0 as the readers are dropped. Only then can the writer put the
// exclusive mark in its place.
TEST_F(InUseTest, TwoReadersShareTheFileAndAWriterWaitsUntilBothClosed) {
    fs->AddFile("\\dir\\f.txt", "hello");
    int ok = 0;
    FileSet* printer = OnPath("\\dir\\f.txt", kSetModeRead, kOpPrint, &ok);
    ASSERT_EQ(1, ok);
    FileSet* comparer = OnPath("\\dir\\f.txt", kSetModeRead, kOpCompare, &ok);
    ASSERT_EQ(1, ok);
    DirEntry* entry = printer->FirstFile();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry, comparer->FirstFile()) << "both readers hold the listing's one entry";
    EXPECT_EQ(2, entry->inUseCount);

    FileSet* writer = OnPath("\\dir\\f.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrFileSetConflict, TakeTaskError(1));
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(78))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], "f.txt")) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], Text(691))) << "the first reader found is the printing: " << g_Shown[0];
    EXPECT_EQ(2, entry->inUseCount) << "a refused set marks nothing";
    // A refused set is dropped like any other. It must not subtract from the count: the two
    // readers still stand at 2, so dropping the printer below has to give 1.
    Drop(writer);

    Drop(printer);
    EXPECT_EQ(1, entry->inUseCount);
    Drop(comparer);
    EXPECT_EQ(0, entry->inUseCount);

    writer = OnPath("\\dir\\f.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    ASSERT_EQ(1, ok);
    EXPECT_EQ(entry, writer->FirstFile());
    EXPECT_EQ(kEntryHeldExclusively, entry->inUseCount);
    Drop(writer);
    EXPECT_EQ(kEntryFree, entry->inUseCount);
    EXPECT_EQ(1u, g_Shown.size());
}

TEST_F(InUseTest, AReaderIsRefusedOnlyWhileTheFileIsHeldExclusively) {
    fs->AddFile("\\doc.txt", "x");
    int ok = 0;
    FileSet* editor = OnPath("\\doc.txt", kSetModeWriteOne, kOpEditor, &ok);
    ASSERT_EQ(1, ok);
    OnPath("\\doc.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_TRUE(Contains(g_Shown[0], Text(677))) << g_Shown[0];
    Drop(editor);
    OnPath("\\doc.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(1, ok);
}

// The file does not exist, so the set puts a placeholder into the listing to hold the name.
// AnyEntry finds it while FindEntry hides it, and because windows never learned of it, neither
// taking nor releasing the hold may send them an event.
TEST_F(InUseTest, PlaceholderOfANewFileIsNeverAnnouncedAndVanishesOnRelease) {
    fs->AddDirectory("\\dir");
    DirListingCache* listing = Listing("\\dir");
    ASSERT_NE(nullptr, listing);
    ListingWatcher watcher;
    watcher.Watch(listing);

    int ok = 0;
    FileSet* writer = OnPath("\\dir\\new.txt", kSetModeWriteOne, kOpTemporaryFile, &ok);
    ASSERT_EQ(1, ok);
    DirEntry* placeholder = AnyEntry(listing, "new.txt");
    ASSERT_NE(nullptr, placeholder);
    EXPECT_TRUE(placeholder->IsPlaceholder());
    EXPECT_EQ(kEntryHeldExclusively, placeholder->inUseCount);
    FileNameString name = MemPath(fs, "new.txt");
    EXPECT_EQ(nullptr, listing->FindEntry(name)) << "windows never see a placeholder";
    name.Release();

    Drop(writer);
    EXPECT_EQ(nullptr, AnyEntry(listing, "new.txt"));
    EXPECT_EQ(0, watcher.Count(kEventInUseChanged));
    EXPECT_EQ(0, watcher.Count(kEventAdded));
    EXPECT_EQ(0, watcher.Count(kEventRemoved));
    watcher.Leave();
    Release(listing);
}

TEST_F(InUseTest, ARealEntryHeldExclusivelyIsAnnouncedWhenTakenAndWhenReleased) {
    fs->AddFile("\\dir\\old.txt", "1234");
    DirListingCache* listing = Listing("\\dir");
    ASSERT_NE(nullptr, listing);
    ListingWatcher watcher;
    watcher.Watch(listing);
    int ok = 0;
    FileSet* writer = OnPath("\\dir\\old.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    ASSERT_EQ(1, ok);
    EXPECT_EQ(1, watcher.Count(kEventInUseChanged));
    FileSet* reader = OnPath("\\dir\\old.txt", kSetModeRead, kOpFind, &ok);
    EXPECT_EQ(0, ok);
    Drop(reader);
    Drop(writer);
    EXPECT_EQ(2, watcher.Count(kEventInUseChanged));
    EXPECT_EQ(0, AnyEntry(listing, "old.txt")->inUseCount);
    watcher.Leave();
    Release(listing);
}

// A writer below \a\b runs; which directory uses collide with it.
TEST_F(InUseTest, DeletingAboveARunningWriterIsRefusedButNotBesideIt) {
    fs->AddDirectory("\\a\\b");
    fs->AddFile("\\a\\c\\x.txt", "x");
    fs->AddFile("\\d\\y.txt", "y");
    int ok = 0;
    OnPath("\\a\\b\\f.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    ASSERT_EQ(1, ok);

    struct Case {
        const char* path;
        int32_t mode;
        bool collides;
    };
    // The three colliding rows delete \a\b itself or something above it. The other five miss one
    // half of that: \a with the read mode has the right place but not the mode, \a\c has the mode
    // but not the place.
    const Case cases[] = {
        {"\\a", kSetModeDelete, true},          // an ancestor that would be removed
        {"\\a\\b", kSetModeDelete, true},       // the writer's own directory
        {"", kSetModeDelete, true},             // the root
        {"\\a\\c", kSetModeDelete, false},      // a sibling
        {"\\a\\bb", kSetModeDelete, false},     // shares characters, not a component
        {"\\a", kSetModeRead, false},           // only reading above
        {"\\a\\b", kSetModeWriteOne, false},    // writing beside it
        {"\\a\\b\\c", kSetModeDelete, false},   // below: the writer only uses \a\b
    };
    OperationRegistry* registry = fs->GetOperationRegistry();
    for (const Case& c : cases) {
        FileNameString path = MemPath(fs, c.path);
        RcString* message = FindOperationConflict(registry, path, c.mode, nullptr);
        EXPECT_EQ(c.collides, message != nullptr) << c.path << " mode " << c.mode;
        if (message) {
            EXPECT_EQ(0u, std::string(message->CStr()).find(Text(648)));
            EXPECT_TRUE(Contains(message->CStr(), Text(673))) << message->CStr();
        }
        DeleteString(message);
        path.Release();
    }

    // The same through whole sets.
    Selection("M:\\a", kSetModeDelete, kOpDelete, 0, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_TRUE(Contains(g_Shown[0], Text(673))) << g_Shown[0];
    Selection("M:\\d", kSetModeDelete, kOpDelete, 0, &ok);
    EXPECT_EQ(1, ok);
    EXPECT_EQ(1u, g_Shown.size());
}

// The tree \x holds \x\y, which makes two directories and one file. A new name in \x\y and a read
// of z.txt are both refused with text 675, although the selection named only \x.
TEST_F(InUseTest, ARunningDeleteHoldsItsDirectoryTree) {
    fs->AddFile("\\x\\y\\z.txt", "z");
    fs->AddFile("\\w\\v.txt", "v");
    int ok = 0;
    FileSet* remover = Selection("M:\\x", kSetModeDelete, kOpDelete, 0, &ok);
    ASSERT_EQ(1, ok);
    EXPECT_EQ(1, remover->allFiles);
    EXPECT_EQ(2, remover->allDirectories);

    OnPath("\\x\\y\\new.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(0, ok);
    OnPath("\\x\\y\\z.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(2u, g_Shown.size());
    EXPECT_TRUE(Contains(g_Shown[0], Text(675))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[1], Text(675))) << g_Shown[1];
    OnPath("\\w\\v.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(1, ok) << "another directory of the drive is free";
}

// The first copy gets a listing for \new that is still missing from storage. The second writes a
// different file, so no entry is contested; it fails because that listing cannot be shared until
// the directory exists, and therefore with kErrFileSetNotPlaced rather than kErrFileSetConflict.
TEST_F(InUseTest, ACopyIntoADirectoryAnotherCopyCreatesCollides) {
    fs->AddFile("\\other\\h.txt", "h");
    int ok = 0;
    FileSet* first = OnPath("\\new\\f.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    ASSERT_EQ(1, ok);
    ASSERT_NE(nullptr, first->GetFirstListing());
    EXPECT_TRUE(first->GetFirstListing()->IsMissing());

    OnPath("\\new\\g.txt", kSetModeWriteOne, kOpFileOperation, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrFileSetNotPlaced, TakeTaskError(1));
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(648))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], "M:\\new")) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], Text(673))) << "names the copy that creates it: " << g_Shown[0];

    OnPath("\\other\\h.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(1, ok);
    EXPECT_EQ(1u, g_Shown.size());
}

TEST_F(InUseTest, AShortNamesOnlyDriveRefusesALongNameBeforeMarkingAnything) {
    fs->SetShortNamesOnlyForTest(1);
    fs->AddDirectory("\\DIR");
    int ok = 0;
    OnPath("\\DIR\\A LONG NAME.TEXT", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(670))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], Text(671))) << g_Shown[0];
    DirListingCache* listing = Listing("\\DIR");
    ASSERT_NE(nullptr, listing);
    EXPECT_EQ(0, listing->entries.count) << "no placeholder was left";
    OnPath("\\DIR\\SHORT.TXT", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(1, ok);
    Release(listing);
}

// An archive open as a file system holds its file (kind 7, mode 12).
struct ReleaseRecord {
    // The paths the hook was called with, in order; the tests use the size to count the requests.
    std::vector<std::string> roots;
    std::vector<FileSet*>* sets = nullptr;
    FileSet* holder = nullptr;
    // False makes the hook record the request and do nothing more, which plays an archive that
    // stays open.
    bool letGo = false;
};
ReleaseRecord g_Release;

// Plays the viewers' answer to a release request. The holder is taken out of the fixture's list
// before it is deleted, because a pointer left there would dangle. Clearing holder makes a second
// call record its path and nothing else.
void ReleaseInViewers(const RcString& root) {
    g_Release.roots.push_back(root.CStr());
    if (!g_Release.letGo || !g_Release.holder) return;
    for (size_t i = 0; i < g_Release.sets->size(); ++i) {
        if ((*g_Release.sets)[i] == g_Release.holder) g_Release.sets->erase(g_Release.sets->begin() + long(i));
    }
    delete g_Release.holder;
    g_Release.holder = nullptr;
}

TEST_F(InUseTest, AnArchiveHeldByItsOwnFileSystemIsReleasedOnRequest) {
    fs->AddFile("\\arc\\a.zip", "PK");
    int ok = 0;
    g_Release = ReleaseRecord();
    g_Release.sets = &sets_;
    g_Release.holder = OnPath("\\arc\\a.zip", kSetModeRead, kOpOpenContainer, &ok);
    g_Release.letGo = true;
    ASSERT_EQ(1, ok);
    g_ContainerReleaseHooks.closeViewersOfPath = ReleaseInViewers;

    // The deletion meets the reader's mark, asks through the hook, and succeeds once the holder is
    // gone. One recorded path shows a single request; its trailing colon names the archive's root,
    // not the file.
    FileSet* remover = OnPath("\\arc\\a.zip", kSetModeDelete, kOpDelete, &ok);
    EXPECT_EQ(1, ok);
    EXPECT_TRUE(g_Shown.empty());
    ASSERT_EQ(1u, g_Release.roots.size());
    EXPECT_EQ("M:\\arc\\a.zip:", g_Release.roots[0]);
    ASSERT_NE(nullptr, remover->FirstFile());
    EXPECT_EQ(kEntryHeldExclusively, remover->FirstFile()->inUseCount);
}

TEST_F(InUseTest, AnArchiveThatIsNotLetGoIsReportedAfterTheRequest) {
    fs->AddFile("\\arc\\a.zip", "PK");
    int ok = 0;
    g_Release = ReleaseRecord();
    g_Release.sets = &sets_;
    g_Release.holder = OnPath("\\arc\\a.zip", kSetModeRead, kOpOpenContainer, &ok);
    ASSERT_EQ(1, ok);
    g_ContainerReleaseHooks.closeViewersOfPath = ReleaseInViewers;

    OnPath("\\arc\\a.zip", kSetModeDelete, kOpDelete, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(1u, g_Release.roots.size()) << "asked once, then reported";
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_TRUE(Contains(g_Shown[0], Text(679))) << g_Shown[0];
    EXPECT_EQ(1, g_Release.holder->FirstFile()->inUseCount);
}

TEST_F(InUseTest, ReleasePathsReportsAContainerThatStaysOpen) {
    // Only KEEP.ZIP has a file system here, whose root is the file's path plus a colon. The answer
    // gives that root and leaves out GONE.ZIP, for which the test opened nothing.
    MemoryFileSystem* archive = MemoryFileSystem::Create("M:\\KEEP.ZIP:", 1, true);
    SortedVector* paths = NewReleasableList();
    paths->Append(NewStringFromCStr("M:\\GONE.ZIP"));
    paths->Append(NewStringFromCStr("M:\\KEEP.ZIP"));
    RcString open = ReleasePathsForOperation(paths);
    EXPECT_STREQ("M:\\KEEP.ZIP:", open.CStr());
    open.Release();
    archive->Release(0);
}

TEST_F(InUseTest, EveryOperationKindHasItsText) {
    // Indexed by operation kind: kind 7 gives text 679, the one expected above for an archive held
    // open. Kinds 0, 16 and 27 share 698. Addresses are compared, so the function must return the
    // table's own string and not an equal copy.
    const int ids[] = {698, 673, 674, 675, 676, 677, 678, 679, 680, 685, 687, 688, 689, 690,
                       691, 692, 698, 693, 694, 695, 696, 697, 684, 681, 682, 683, 686, 698};
    for (int kind = 0; kind <= 27; ++kind) {
        EXPECT_EQ(&GetText(ids[kind]), &DescribeOperationKind(kind)) << "kind " << kind;
    }
    // True for kinds 6 to 9 and 22 to 26. Both tables need 28 elements, because the loops run from
    // 0 to 27.
    const bool releasable[] = {false, false, false, false, false, false, true,  true,  true, true,
                               false, false, false, false, false, false, false, false, false, false,
                               false, false, true,  true,  true,  true,  true,  false};
    for (int kind = 0; kind <= 27; ++kind) EXPECT_EQ(releasable[kind], IsReleasableKind(kind)) << kind;
}

TEST_F(InUseTest, AnEntryInUseWithoutAKnownHolderIsNamedPlainly) {
    fs->AddFile("\\lost.txt", "1");
    DirListingCache* listing = Listing("");
    ASSERT_NE(nullptr, listing);
    DirEntry* entry = AnyEntry(listing, "lost.txt");
    ASSERT_NE(nullptr, entry);
    // The mark is set by hand, with no set behind it, so the search for a holder comes up empty
    // and the message falls back to the file name between two texts. It is cleared again before
    // the listing is released.
    entry->inUseCount = 1;
    RcString* message = DescribeConflict(listing, entry, 1, fs, nullptr);
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(Text(433) + "lost.txt" + Text(699), message->CStr());
    DeleteString(message);
    entry->inUseCount = 0;
    Release(listing);
}

// Neither refusal comes from another set. In the first the name to write is already a directory;
// in the second a component of the path is a file. The opening text tells them apart: 78 for the
// file itself, 648 for its directory.
TEST_F(InUseTest, ANameOfTheOtherKindIsInTheWay) {
    fs->AddDirectory("\\box\\item");
    fs->AddFile("\\box\\file", "f");
    int ok = 0;
    OnPath("\\box\\item", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(0, ok);
    OnPath("\\box\\file\\inner.txt", kSetModeWriteOne, kOpCopyMove, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(2u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(78))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], Text(700))) << g_Shown[0];
    EXPECT_EQ(0u, g_Shown[1].find(Text(648))) << g_Shown[1];
    EXPECT_TRUE(Contains(g_Shown[1], Text(701))) << g_Shown[1];
}

}  // namespace
