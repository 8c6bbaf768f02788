// The catalog of an archive: display names of stored names, unique names in
// a directory, implicit directories and directories stored twice, and the
// listing methods over it.
#include "archive/archive_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/memory_layout.h"
#include "fs/listing/dir_entry.h"
#include "tests/archive/support/archive_fixture.h"
#include "tests/support/hostile_entry_names.h"

// Checks how stored names, given as raw bytes, turn into the names and directory tree an archive
// shows. The archive tests open a container made from a list of fake records, then query archive_
// through listings, paths and node lookups. Where the stored form matters too, a test writes one
// more member, runs the write-backs and reads the records back. The two index tests need no
// container: they build nodes by hand and check lookups against their own record of what was added
// and removed. The last test swaps the heap function, which is shared state, and must put it back
// before it checks its results.
uint32_t FakeClock::now = 0;

namespace {

// The bytes are passed with their length, so a name with a zero byte inside arrives whole. The
// text is copied out before Release gives up the name.
std::string DisplayOf(const std::string& raw) {
    FileNameString name = MakeEntryDisplayName(reinterpret_cast<const uint8_t*>(raw.data()), int32_t(raw.size()));
    std::string text = Str(name);
    name.Release();
    return text;
}

// Returns the names in the order ReadDirectory delivers them, so the comparisons in the tests
// check the sort order as well. A failed read gives an empty list, which a caller cannot tell from
// an empty directory.
std::vector<std::string> ListNames(FileSystem* fs, const char* path) {
    std::vector<std::string> names;
    ArcPath dir(path);
    fs->Lock();
    SortedVector* entries = fs->ReadDirectory(dir);
    fs->Unlock();
    if (entries == nullptr) return names;
    for (int32_t i = 0; i < entries->Count(); ++i) {
        names.push_back(Str(static_cast<DirEntry*>(entries->GetAt(i))->name));
    }
    // Frees the vector together with its entries; the names were copied into strings above.
    DeleteDirEntryVector(entries);
    return names;
}

// The raw side is a std::string and not a char pointer because one case holds a zero byte.
struct NameCase {
    std::string raw;
    std::string shown;
};

class CatalogTest : public ArchiveTest {};

TEST_F(CatalogTest, StoredNamesBecomeSafeDisplayNames) {
    const std::string noName = Str(GetText(326));
    const NameCase cases[] = {
        {"README", "README"},
        {"A*B", "A_B"},
        {"   ", noName},
        {" . .", noName},
        {"..", noName},
        {".", noName},
        {"name. ", "name"},
        {"a:b", "a_b"},
        {"x\\y", "x_y"},
        {"CON", "_CON"},
        {"lpt1.txt", "_lpt1.txt"},
        {std::string("a\0b", 3), "a_b"},
        {"", noName},
    };
    for (const NameCase& c : cases) EXPECT_EQ(DisplayOf(c.raw), c.shown) << "raw '" << c.raw << "'";
}

TEST_F(CatalogTest, HostileNamesBecomeTheSharedRulesNames) {
    const std::string noName = Str(GetText(326));
    int count = 0;
    const HostileEntryName* names = HostileEntryNames(&count);
    for (int i = 0; i < count; ++i) {
        const HostileEntryName& c = names[i];
        // Starts at -1, a value no case expects, so a call that leaves it unwritten fails the
        // check below.
        int32_t changed = -1;
        Text stored(c.stored);
        FileNameString name = MakeAnsiEntryDisplayName(stored, &changed);
        EXPECT_EQ(c.name == kNoSafeName ? noName : c.name, Str(name)) << "'" << c.stored << "'";
        // An empty stored name has nothing to change: it is shown by its
        // stand-in alone.
        EXPECT_EQ(c.name != c.stored && !c.stored.empty() ? 1 : 0, changed) << "'" << c.stored << "'";
        name.Release();
    }
}

// The counter replaces everything from the first dot on, so "a.b.cd" becomes "a.000" and
// "ARC.TAR.GZ" with 1 becomes "ARC.001". It is written as three base-36 digits: 37 is 1 * 36 + 1,
// hence "011", and 46655 is 36 * 36 * 36 - 1, hence "ZZZ", the highest value three digits can
// hold.
TEST_F(CatalogTest, ClashingNamesGetACounterInBase36) {
    struct Case {
        const char* name;
        int32_t counter;
        const char* result;
    } cases[] = {
        {"README", 0, "README.000"},  {"NOTES.TXT", 0, "NOTES.000"}, {"a.b.cd", 0, "a.000"},
        {"ARC.TAR.GZ", 1, "ARC.001"}, {"X.ABC", 37, "X.011"},       {"X.ABC", 46655, "X.ZZZ"},
    };
    for (const auto& c : cases) {
        FakeEntry entry(reinterpret_cast<const uint8_t*>(c.name), int32_t(strlen(c.name)));
        entry.MakeNameUnique(c.counter);
        EXPECT_EQ(Str(entry.displayName), c.result) << c.name << " " << c.counter;
    }
}

TEST_F(CatalogTest, NamesThatCompareEqualWithoutCaseAreMadeUnique) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "README", "1"},
                                    {kFakeTypeFile, "readme", "2"},
                                    {kFakeTypeFile, "ReadMe", "3"},
                                    {kFakeTypeFile, "NOTES.TXT", "4"},
                                    {kFakeTypeFile, "NOTES.TXT", "5"},
                                    {kFakeTypeFile, "A*B", "6"}}));
    // The first of several clashing names keeps its form and later ones get counters. "readme"
    // takes 000; "ReadMe" ends up with 001 because ReadMe.000 would again equal readme.000 without
    // case. The letters before the dot stay as that member stored them.
    EXPECT_EQ(ListNames(archive_, ""),
              (std::vector<std::string>{"A_B", "NOTES.000", "NOTES.TXT", "README", "readme.000", "ReadMe.001"}));
    // Each shown name reaches its own member.
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\ReadMe.001", &bytes));
    EXPECT_EQ(bytes, "3");
    ASSERT_TRUE(ReadMember("\\NOTES.000", &bytes));
    EXPECT_EQ(bytes, "5");
    // Renaming for a clash is silent: neither opening nor reading the archive tells the user about
    // it.
    EXPECT_TRUE(messages().empty());
}

TEST_F(CatalogTest, ImplicitDirectoriesAppearAndAStoredOneTakesOver) {
    // The file comes first, so both a and a\b must be made up from its path. The record for "a/"
    // arrives afterwards and has to take over the node that already exists.
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a/b/c.txt", "abc"},
                                    {kFakeTypeDirectory, "a/", "", 0x11, 12345}}));
    EXPECT_EQ(ListNames(archive_, ""), std::vector<std::string>{"a"});
    EXPECT_EQ(ListNames(archive_, "\\a"), std::vector<std::string>{"b"});
    EXPECT_EQ(ListNames(archive_, "\\a\\b"), std::vector<std::string>{"c.txt"});

    ArcPath a("\\a");
    ArcPath b("\\a\\b");
    ArchiveEntry* stored = archive_->FindEntry(a);
    ASSERT_NE(nullptr, stored);
    // kImplicitDataOffset marks an entry that was made up from a longer path. A different value
    // here shows that the entry of a now comes from its own record, while a\b below still carries
    // the mark.
    EXPECT_NE(stored->dataOffset, kImplicitDataOffset);
    // Entry and node point at each other, and both links must follow when the stored entry
    // replaces the implicit one.
    EXPECT_EQ(stored->ownNode, archive_->FindNode(a));
    EXPECT_EQ(stored->ownNode->entry, stored);
    EXPECT_EQ(archive_->FindEntry(b)->dataOffset, kImplicitDataOffset);
    EXPECT_TRUE(archive_->FindNode(b)->HasNoStoredEntry());
    EXPECT_FALSE(archive_->FindNode(a)->HasNoStoredEntry());
    // The stored entry's own attributes and time show.
    EXPECT_EQ(archive_->GetAttributes(a), 0x11);
    // The caller owns the returned entry, hence the delete below.
    DirEntry* entry = archive_->GetEntry(a);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->IsDirectory());
    EXPECT_EQ(entry->lastWriteTime.Value(), 12345u);
    EXPECT_EQ(entry->subdirState, kSubdirsPresent);
    delete entry;
    // Three nodes: the root, a, a\b; a's node was not made twice.
    EXPECT_EQ(archive_->Catalog().Count(), 3);
}

TEST_F(CatalogTest, ADirectoryStoredTwiceKeepsTheFirstAndGoesLooseWithItsWholePath) {
    // The two records differ in attributes and time, so the attribute check below can tell which
    // one won: 0x10 is the first, 0x12 the second.
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeDirectory, "d/e/", "", 0x10, 1},
                                    {kFakeTypeDirectory, "d/e/", "", 0x12, 2},
                                    {kFakeTypeFile, "d/e/f", "x"}}));
    EXPECT_EQ(ListNames(archive_, "\\d"), std::vector<std::string>{"e"});
    ArcPath e("\\d\\e");
    EXPECT_EQ(archive_->GetAttributes(e), 0x10);
    ASSERT_EQ(archive_->LooseEntries().Count(), 1);
    const ArchiveEntry* loose = static_cast<const ArchiveEntry*>(archive_->LooseEntries().GetAt(0));
    // The loose entry has no node that would supply its directory, so its raw name holds the whole
    // path. The closing separator is gone, and the prefix length of 2 covers "d/", the part before
    // its own name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loose->rawName), size_t(loose->rawNameLength)), "d/e");
    EXPECT_EQ(loose->rawPrefixLength, 2);
    EXPECT_EQ(loose->ownNode, nullptr);
    // As the name already holds the full path, the parent is the catalog's first node and not the
    // node of d.
    EXPECT_EQ(loose->parentNode, archive_->Catalog().GetAt(0));

    // The write-back stores it again.
    ASSERT_TRUE(WriteMember("\\d\\new", "n"));
    RunWriteBacks();
    int directories = 0;
    for (const FakeRecord& r : StoredRecords()) {
        if (r.name == "d/e/") ++directories;
    }
    // One record comes from the catalog and one from the loose list; a count of 1 would mean that
    // the duplicate was lost.
    EXPECT_EQ(directories, 2);
}

// A stored directory whose name clashes with a file before it is shown under
// its unique name, and that name leads into it.
TEST_F(CatalogTest, AStoredDirectoryRenamedForAClashIsReachedUnderItsNewName) {
    // "README/" clashes with the file "readme" and is shown as README.000. The third record still
    // says "README/", so its parent must be looked up by stored path, not by shown name.
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "readme", "file"},
                                    {kFakeTypeDirectory, "README/", "", 0x10},
                                    {kFakeTypeFile, "README/inner.txt", "inner"}}));
    EXPECT_EQ(ListNames(archive_, ""), (std::vector<std::string>{"readme", "README.000"}));
    EXPECT_EQ(ListNames(archive_, "\\README.000"), std::vector<std::string>{"inner.txt"});
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\README.000\\inner.txt", &bytes));
    EXPECT_EQ(bytes, "inner");
    ASSERT_TRUE(ReadMember("\\readme", &bytes));
    EXPECT_EQ(bytes, "file");
    // The write-back stores the directory and its member under their own
    // stored names.
    ASSERT_TRUE(WriteMember("\\new", "n"));
    RunWriteBacks();
    std::vector<std::string> names;
    for (const FakeRecord& r : StoredRecords()) names.push_back(r.name);
    // The comparison includes the order: the new member comes first, and the directory stays ahead
    // of its content. No ".000" may reach the container.
    EXPECT_EQ(names, (std::vector<std::string>{"new", "readme", "README/", "README/inner.txt"}));
}

TEST_F(CatalogTest, NamesThatWouldLeaveTheirDirectoryStayInside) {
    const std::string noName = Str(GetText(326));
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "../../evil.txt", "e"},
                                    {kFakeTypeFile, "/abs", "a"},
                                    {kFakeTypeFile, "C:/x", "c"}}));
    // ".." and the empty component become directories named by text 326,
    // the drive colon a plain character.
    EXPECT_EQ(ListNames(archive_, ""), (std::vector<std::string>{"C_", noName, noName + ".000"}));
    std::string bytes;
    EXPECT_TRUE(ReadMember(("\\" + noName + "\\" + noName + "\\evil.txt").c_str(), &bytes));
    EXPECT_EQ(bytes, "e");
    EXPECT_TRUE(ReadMember(("\\" + noName + ".000\\abs").c_str(), &bytes));
    EXPECT_EQ(bytes, "a");
    EXPECT_TRUE(ReadMember("\\C_\\x", &bytes));
    EXPECT_EQ(bytes, "c");
}

TEST_F(CatalogTest, ListingShowsSizesAttributesAndSubdirectoryStates) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "big.txt", std::string(300, 'x'), 0x21, 777},
                                    {kFakeTypeFile, "sub/in.zip", "z"},
                                    {kFakeTypeFile, "plain/f", "f"}}));
    ArcPath root("");
    archive_->Lock();
    SortedVector* entries = archive_->ReadDirectory(root);
    archive_->Unlock();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(entries->Count(), 3);
    for (int32_t i = 0; i < entries->Count(); ++i) {
        const DirEntry* entry = static_cast<const DirEntry*>(entries->GetAt(i));
        const std::string name = Str(entry->name);
        if (name == "big.txt") {
            EXPECT_EQ(entry->size, 300);
            EXPECT_EQ(entry->packedSize, -1);  // stored: not smaller
            EXPECT_EQ(entry->attributes, 0x21);
            EXPECT_EQ(entry->lastWriteTime.Value(), 777u);
            // The fake record gives one time, which becomes the last write time; the creation time
            // stays unset.
            EXPECT_FALSE(entry->creationTime.IsSet());
        } else {
            EXPECT_TRUE(entry->IsDirectory()) << name;
            EXPECT_EQ(entry->packedSize, -1);
            EXPECT_EQ(entry->subdirState, name == "sub" ? kSubdirsPresent : kSubdirsNone) << name;
        }
    }
    DeleteDirEntryVector(entries);
    ArcPath sub("\\sub");
    EXPECT_EQ(archive_->HasSubdirsUncached(sub), 1);
    ArcPath missing("\\nothing");
    // A missing directory gives null plus an error code, unlike an empty one, so callers must
    // check the pointer before using the list.
    EXPECT_EQ(archive_->ReadDirectory(missing), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
}

TEST_F(CatalogTest, LookupsOfMissingEntriesFailWithTheirCodes) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "data"}}));
    ArcPath missing("\\g");
    ArcPath file("\\f");
    // The failure value depends on the method: -1 for attributes, null for an entry, 0 for a
    // fingerprint and all bits set for space. The task error tells the reason where one is
    // checked.
    EXPECT_EQ(archive_->GetAttributes(missing), -1);
    EXPECT_EQ(TakeTaskError(1), kErrAttributesFailed);
    EXPECT_EQ(archive_->GetEntry(missing), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrEntryNotFound);
    // The fingerprint is the CRC-32 of the content turned into a signed number, so it may well be
    // negative.
    EXPECT_EQ(archive_->GetFingerprint(file), int32_t(ComputeCrc32(reinterpret_cast<const uint8_t*>("data"), 4)));
    EXPECT_EQ(archive_->GetFingerprint(missing), 0);
    EXPECT_EQ(archive_->GetSpace(0), ~uint64_t{0});
    EXPECT_EQ(TakeTaskError(1), kErrCapacityUnknown);
    ArcPath root("");
    // The root has no record of its own, yet answers with the directory attribute.
    EXPECT_EQ(archive_->GetAttributes(root), 0x10);
}

// Directory nodes built by hand, with their entries: a tree of three
// thousand directories (each node's parent lies earlier in the list).
class IndexedTree {
public:
    explicit IndexedTree(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            // Gives each node up to four children. Node 5 has the parent (5 - 1) / 4 = 1 and node
            // 1 the parent 0, so its stored path is "d0/d1/d5/". The result is below i for every i
            // above 0, so the parent already exists.
            CatalogNode* parent = i == 0 ? &root_ : nodes_[size_t((i - 1) / 4)].get();
            const std::string name = "d" + std::to_string(i);
            entries_.emplace_back(new ArchiveEntry(reinterpret_cast<const uint8_t*>(name.data()), int32_t(name.size())));
            nodes_.emplace_back(new CatalogNode(parent, entries_.back().get(), '/'));
        }
    }
    CatalogNode* Root() { return &root_; }
    CatalogNode* Node(size_t i) { return nodes_[i].get(); }
    size_t Count() const { return nodes_.size(); }
    // Stored paths are bytes with a length and end in the separator; the root's is empty.
    static std::string RawOf(const CatalogNode* node) {
        return std::string(reinterpret_cast<const char*>(node->rawPath), size_t(node->rawPathLength));
    }
    static CatalogNode* Find(const CatalogRawPathIndex& index, const std::string& raw) {
        return index.Find(reinterpret_cast<const uint8_t*>(raw.data()), int32_t(raw.size()));
    }

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // nodes go before the entries and the root they point to. The unique_ptrs keep the addresses
    // stable while the vectors grow.
    CatalogNode root_;
    std::vector<std::unique_ptr<ArchiveEntry>> entries_;
    std::vector<std::unique_ptr<CatalogNode>> nodes_;
};

TEST_F(CatalogTest, StoredPathIndexFindsEveryNodeThroughAddsAndRemovals) {
    IndexedTree tree(3000);
    CatalogRawPathIndex index;
    // Asked before the root is added: an empty index must answer null even for the empty path.
    EXPECT_EQ(nullptr, IndexedTree::Find(index, ""));
    index.Add(tree.Root());
    for (size_t i = 0; i < tree.Count(); ++i) index.Add(tree.Node(i));
    EXPECT_EQ(int32_t(tree.Count()) + 1, index.Count());

    // Two thirds leave in a scrambled order, one in three of them comes back.
    std::vector<size_t> order;
    for (size_t i = 0; i < tree.Count(); ++i) order.push_back(i);
    // The fixed seed makes the order repeat from run to run, so a failure can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<bool> present(tree.Count(), true);
    // In each group of nine positions 0, 3 and 6 are left alone, 4 is removed and added again, and
    // the other five stay out. For 3000 nodes this leaves 1000 + 333 present, and the root.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k % 3 == 0) continue;
        index.Remove(tree.Node(order[k]));
        present[order[k]] = false;
        if (k % 3 == 1 && k % 9 == 4) {
            index.Add(tree.Node(order[k]));
            present[order[k]] = true;
        }
    }
    // Removing a node that is not there changes nothing.
    index.Remove(tree.Node(order[1]));

    // Starts at 1 for the root, which was not removed.
    int32_t live = 1;
    EXPECT_EQ(tree.Root(), IndexedTree::Find(index, ""));
    for (size_t i = 0; i < tree.Count(); ++i) {
        SCOPED_TRACE(IndexedTree::RawOf(tree.Node(i)));
        EXPECT_EQ(present[i] ? tree.Node(i) : nullptr, IndexedTree::Find(index, IndexedTree::RawOf(tree.Node(i))));
        if (present[i]) ++live;
    }
    EXPECT_EQ(live, index.Count());
    // Only whole stored paths match: without the separator, or cut short.
    const std::string raw = IndexedTree::RawOf(tree.Node(2000));
    EXPECT_EQ(nullptr, IndexedTree::Find(index, raw.substr(0, raw.size() - 1)));
    EXPECT_EQ(nullptr, IndexedTree::Find(index, "d0/d1"));
}

TEST_F(CatalogTest, StoredPathIndexFollowsARenamedNodeAndPrefersTheLastOfTwinPaths) {
    IndexedTree tree(40);
    CatalogRawPathIndex index;
    for (size_t i = 0; i < tree.Count(); ++i) index.Add(tree.Node(i));
    // d5 (below d1 below d0) becomes e5: removed under its old bytes, added
    // under the new ones.
    CatalogNode* moved = tree.Node(5);
    const std::string oldRaw = IndexedTree::RawOf(moved);
    ASSERT_EQ("d0/d1/d5/", oldRaw);
    // The index finds a node by its stored bytes, so it has to leave before they change;
    // afterwards its old place could no longer be worked out from the node.
    index.Remove(moved);
    FileNameString display;
    display.InitCStr("\\d0\\d1\\e5", 1);
    const uint8_t newRaw[] = {'d', '0', '/', 'd', '1', '/', 'e', '5', '/'};
    // Both prefix lengths are the full lengths, so the whole of each path is replaced. The display
    // path has no closing separator, while the nine raw bytes include theirs.
    moved->ReplacePathPrefix(moved->displayPath.GetLength(), display, moved->rawPathLength, newRaw, 9);
    display.Release();
    index.Add(moved);
    EXPECT_EQ(nullptr, IndexedTree::Find(index, oldRaw));
    EXPECT_EQ(moved, IndexedTree::Find(index, "d0/d1/e5/"));
    EXPECT_EQ(int32_t(tree.Count()), index.Count());

    // Two nodes with the same stored path (a clash renamed one of them):
    // the one last in display-path order answers, whichever came first.
    CatalogNode* twin = tree.Node(6);
    ASSERT_EQ("d0/d1/d6/", IndexedTree::RawOf(twin));
    // Gets the same raw name as node 6 but another display name, so the stored paths are equal
    // while "d6.000" sorts after "d6".
    ArchiveEntry other(reinterpret_cast<const uint8_t*>("d6"), 2);
    FileNameString unique;
    unique.InitCStr("d6.000", 1);
    other.SetDisplayName(unique);
    unique.Release();
    CatalogNode second(tree.Node(1), &other, '/');
    index.Add(&second);
    EXPECT_EQ(&second, IndexedTree::Find(index, "d0/d1/d6/"));
    // Removal must pick this very node and not just any with an equal path, or the twin would
    // vanish instead.
    index.Remove(&second);
    EXPECT_EQ(twin, IndexedTree::Find(index, "d0/d1/d6/"));
    // Repeats the check with the twin added last, so that the order of adding cannot be what
    // decides.
    index.Remove(twin);
    index.Add(&second);
    index.Add(twin);
    EXPECT_EQ(&second, IndexedTree::Find(index, "d0/d1/d6/"));
}

// Refuses just the request for the emergency reserve and serves other sizes, so the low-memory
// state arises without real shortage.
void* NoReserveHeap(size_t size) { return size == memlayout::kEmergencyReserve ? nullptr : malloc(size); }

TEST_F(CatalogTest, ReadDirectoryUnderLowMemoryReportsAndReturnsNothing) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "data"}}));
    // Comes before the swap, so that the reserve has to be requested again while the refusing heap
    // is in place.
    ExitMemory();
    SetHeapAllocatorForTesting(NoReserveHeap);
    ArcPath root("");
    SortedVector* entries = archive_->ReadDirectory(root);
    // The results are kept in locals and checked after the heap is restored, so a failing check
    // does not leave the refusing heap to later tests.
    const int32_t error = TakeTaskError(1);
    SetHeapAllocatorForTesting(nullptr);
    EXPECT_FALSE(IsMemoryLow());
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(error, kErrNoMemoryWhileReading);
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrNotEnoughMemory)));
}

}  // namespace
