/*
 * Exercises FileSet from building to release: wildcard mapping of target names, sets made from a
 * path, a selection, a window's marks or another set, the cursor walk, and the holds a set keeps
 * on listing entries. Most tests fill an in-memory file system, build a set whose success comes
 * back in an int, and then check counters, cursor results, in-use counts and captured messages.
 * Subclasses of that file system inject the hard cases, such as a failed creation or a re-read in
 * the middle of a build. A second task, switched by yielding, plays a concurrent update, and a
 * fake window answers through global hooks. Where a test owns the file system or the window, it
 * deletes the set first and releases the owner afterwards.
 */
#include "fs/listing/file_set.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/file_set_fixture.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/fs/support/native_scratch.h"

namespace {

// Wraps MapWildcardName for plain C strings and passes its result on through length. The mapped
// text is copied into a std::string before the releases, because CStr() points into the string
// that is about to go.
std::string Mapped(const char* pattern, const char* name, int32_t* length = nullptr) {
    RcString p, n, out;
    p.InitCStr(pattern);
    n.InitCStr(name);
    out.InitCStr("");
    const int32_t result = MapWildcardName(p, n, &out);
    if (length) *length = result;
    std::string text = out.CStr();
    p.Release();
    n.Release();
    out.Release();
    return text;
}

// Target names follow the DOS rules: each of base and extension is mapped
// on its own, '?' takes the source character at its place (a blank where
// the source is shorter), a trailing '*' takes the rest.
TEST(TargetNameTest, MapsNamesByThePattern) {
    struct Case {
        const char* pattern;
        const char* name;
        const char* expected;
    };
    // Two traces: "x?*.?" on "hello.cpp" writes x, takes e from position 1, then the rest "llo"
    // from position 2, and the extension's '?' takes c, so "xello.c". "*.t?t" on "note.c" writes
    // t, finds no position 1 in the extension "c" and puts a blank, then t, so "note.t t".
    const Case cases[] = {
        {"*.bak", "report.txt", "report.bak"},
        {"*.bak", "readme", "readme.bak"},      // a name without extension gets it too
        {"*.bak", "a.b.c", "a.b.bak"},          // split at the last dot
        {"*.*", "Any Name.Ext", "Any Name.Ext"},  // the all-files pattern keeps the name
        {"??b", "x", "x b"},                    // the inner blank stays
        {"?b?", "x", "xb"},                     // trailing blanks go
        {"*", "a.b", "a"},                      // no extension in the pattern: none in the name
        {"*.", "a.b", "a"},
        {"new*.txt", "old.doc", "new.txt"},     // the source is not longer than "new"
        {"ab*", "xyzzy.c", "abzzy"},            // the rest from position 2 on
        {"x?*.?", "hello.cpp", "xello.c"},
        {"*.t?t", "note.c", "note.t t"},
        {"*1*.z", "abc.q", "abc.z"},            // after the first '*' nothing counts
        {"?", ".txt", ""},                      // empty base: no usable name
        {"??", "a.", "a"},
    };
    for (const Case& c : cases) {
        int32_t length = -1;
        EXPECT_EQ(c.expected, Mapped(c.pattern, c.name, &length)) << c.pattern << " on " << c.name;
        // The returned length is that of the trimmed name: "?b?" on "x" is built as "xb" plus a
        // blank and must report 2. An unusable name reports 0.
        EXPECT_EQ(int32_t(strlen(c.expected)), length) << c.pattern << " on " << c.name;
    }
}

TEST(TargetNameTest, ChecksTheLiteralPartOfAPattern) {
    struct Case {
        const char* pattern;
        int valid;
        const char* literal;
    };
    // The literal is filled in for both outcomes: cut and trimmed for a valid pattern, unchanged
    // for the two rejected ones. An empty or blank pattern becomes "*.*", so it means all files
    // and is no error. The last row shows that the extension is checked as well as the base.
    const Case cases[] = {
        {"*.bak", 1, "*.bak"},
        {"a*bc.d*ef", 1, "a*.d*"},  // up to the first '*' in each part
        {"", 1, "*.*"},
        {"   ", 1, "*.*"},
        {"x?y  ", 1, "x?y"},
        {"a|b", 0, "a|b"},
        {"a*|", 1, "a*"},           // past the '*' nothing is looked at
        {"ok.t<t", 0, "ok.t<t"},
    };
    for (const Case& c : cases) {
        RcString pattern, literal;
        pattern.InitCStr(c.pattern);
        literal.InitCStr("");
        EXPECT_EQ(c.valid, CheckTargetPattern(pattern, &literal)) << "'" << c.pattern << "'";
        EXPECT_STREQ(c.literal, literal.CStr()) << "'" << c.pattern << "'";
        pattern.Release();
        literal.Release();
    }
}

class FileSetTest : public FileSetFixture {
protected:
    // Builds a set from source for the target directory path. The set is returned even when the
    // build was refused, so callers must look at *ok before they use it.
    FileSet* Target(const FileSet* source, const char* path, int flat, const char* pattern, int* ok) {
        FileSet* set = Keep(new FileSet);
        RcString p, n;
        p.InitCStr(path);
        n.InitCStr(pattern);
        *ok = set->InitForTarget(source, p, kOpFileOperation, flat, n, nullptr);
        p.Release();
        n.Release();
        return set;
    }
    // A writer below the existing directory \\a\\b; *held is the entry of b
    // in the listing of \\a, which the set holds in one of its path groups.
    FileSet* WriterBelowB(DirEntry** held) {
        fs->AddDirectory("\\a\\b");
        int ok = 0;
        // The directory exists and the file does not, so the set is built for a file yet to be
        // written.
        FileSet* set = OnPath("\\a\\b\\new.txt", kSetModeWriteOne, kOpEditor, &ok);
        DirListingCache* a = Cached("\\a");
        *held = a ? EntryNamed(a, "b") : nullptr;
        // Null stands for three failures: the set was refused, \a is not cached or does not list
        // b, or the set does not hold that entry. The callers assert on the result before they
        // touch *held.
        return ok && *held && set->HoldsEntry(a, *held) ? set : nullptr;
    }
    // Name and PathOf turn null into a text, so a failed lookup shows as a readable mismatch
    // instead of a crash.
    static std::string Name(const DirEntry* entry) { return entry ? entry->name.CStr() : "(null)"; }
    static std::string PathOf(const DirListingCache* listing) {
        return listing ? listing->GetPath().CStr() : "(null)";
    }
};

// \top holds only directories; their files form the later groups.
TEST_F(FileSetTest, TheCursorWalksFilesAcrossGroupsAndSkipsDirectories) {
    fs->AddFile("\\top\\d1\\f1.txt", "1");
    fs->AddFile("\\top\\d1\\f2.txt", "22");
    fs->AddFile("\\top\\d2\\g1.txt", "333");
    fs->AddDirectory("\\top\\d3");
    int ok = 0;
    FileSet* set = Selection("M:\\top", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    EXPECT_EQ(kSourceDirectoryContents, set->sourceKind);
    // One group for \top and one for each of its three subdirectories, the empty d3 included. The
    // file lengths 1, 2 and 3 differ, so the total of 6 shows that no file was left out or counted
    // twice.
    ASSERT_EQ(4, set->GroupCount());
    EXPECT_EQ(0, set->topLevelFiles);
    EXPECT_EQ(3, set->topLevelDirectories);
    EXPECT_EQ(3, set->allFiles);
    EXPECT_EQ(3, set->allDirectories);
    EXPECT_EQ(6, set->totalSize);
    EXPECT_EQ("\\top", PathOf(set->GetFirstListing()));

    EXPECT_EQ(nullptr, set->First()) << "group 0 holds only directories";
    // FirstEntry also returns directories, so it answers d1 where First found nothing. FirstFile
    // goes on through the later groups until it meets a file.
    EXPECT_EQ("d1", Name(set->FirstEntry()));
    EXPECT_EQ("f1.txt", Name(set->FirstFile()));
    EXPECT_EQ("f2.txt", Name(set->NextFile()));
    EXPECT_EQ("g1.txt", Name(set->NextFile()));
    EXPECT_EQ(nullptr, set->NextFile()) << "the empty \\top\\d3 is skipped, then the end";
    // LastFile works after the walk has run off the end. The steps back mirror those forward: from
    // g1.txt, PrevFile crosses from the group of \top\d2 into that of \top\d1.
    EXPECT_EQ("g1.txt", Name(set->LastFile()));
    EXPECT_EQ("f2.txt", Name(set->PrevFile()));
    EXPECT_EQ("f1.txt", Name(set->PrevFile()));
    EXPECT_EQ(nullptr, set->PrevFile());

    // First returns null here but still puts the cursor on group 0, which the group steps below
    // start from. NextGroup places the cursor on the first file of the group it enters, so Current
    // answers without another call.
    set->First();
    EXPECT_EQ("\\top\\d1", PathOf(set->NextGroup()));
    EXPECT_EQ("f1.txt", Name(set->Current()));
    EXPECT_EQ("f2.txt", Name(set->NextInGroup()));
    EXPECT_EQ(nullptr, set->NextInGroup());
    EXPECT_EQ("f1.txt", Name(set->PrevInGroup()));
    EXPECT_EQ("\\top\\d2", PathOf(set->NextGroup()));
    EXPECT_EQ("\\top\\d3", PathOf(set->NextGroup()));
    EXPECT_EQ(nullptr, set->Current());
    EXPECT_EQ(nullptr, set->NextGroup());
    // The NextGroup that returned null left the cursor on the last group, \top\d3. One step back
    // therefore gives \top\d2 and not \top\d3 again.
    EXPECT_EQ("\\top\\d2", PathOf(set->PrevGroup()));
    EXPECT_EQ("g1.txt", Name(set->Current()));

    // The cursor is in \top\d2 at this point, so PrevGroup has to move it to \top\d1, the group
    // with f2.txt, before the seek. F2.TXT finds f2.txt because the comparison ignores case on
    // this file system.
    FileNameString name = MemPath(fs, "F2.TXT");
    set->PrevGroup();
    EXPECT_EQ("f2.txt", Name(set->SeekName(name)));
    name.Release();
    name = MemPath(fs, "none");
    EXPECT_EQ(nullptr, set->SeekName(name));
    name.Release();
}

TEST_F(FileSetTest, RemovingTheLastFileOfAGroupLeavesNothingAtTheCursor) {
    fs->AddFile("\\d\\a.txt", "a");
    fs->AddFile("\\d\\b.txt", "b");
    int ok = 0;
    FileSet* set = Selection("M:\\d", kSetModeRead, kOpFind, kSetFlagContents | kSetFlagShallow, &ok);
    ASSERT_EQ(1, ok);
    // The shallow flag shows as an offset added to the kind, so a comparison with the plain
    // constant does not match a shallow set.
    EXPECT_EQ(kSourceDirectoryContents + kSourceShallowOffset, set->sourceKind);
    DirEntry* last = set->Last();
    ASSERT_EQ("b.txt", Name(last));
    EXPECT_EQ(1, set->lastFileIndex);
    // b.txt is the last file and has no successor to return. The group now ends at a.txt, so
    // lastFileIndex drops from 1 to 0.
    EXPECT_EQ(nullptr, set->RemoveCurrent());
    EXPECT_EQ(0, set->lastFileIndex);
    EXPECT_EQ(1, last->inUseCount) << "the hold is now the caller's";
    // The set no longer knows the entry, so its count of 1 has to be given back by hand.
    // ReleaseEntry is called with the lock of the owning listing held.
    last->owner->lock.Lock();
    last->owner->ReleaseEntry(last);
    last->owner->lock.Unlock();
    EXPECT_EQ("a.txt", Name(set->First()));
    EXPECT_EQ(nullptr, set->NextInGroup());
}

TEST_F(FileSetTest, AWriterBelowMissingDirectoriesCreatesThemFromTheTop) {
    fs->AddDirectory("\\a");
    int ok = 0;
    FileSet* set = OnPath("\\a\\b\\c\\new.txt", kSetModeWriteOne, kOpCreateDirectory, &ok);
    ASSERT_EQ(1, ok);
    ASSERT_NE(nullptr, set->GetFirstListing());
    EXPECT_TRUE(set->GetFirstListing()->IsMissing());
    // The path groups cover the directories above the file's own one: the root with the entry a,
    // \a with b, and \a\b with c. \a\b\c itself is the set's first listing and is not counted
    // here.
    ASSERT_EQ(3, set->pathGroups.count) << "root, \\a and \\a\\b";
    DirListingCache* b = Cached("\\a\\b");
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(b->IsMissing());
    // Building the set touches only the listings; the file system stays as it was until
    // CreateMissingDirectories runs.
    EXPECT_FALSE(fs->Exists("\\a\\b"));

    // Starts the count afresh, so the 2 below stands for \a\b and \a\b\c. \a exists already and
    // must not be created again.
    fs->ResetCounters();
    EXPECT_EQ(1, set->CreateMissingDirectories());
    EXPECT_EQ(2, fs->CallCount(MemOp::CreateDirectory));
    EXPECT_TRUE(fs->IsDirectory("\\a\\b\\c"));
    EXPECT_FALSE(b->IsMissing());
    EXPECT_FALSE(set->GetFirstListing()->IsMissing());
    // The listing of the parent has to follow the creation: its entry b must change from a
    // placeholder into a real directory entry, without the test re-reading \a.
    DirListingCache* a = Cached("\\a");
    ASSERT_NE(nullptr, a);
    FileNameString name = MemPath(fs, "b");
    DirEntry* made = a->FindAnyEntry(name);
    name.Release();
    ASSERT_NE(nullptr, made);
    EXPECT_FALSE(made->IsPlaceholder());
    EXPECT_TRUE(made->IsDirectory());

    // Deleted by hand to see what the release leaves behind. sets_ is emptied with it, so that no
    // dead pointer stays in the list.
    delete set;
    sets_.clear();
    EXPECT_TRUE(fs->IsDirectory("\\a\\b\\c")) << "created directories stay";
    DirListingCache* c = Cached("\\a\\b\\c");
    ASSERT_NE(nullptr, c) << "the listing became real and stays cached";
    EXPECT_EQ(0, c->entries.count) << "the placeholder of new.txt is gone";
}

// Creating the second directory fails.
class SecondLevelFails : public MemoryFileSystem {
public:
    SecondLevelFails() : MemoryFileSystem("N:", 1) {}
    int created = 0;
    // Counts attempts, not successes: the call for \x is 1 and goes through, the one for \x\y is 2
    // and fails. A final value of 2 thus proves that the third level was never asked for.
    int CreateDirectory(const FileNameString& path) override {
        if (++created == 2) {
            SetTaskError(kErrCreateDirectoryFailed);
            return 0;
        }
        return MemoryFileSystem::CreateDirectory(path);
    }
};

TEST_F(FileSetTest, AFailedLevelStopsTheCreationOfDeeperOnes) {
    SecondLevelFails* failing = new SecondLevelFails;
    FileSet* set = new FileSet;
    FileNameString path = MemPath(failing, "\\x\\y\\z\\f.txt");
    ASSERT_EQ(1, set->InitFromPath(failing, path, kSetModeWriteOne, kOpCreateDirectory));
    path.Release();
    EXPECT_EQ(0, set->CreateMissingDirectories());
    EXPECT_EQ(kErrCreateDirectoryFailed, TakeTaskError(1));
    EXPECT_EQ(2, failing->created) << "\\x is made, \\x\\y fails, \\x\\y\\z is not tried";
    EXPECT_TRUE(failing->IsDirectory("\\x"));
    EXPECT_FALSE(failing->Exists("\\x\\y"));
    delete set;
    FileNameString x = MemPath(failing, "\\x");
    // After the release the listing of \x may have left the cache or may still be there. Both are
    // fine, as long as it does not go on showing a y that was never created.
    DirListingCache* made = failing->FindCachedListing(x);
    x.Release();
    EXPECT_TRUE(made == nullptr || made->entries.count == 0) << "no placeholder is left behind";
    // The registry belongs to the file system that is released next, so the deleted set must have
    // signed off from it before.
    EXPECT_EQ(0, failing->GetOperationRegistry()->fileSets.count);
    failing->Release(0);
}

TEST_F(FileSetTest, MessagesOfAPathThatGivesNothing) {
    fs->AddDirectory("\\empty");
    int ok = 0;
    Selection("M:\\missing", kSetModeRead, kOpFind, 0, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrFileSetFailed, TakeTaskError(1));
    Selection("M:\\empty", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(2u, g_Shown.size());
    // The messages are put together from numbered texts around the path. Comparing with Text()
    // keeps the test independent of the wording.
    EXPECT_EQ(Text(716) + "M:\\missing" + Text(717), g_Shown[0]);
    EXPECT_EQ(Text(611) + "M:\\empty" + Text(711), g_Shown[1]);
    EXPECT_EQ(1, g_BuildingWhenShown) << "the message comes while the set is being built";

    // With the silent flag an empty directory is still refused, but the reason comes back as a
    // code and no message is shown, so the count stays at the two from above.
    Selection("M:\\empty", kSetModeRead, kOpFind, kSetFlagContents | kSetFlagSilentEmpty, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrEmptyFileSet, TakeTaskError(1));
    EXPECT_EQ(2u, g_Shown.size()) << "silent";
}

TEST_F(FileSetTest, AReaderOfAMissingContainerFileIsRefusedWithItsOwnCode) {
    int ok = 0;
    // The file is missing in all three calls and the operation decides the answer. Opening a
    // container gives kErrEntryNotFound and a message, probing gives the same code without one,
    // and the viewer gives kErrFileSetConflict with a message.
    OnPath("\\none.zip", kSetModeRead, kOpOpenContainer, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrEntryNotFound, TakeTaskError(1));
    OnPath("\\none.zip", kSetModeRead, kOpProbeContainer, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrEntryNotFound, TakeTaskError(1));
    OnPath("\\none.txt", kSetModeRead, kOpViewer, &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrFileSetConflict, TakeTaskError(1));
    ASSERT_EQ(2u, g_Shown.size()) << "the probe stays silent";
    EXPECT_EQ(Text(78) + "M:\\none.zip" + Text(728), g_Shown[0]);
    EXPECT_EQ(Text(78) + "M:\\none.txt" + Text(717), g_Shown[1]);
}

TEST_F(FileSetTest, AFlatCopyOfTwoFilesOfOneNameIsRefusedBeforeAnythingIsMarked) {
    fs->AddFile("\\src\\one\\same.txt", "1");
    fs->AddFile("\\src\\two\\same.txt", "2");
    fs->AddDirectory("\\dst");
    int ok = 0;
    FileSet* source = Selection("M:\\src", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    // In a flat target both sources map onto \dst\same.txt, so one copy would overwrite the other.
    // The clash has to be found by comparing the mapped names, as \dst itself is empty.
    Target(source, "M:\\dst", 1, "*.*", &ok);
    EXPECT_EQ(0, ok);
    EXPECT_EQ(kErrFileSetFailed, TakeTaskError(1));
    ASSERT_EQ(1u, g_Shown.size());
    const std::string& text = g_Shown[0];
    // A position of 0 means that the message begins with this text. The two source paths must then
    // follow in the order of the source groups, so the user can see which files clash.
    EXPECT_EQ(0u, text.find(Text(78))) << text;
    const size_t first = text.find("M:\\src\\one\\same.txt");
    const size_t second = text.find("M:\\src\\two\\same.txt");
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_NE(std::string::npos, second) << text;
    EXPECT_LT(first, second);
    EXPECT_TRUE(Contains(text, Text(725))) << text;
    // The listing of \dst may not be cached at all. If it is, a placeholder for same.txt in it
    // would mean that the refused set had already begun to take its targets.
    DirListingCache* target = Cached("\\dst");
    EXPECT_TRUE(target == nullptr || target->entries.count == 0) << "nothing was marked";
}

TEST_F(FileSetTest, ATargetMirrorsTheSourceTreeWithMappedNames) {
    fs->AddFile("\\src\\a.txt", "a");
    fs->AddFile("\\src\\sub\\b.doc", "bb");
    fs->AddFile("\\dst\\a.bak", "old");
    int ok = 0;
    FileSet* source = Selection("M:\\src", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    // The pattern applies to files: a.txt maps onto the existing a.bak and sub\b.doc onto
    // sub\b.bak, which is not there yet. The directory keeps its name and does not become sub.bak.
    FileSet* target = Target(source, "M:\\dst", 0, "*.bak", &ok);
    ASSERT_EQ(1, ok);
    EXPECT_EQ(kSetModeWriteOne, target->mode);
    EXPECT_EQ(source->sourceKind, target->sourceKind);
    ASSERT_EQ(2, target->GroupCount());
    EXPECT_EQ("\\dst", PathOf(target->GetFirstListing()));
    EXPECT_EQ("\\dst\\sub", PathOf(target->GroupAt(1)->listing));
    EXPECT_TRUE(target->GroupAt(1)->listing->IsMissing());

    DirEntry* existing = target->FirstFile();
    ASSERT_EQ("a.bak", Name(existing));
    EXPECT_FALSE(existing->IsPlaceholder()) << "merged with the file that is there";
    EXPECT_EQ(kEntryHeldExclusively, existing->inUseCount);
    FileNameString sub = MemPath(fs, "sub");
    DirEntry* made = target->SeekName(sub);
    sub.Release();
    ASSERT_EQ("sub", Name(made));
    EXPECT_TRUE(made->IsPlaceholder());
    EXPECT_TRUE(made->IsDirectory());
    // Starts again at a.bak, so that NextFile below does not depend on where SeekName left the
    // cursor.
    target->FirstFile();
    EXPECT_EQ("b.bak", Name(target->NextFile()));
    EXPECT_TRUE(target->Current()->IsPlaceholder());
    EXPECT_EQ(3, target->totalSize) << "the size of what it would overwrite";

    // A second copy into the same place is refused while the first runs.
    Target(source, "M:\\dst", 0, "*.bak", &ok);
    // The first target set is still alive and holds a.bak exclusively, so a second set cannot have
    // the same targets.
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
}

TEST_F(FileSetTest, AFlatTargetTakesEveryFileIntoOneDirectory) {
    fs->AddFile("\\src\\a.txt", "a");
    fs->AddFile("\\src\\sub\\b.txt", "b");
    int ok = 0;
    FileSet* source = Selection("M:\\src", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    FileSet* target = Target(source, "M:\\flat\\deep", 1, "*.*", &ok);
    ASSERT_EQ(1, ok);
    // The two groups of the source, \src and \src\sub, fold into the single group of \flat\deep.
    // Both files therefore count as top-level files.
    ASSERT_EQ(1, target->GroupCount());
    EXPECT_EQ(2, target->topLevelFiles);
    EXPECT_EQ("a.txt", Name(target->FirstFile()));
    EXPECT_EQ("b.txt", Name(target->NextFile()));
    EXPECT_EQ(nullptr, target->NextFile());
    // Neither \flat nor \flat\deep exists, so two levels have to be made.
    EXPECT_EQ(1, target->CreateMissingDirectories());
    EXPECT_TRUE(fs->IsDirectory("\\flat\\deep"));
}

TEST_F(FileSetTest, APatternThatEmptiesANameIsRefused) {
    // The name splits at its dot into an empty base and the extension "profile". The pattern "?"
    // has no extension part, so that is dropped, and its '?' finds no character in the base and
    // gives a blank that is trimmed: nothing is left.
    fs->AddFile("\\src\\.profile", "p");
    int ok = 0;
    FileSet* source = Selection("M:\\src", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    // Bound by reference, so the count read before and after the refused build is that of the
    // listing's own path string.
    const FileNameString& sourcePath = source->GroupAt(0)->listing->GetPath();
    const int32_t pathReferences = sourcePath.RefCount();
    Target(source, "M:\\dst", 1, "?", &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(720))) << g_Shown[0];
    EXPECT_TRUE(Contains(g_Shown[0], ".profile")) << g_Shown[0];
    EXPECT_EQ(pathReferences, sourcePath.RefCount()) << "the message keeps no reference of the path";
}

// A source whose own directory has no group (it was given up): the target
// directory is still held by the set as its first listing.
TEST_F(FileSetTest, ATargetHoldsItsBaseListingWhenNoSourceGroupMapsOntoIt) {
    fs->AddFile("\\src\\sub\\b.txt", "b");
    int ok = 0;
    FileSet* source = Selection("M:\\src", kSetModeRead, kOpFind, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    ASSERT_EQ(2, source->GroupCount());
    // RemoveGroupAt hands the group to the caller, who must first release what it holds and then
    // delete it.
    FileSetGroup* top = source->RemoveGroupAt(0);
    top->Release();
    delete top;
    FileSet* target = Target(source, "M:\\dst", 0, "*.*", &ok);
    ASSERT_EQ(1, ok);
    DirListingCache* base = Cached("\\dst");
    ASSERT_NE(nullptr, base);
    // The one group left in the source, \src\sub, maps onto \dst\sub, so no group stands for \dst.
    // The set must reach it as its first listing, because \dst is missing and has to be created
    // too.
    EXPECT_EQ(base, target->GetFirstListing());
    EXPECT_TRUE(base->IsMissing());
    EXPECT_EQ(1, target->CreateMissingDirectories());
    EXPECT_TRUE(fs->IsDirectory("\\dst"));
    EXPECT_FALSE(base->IsMissing());
}

// Another task's update of a listing (a re-read by the background job,
// say): it begins the update, waits until some task waits for the listing
// too, carries out the change and ends the update.
struct UpdateHolder {
    DirListingCache* listing;
    std::function<void()> change;
    bool updating = false;
    bool done = false;

    // The argument is the UpdateHolder itself, a local of the test, so the test has to wait for
    // done before the object goes out of scope.
    static void Task(void* argument) {
        UpdateHolder* self = static_cast<UpdateHolder*>(argument);
        self->listing->BeginUpdate(nullptr);
        self->updating = true;
        // Yields until somebody queues on the listing's lock, so that the change falls into that
        // other task's wait. The limit of 1000 turns ends the loop when nobody comes, instead of
        // hanging the test run.
        for (int turn = 0; turn < 1000 && !self->listing->lock.waiter; ++turn) YieldTask();
        self->change();
        self->listing->EndUpdate(nullptr);
        self->done = true;
    }
    // Starts the task and lets it run until it holds the listing.
    bool Start() {
        CreateTask(Task, this, kTaskOrdinary);
        // updating is set after BeginUpdate has returned, so a result of true means that the
        // listing is really held and not merely that the task was created.
        for (int turn = 0; turn < 1000 && !updating; ++turn) YieldTask();
        return updating;
    }
};

// Another program writes into a directory: its write time moves on.
void TouchDirectory(MemoryFileSystem* fileSystem, const char* path) {
    DateTime later;
    // Must differ from the write time the directory had before, since a test compares the two
    // times to see whether the change has arrived.
    later.SetValue(uint64_t{130000000000000000});
    DateTime unset;
    unset.InitNull();
    fileSystem->SetTimes(path, unset, later, unset);
}

// Another program touches \a\b (its write time moves) while a writer below
// it runs; re-reading \a must not free the entry the writer's set holds.
TEST_F(FileSetTest, ARefreshKeepsTheDirectoryEntryAWriterBelowItHolds) {
    DirEntry* held = nullptr;
    FileSet* set = WriterBelowB(&held);
    ASSERT_NE(nullptr, set);
    DirListingCache* a = Cached("\\a");
    // A copy of the value, because the entry behind held may be gone once the writer is dropped.
    const DateTime before = held->lastWriteTime;

    TouchDirectory(fs, "\\a\\b");
    Release(GetListingLocked(fs, "\\a", 1));
    // Compares pointers and not names: an entry built anew by the re-read would also be called b,
    // but the set would be left pointing at the old one.
    EXPECT_EQ(held, EntryNamed(a, "b")) << "the held entry stays the listing's";
    EXPECT_EQ(1, set->HoldsEntry(a, held));

    Drop(set);
    DirListingCache* again = GetListingLocked(fs, "\\a", 1);
    ASSERT_NE(nullptr, again);
    // With the hold gone a re-read may replace b, so the entry is looked up again and held is not
    // used any more.
    ASSERT_NE(nullptr, EntryNamed(again, "b"));
    EXPECT_NE(0, DateTime::Compare(before, EntryNamed(again, "b")->lastWriteTime))
        << "once the writer is gone the change shows";
    Release(again);
}

// The writer ends while another task re-reads \\a: the set's release waits
// for the listing and must still count as holding its entry meanwhile.
TEST_F(FileSetTest, AReleaseThatWaitsForARereadKeepsItsEntriesUntilItEnds) {
    DirEntry* held = nullptr;
    FileSet* set = WriterBelowB(&held);
    ASSERT_NE(nullptr, set);
    DirListingCache* a = Cached("\\a");
    DirEntry* after = nullptr;
    UpdateHolder rereader{a, [&] {
                              TouchDirectory(fs, "\\a\\b");
                              fs->RefreshListing(a);
                              // Looked up inside the update, before the waiting release can go on.
                              // Afterwards the entry would be free and the pointer would prove
                              // nothing.
                              after = EntryNamed(a, "b");
                          }};
    ASSERT_TRUE(rereader.Start());
    // Runs into the listing the other task is updating and waits. This wait is what ends that
    // task's loop, so its re-read happens while the set's release is halfway through.
    Drop(set);
    ASSERT_TRUE(RunUntil([&] { return rereader.done; }));
    EXPECT_EQ(held, after) << "the entry stayed while the set still held it";
}

// While a set is being built (here: while it reads its base directory),
// another task re-reads a directory in which the set already holds an entry.
class RereadingFileSystem : public MemoryFileSystem {
public:
    RereadingFileSystem() : MemoryFileSystem("R:", 1) {}
    std::string trigger;  // the path whose reading starts the re-read
    std::function<void()> onRead;
    SortedVector* ReadDirectory(const FileNameString& path) override {
        if (onRead && trigger == path.CStr()) {
            // The member is cleared before the call, so the callback runs once even if it leads to
            // another read of the trigger path. The local copy keeps the function alive while it
            // runs.
            std::function<void()> once = onRead;
            onRead = nullptr;
            once();
        }
        // The actual read comes after the callback, so \a changes while the build is still waiting
        // for the contents of \a\b.
        return MemoryFileSystem::ReadDirectory(path);
    }
};

TEST_F(FileSetTest, ARefreshDuringTheBuildKeepsTheEntriesTheSetHoldsAlready) {
    RereadingFileSystem* rereading = new RereadingFileSystem;
    rereading->AddDirectory("\\a\\b");
    FileNameString a = MemPath(rereading, "\\a");
    // This reference lasts until the end of the test, so that the callback and the checks all
    // speak of one and the same listing.
    DirListingCache* listing = GetListingLocked(rereading, "\\a");
    ASSERT_NE(nullptr, listing);
    FileNameString b = MemPath(rereading, "b");
    DirEntry* before = listing->FindEntry(b);
    DirEntry* during = nullptr;
    rereading->trigger = "\\a\\b";
    rereading->onRead = [&]() {
        TouchDirectory(rereading, "\\a\\b");
        // The callback runs in the task that builds the set, yet it brackets the re-read with
        // BeginUpdate and EndUpdate as a separate task would.
        listing->BeginUpdate(nullptr);
        rereading->RefreshListing(listing);
        listing->EndUpdate(nullptr);
        during = listing->FindEntry(b);
    };
    FileSet* set = new FileSet;
    FileNameString path = MemPath(rereading, "\\a\\b\\new.txt");
    ASSERT_EQ(1, set->InitFromPath(rereading, path, kSetModeWriteOne, kOpEditor));
    path.Release();
    EXPECT_EQ(before, during) << "the re-read left the entry the set holds";
    EXPECT_EQ(1, set->HoldsEntry(listing, listing->FindEntry(b)));
    delete set;
    b.Release();
    a.Release();
    ReleaseListingLocked(rereading, listing);
    rereading->Release(0);
}

// The cursor stands on the first group; the removed directory's group is
// the last one, not the one after the cursor.
TEST_F(FileSetTest, RemovingADirectoryDropsItsOwnGroupWhereverTheCursorStands) {
    fs->AddFile("\\t\\b\\f.txt", "f");
    fs->AddDirectory("\\t\\c");
    int ok = 0;
    FileSet* set = Selection("M:\\t", kSetModeDelete, kOpDelete, kSetFlagContents, &ok);
    ASSERT_EQ(1, ok);
    // The groups are \t, \t\b and \t\c, in this order, with the one to be dropped at index 2.
    ASSERT_EQ(3, set->GroupCount());
    DirListingCache* b = Cached("\\t\\b");
    ASSERT_NE(nullptr, b);
    DirEntry* f = EntryNamed(b, "f.txt");
    ASSERT_NE(nullptr, f);
    set->First();

    FileNameString c = MemPath(fs, "\\t\\c");
    // The call is made with the file system locked and gets the set that is carrying out the
    // deletion, so the set's own group for \t\c goes too. The hold on f.txt in the other group
    // must survive this.
    fs->Lock();
    EXPECT_EQ(1, fs->RemoveDirectoryAndNotify(c, set));
    fs->Unlock();
    c.Release();
    EXPECT_EQ(nullptr, Cached("\\t\\c"));
    ASSERT_EQ(2, set->GroupCount());
    ASSERT_EQ(b, set->GroupAt(1)->listing) << "the group of \\t\\b stays";
    EXPECT_EQ(kEntryHeldExclusively, f->inUseCount);
    delete set;
    sets_.clear();
    // f and b are still valid after the set is gone: a listing without references stays cached, so
    // its count of 0 can be read.
    EXPECT_EQ(kEntryFree, f->inUseCount);
    EXPECT_EQ(0, b->refCount);
}

// A directory that contains itself, as a link or a crafted image can make
// one: every path \loop\loop\... names the same directory.
class LoopFileSystem : public MemoryFileSystem {
public:
    LoopFileSystem() : MemoryFileSystem("L:", 1) {}
    // Erases one leading "\loop", 5 characters, for as long as two stand at the front:
    // "\loop\loop\loop\f.txt" becomes "\loop\loop\f.txt" and then "\loop\f.txt". Returns a new
    // string with the case mode of the path, which the caller must release.
    static FileNameString Collapse(const FileNameString& path) {
        std::string text = path.CStr();
        while (text.rfind("\\loop\\loop", 0) == 0) text.erase(0, 5);
        FileNameString collapsed;
        collapsed.InitCStr(text.c_str(), path.caseMode);
        return collapsed;
    }
    SortedVector* ReadDirectory(const FileNameString& path) override {
        FileNameString collapsed = Collapse(path);
        SortedVector* entries = MemoryFileSystem::ReadDirectory(collapsed);
        // Adds the directory to its own contents. Since deeper paths collapse to "\loop", the
        // entry turns up again at each level and a walk would never meet a bottom. A null result
        // of the base class is passed on as it is.
        if (entries && std::string(collapsed.CStr()) == "\\loop") {
            FileNameString name = MemPath(this, "loop");
            DirEntry* self = new DirEntry(name);
            name.Release();
            self->isDirectory = 1;
            self->attributes = kEntryAttrDirectory;
            entries->Insert(self);
        }
        collapsed.Release();
        return entries;
    }
    // Collapses the path just as ReadDirectory does, so that a deep path the walk has reached by
    // listing can also be found as an entry.
    DirEntry* GetEntry(const FileNameString& path) override {
        FileNameString collapsed = Collapse(path);
        DirEntry* entry = MemoryFileSystem::GetEntry(collapsed);
        collapsed.Release();
        return entry;
    }
};

TEST_F(FileSetTest, AWalkIntoADirectoryThatContainsItselfEnds) {
    LoopFileSystem* loop = new LoopFileSystem;
    // The selection is given as the text "L:\loop", so the file system has to be registered to be
    // found by its root.
    RegisterFileSystem(loop);
    loop->AddFile("\\loop\\f.txt", "f");
    int ok = 0;
    Selection("L:\\loop", kSetModeRead, kOpFind, 0, &ok);
    EXPECT_EQ(0, ok);
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_EQ(0u, g_Shown[0].find(Text(712))) << g_Shown[0];
    // The depth limit has to end the walk. One read for each level gives about kMaxSetWalkDepth
    // reads, and the 3 leaves room for a few around the walk itself.
    EXPECT_LE(loop->CallCount(MemOp::ReadDirectory), kMaxSetWalkDepth + 3);
    // These sets belong to the loop file system, which is released below, so they must go first
    // and leave its registry empty.
    for (FileSet* set : sets_) delete set;
    sets_.clear();
    EXPECT_EQ(0, loop->GetOperationRegistry()->fileSets.count);
    loop->Lock();
    loop->Release(1);
}

// A file window: the listings it shows (the first is the one it is opened
// on) and the names marked in each.
struct FakeWindow {
    std::vector<DirListingCache*> listings;
    std::vector<std::vector<std::string>> marked;
    const char* shownPath = "";
    int several = 0;
    ListingListener listener;
    std::vector<int> events;
    FileSystem* fileSystem = nullptr;
    bool locked = false;
    std::function<void()> afterMarks;  // runs once, after the marks were handed out

    // The hook functions get no pointer to the window, so they reach it through this static. One
    // window can be installed at a time.
    static FakeWindow* window;
    static int Callback(uintptr_t, ListingEvent* event) {
        window->events.push_back(event->code);
        return 0;
    }
    static int Find(WindowBase*, int32_t, const RcString&, int32_t* serial) {
        *serial = 77;
        return 1;
    }
    static int Lock(int32_t serial, SelectionWindowView* view) {
        if (serial != 77) return 0;
        window->locked = true;
        view->fileSystem = window->fileSystem;
        view->innerPath.AssignCStr(window->shownPath);
        view->busy = 0;
        view->listsSeveral = window->several;
        view->markState = 0;
        // Handing out the listener lets the set name this window as the sender of its in-use
        // changes, so that the window is not notified of them.
        view->listener = &window->listener;
        return 1;
    }
    static void Unlock(int32_t) { window->locked = false; }
    static SortedVector* Listings(int32_t) {
        SortedVector* list = new SortedVector;
        // Not owning: destroying the vector leaves the listings alone, whose references the window
        // keeps until Close.
        list->Init(kVectorNotOwning);
        for (DirListingCache* listing : window->listings) list->Append(listing);
        return list;
    }
    static SortedVector* Marked(int32_t, DirListingCache* listing) {
        SortedVector* list = new SortedVector;
        list->Init(kVectorNotOwning, CompareEntriesDirsFirst, 0);
        for (size_t i = 0; i < window->listings.size(); ++i) {
            // marked runs parallel to listings, so the names at index i belong to the listing at
            // index i. A name that is no longer listed is left out of the result.
            if (window->listings[i] != listing) continue;
            for (const std::string& name : window->marked[i]) {
                FileNameString n = MemPath(window->fileSystem, name.c_str());
                DirEntry* entry = listing->FindEntry(n);
                n.Release();
                if (entry) list->Insert(entry);
            }
        }
        // Runs when the vector is complete but the set has not received it yet, so a re-read
        // started here can make the collected entry pointers stale. The hook is cleared first so
        // that it fires once.
        if (window->afterMarks) {
            std::function<void()> once = window->afterMarks;
            window->afterMarks = nullptr;
            once();
        }
        return list;
    }

    void Show(FileSystem* shown, const char* path, std::vector<std::string> names) {
        fileSystem = shown;
        FileNameString p = MemPath(shown, path);
        shown->Lock();
        // The reference taken here under the file system's lock is kept until Close returns it.
        DirListingCache* listing = shown->GetListing(p, 0);
        shown->Unlock();
        p.Release();
        listings.push_back(listing);
        marked.push_back(names);
        // The window listens on its first listing only, and Close takes the listener off that same
        // one.
        if (listings.size() == 1) {
            listener.callback = Callback;
            listener.context = 1;
            listing->AddListener(&listener);
        }
    }
    void Install() {
        window = this;
        g_FileSetWindowHooks.findSelectionWindow = Find;
        g_FileSetWindowHooks.lockWindow = Lock;
        g_FileSetWindowHooks.unlockWindow = Unlock;
        g_FileSetWindowHooks.windowListings = Listings;
        g_FileSetWindowHooks.markedEntries = Marked;
    }
    void Close() {
        // The listener goes while the listing is still referenced. The tests drop their set before
        // they call this, since the set uses the same listings.
        listings[0]->RemoveListener(&listener);
        for (DirListingCache* listing : listings) {
            fileSystem->Lock();
            fileSystem->ReleaseListing(listing);
            fileSystem->Unlock();
        }
        listings.clear();
    }
};
FakeWindow* FakeWindow::window = nullptr;

TEST_F(FileSetTest, ASetFromAWindowTakesItsMarksWithoutTellingTheWindowItself) {
    fs->AddFile("\\win\\a.txt", "a");
    fs->AddFile("\\win\\b.txt", "b");
    fs->AddFile("\\win\\c.txt", "c");
    FakeWindow window;
    window.shownPath = "\\win";
    window.Show(fs, "\\win", {"a.txt", "c.txt"});
    window.Install();

    FileSet* set = Keep(new FileSet);
    RcString p;
    p.InitCStr("M:\\win");
    ASSERT_EQ(1, set->InitFromSelection(p, kSetModeDelete, kOpDelete, nullptr, nullptr, 5, 0));
    p.Release();
    EXPECT_EQ(kSourceWindowMarks, set->sourceKind);
    // The window may be locked only while its state is read, so it has to be free again when the
    // init returns.
    EXPECT_FALSE(window.locked);
    EXPECT_EQ(2, set->topLevelFiles);
    EXPECT_EQ("a.txt", Name(set->FirstFile()));
    EXPECT_EQ(kEntryHeldExclusively, set->Current()->inUseCount);
    EXPECT_EQ("c.txt", Name(set->NextFile()));
    // Taking a.txt and c.txt exclusively changes their in-use state. The window the marks come
    // from must not get that event, though it listens on this listing.
    for (int code : window.events) EXPECT_NE(kEventInUseChanged, code) << "the sender is skipped";

    delete set;
    sets_.clear();
    window.Close();
}

// A search-result window lists \s (where the search began) and the
// directories below it in which it found something.
TEST_F(FileSetTest, ASetFromAWindowOfSeveralDirectoriesGroupsThemByDirectory) {
    fs->AddFile("\\s\\x.txt", "x");
    fs->AddFile("\\s\\a\\one.txt", "1");
    fs->AddFile("\\s\\a\\two.txt", "22");
    fs->AddFile("\\s\\b\\three.txt", "333");
    FakeWindow window;
    window.shownPath = "\\s";
    window.several = 1;
    // No marks here, but the directory has to come first, as the one the window is opened on.
    window.Show(fs, "\\s", {});
    window.Show(fs, "\\s\\a", {"one.txt", "two.txt"});
    window.Show(fs, "\\s\\b", {"three.txt"});
    window.Install();

    FileSet* set = Keep(new FileSet);
    RcString p;
    p.InitCStr("M:\\s");
    ASSERT_EQ(1, set->InitFromSelection(p, kSetModeDelete, kOpDelete, nullptr, nullptr, 5, 0));
    p.Release();
    EXPECT_EQ(1, set->multiDirectory);
    EXPECT_EQ(kSetModeChanges | kSetModeUsesDirectory, set->mode) << "directories are only used";
    // \s has a group although nothing in it is marked, because it carries the entries a and b of
    // the other two directories. x.txt is not marked, so 3 files and 1 + 2 + 3 = 6 bytes are
    // counted.
    ASSERT_EQ(3, set->GroupCount());
    EXPECT_EQ("\\s", PathOf(set->GetFirstListing()));
    EXPECT_EQ(3, set->allFiles);
    EXPECT_EQ(6, set->totalSize);
    EXPECT_EQ("a", Name(set->FirstEntry())) << "each directory's own entry stands in its parent's group";
    EXPECT_EQ(0, set->FirstEntry()->inUseCount) << "and is not held";
    EXPECT_EQ("one.txt", Name(set->FirstFile()));
    EXPECT_EQ(kEntryHeldExclusively, set->Current()->inUseCount);
    EXPECT_EQ("two.txt", Name(set->NextFile()));
    EXPECT_EQ("three.txt", Name(set->NextFile()));

    delete set;
    sets_.clear();
    window.Close();
}

// A marked file grows after the window named its marks and before the set
// holds the window's listing (the background job re-reads it meanwhile):
// the set holds the entry that is listed now.
TEST_F(FileSetTest, ASetFromAWindowTakesTheMarkedEntriesAsTheyAreOnceItHoldsTheListing) {
    for (int several = 0; several <= 1; ++several) {
        SCOPED_TRACE(several);
        // In the second round this puts a.txt back from "grown" to "a", so that it can grow again.
        fs->AddFile("\\win\\a.txt", "a");
        fs->AddFile("\\win\\b.txt", "b");
        FakeWindow window;
        window.shownPath = "\\win";
        window.several = several;
        window.Show(fs, "\\win", {"a.txt"});
        window.Install();
        DirListingCache* listing = window.listings[0];
        UpdateHolder rereader{listing, [&] {
                                  fs->AddFile("\\win\\a.txt", "grown");
                                  fs->RefreshListing(listing);
                              }};
        // The order aimed at: Marked collects a.txt with 1 byte, the other task takes the listing,
        // and the set has to wait for it. That wait lets the task write "grown" and re-read, so
        // the set gets the listing when a.txt has 5 bytes.
        window.afterMarks = [&] { rereader.Start(); };

        FileSet* set = Keep(new FileSet);
        RcString p;
        p.InitCStr("M:\\win");
        ASSERT_EQ(1, set->InitFromSelection(p, kSetModeDelete, kOpDelete, nullptr, nullptr, 5, 0));
        p.Release();
        // The task works on rereader through a pointer, so it must have finished before the loop
        // body ends.
        ASSERT_TRUE(RunUntil([&] { return rereader.done; }));
        DirEntry* a = EntryNamed(listing, "a.txt");
        ASSERT_NE(nullptr, a);
        EXPECT_EQ(5, a->size);
        EXPECT_EQ(kEntryHeldExclusively, a->inUseCount);
        EXPECT_EQ(a, set->FirstFile());
        Drop(set);
        // The entry can still be read after the set is dropped, because the window keeps its
        // reference to the listing until Close.
        EXPECT_EQ(kEntryFree, a->inUseCount);
        window.Close();
    }
}

// The native drive W: (the build folder under Wine).
class NativeFileSetTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetListingHooks();
        ResetFileSetWindowHooks();
        // Set after the reset, which would undo it. Messages then end up in g_Shown, where the
        // tests read them.
        g_FileSetWindowHooks.showMessage = CaptureMessage;
        g_Shown.clear();
        scratch_.Open("file-set-scratch");
        fs_ = scratch_.FileSystemOf();
    }
    void TearDown() override {
        // Cleans up even after a test that stopped at a failed assertion; for names that do not
        // exist the calls just fail and the results are ignored. \one\two goes before \one because
        // RemoveDirectoryA removes only empty directories.
        DeleteFileA(Host("\\held.txt").c_str());
        RemoveDirectoryA(Host("\\one\\two").c_str());
        RemoveDirectoryA(Host("\\one").c_str());
        scratch_.Close();
        ResetFileSetWindowHooks();
        ResetListingHooks();
        TaskSystemTest::TearDown();
    }
    // Host names a scratch file for the Windows calls, Inner names it inside fs_. The string from
    // Inner has to be released by the caller.
    std::string Host(const char* name) { return scratch_.Host(name); }
    FileNameString Inner(const char* name) { return MemPath(fs_, scratch_.Inner(name).c_str()); }

    NativeScratch scratch_;
    FileSystem* fs_ = nullptr;
};

TEST_F(NativeFileSetTest, HoldsARealFileAndCreatesRealDirectories) {
    // CREATE_NEW fails if the file is already there, so a leftover stops the test here. The share
    // mode 0 keeps others out until the handle is closed, which is why it is closed before a set
    // is built.
    HANDLE file = CreateFileA(Host("\\held.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, "12345", 5, &written, nullptr);
    CloseHandle(file);

    FileSet reader;
    FileNameString path = Inner("\\held.txt");
    ASSERT_EQ(1, reader.InitFromPath(fs_, path, kSetModeRead, kOpViewer));
    EXPECT_EQ(5, reader.totalSize);
    FileSet writer;
    // The reader still holds held.txt, so a writer for the same file is refused and the message
    // names it.
    EXPECT_EQ(0, writer.InitFromPath(fs_, path, kSetModeWriteOne, kOpEditor));
    path.Release();
    ASSERT_EQ(1u, g_Shown.size());
    EXPECT_TRUE(Contains(g_Shown[0], "held.txt")) << g_Shown[0];
    reader.ReleaseAll();

    FileSet maker;
    path = Inner("\\one\\two\\new.txt");
    ASSERT_EQ(1, maker.InitFromPath(fs_, path, kSetModeWriteOne, kOpCreateDirectory));
    path.Release();
    EXPECT_EQ(1, maker.CreateMissingDirectories());
    // Asks Windows and not fs_, so a directory that existed merely in a cached listing would not
    // pass.
    const DWORD attributes = GetFileAttributesA(Host("\\one\\two").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
    maker.ReleaseAll();
}

}  // namespace

namespace {

TEST_F(FileSetTest, SmallHelpersAnswerFromTheRegisteredFileSystems) {
    MemoryFileSystem* exact = MemoryFileSystem::Create("S:", 2, true);
    MemoryFileSystem* image = MemoryFileSystem::Create("M:\\DISK.VEL:", 1, true);
    image->SetKindForTest(kFsKindDiskImage);
    image->SetCompressionKindForTest(1);
    struct CaseMode {
        const char* path;
        int32_t mode;
    };
    // S: answers with its own mode 2, and a path inside the image with the mode of the image. Q:
    // is not registered and gets 1.
    const CaseMode modes[] = {{"S:\\a\\b", 2}, {"M:\\x", 1}, {"Q:\\none", 1}, {"M:\\DISK.VEL:\\in", 1}};
    for (const CaseMode& c : modes) {
        RcString path;
        path.InitCStr(c.path);
        EXPECT_EQ(c.mode, GetCaseModeForPath(path)) << c.path;
        path.Release();
    }
    struct Icon {
        const char* root;
        int large;
        int32_t id;
    };
    const Icon icons[] = {
        {"M:\\DISK.VEL:", 0, 9070}, {"M:\\DISK.VEL:", 1, 9071},  // registered image
        {"C:\\other.vel:", 0, 9070},                             // unregistered: by its name
        {"C:\\a.zip:", 0, 9063},    {"C:\\a.zip:", 1, 9069},
    };
    for (const Icon& c : icons) {
        RcString root;
        root.InitCStr(c.root);
        EXPECT_EQ(c.id, GetRootIconId(root, c.large)) << c.root << " large " << c.large;
        root.Release();
    }

    EXPECT_EQ(1, image->ShowsPackedSizes());
    EXPECT_EQ(0, fs->ShowsPackedSizes()) << "no compression";
    fs->SetCompressionKindForTest(1);
    EXPECT_EQ(1, fs->ShowsPackedSizes());
    // The setting is global, so it is saved and put back below, like the compression kind of fs,
    // to keep the change out of later tests.
    const int32_t saved = g_NumericSettings[8];
    g_NumericSettings[8] |= 4;
    EXPECT_EQ(0, fs->ShowsPackedSizes()) << "a drive root while compressed sizes are not read";
    // The same bit leaves the disk image unaffected: it goes on showing packed sizes while the
    // drive root does not.
    EXPECT_EQ(1, image->ShowsPackedSizes());
    g_NumericSettings[8] = saved;
    fs->SetCompressionKindForTest(0);
    image->Release(0);
    exact->Release(0);
}

}  // namespace
