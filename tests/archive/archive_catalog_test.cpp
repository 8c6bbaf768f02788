// The catalog of an archive: display names of stored names, unique names in
// a directory, implicit directories and directories stored twice, and the
// listing methods over it.
#include "archive/archive_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_layout.h"
#include "fs/listing/dir_entry.h"
#include "tests/archive/support/archive_fixture.h"

uint32_t FakeClock::now = 0;

namespace {

std::string DisplayOf(const std::string& raw) {
    FileNameString name = MakeEntryDisplayName(reinterpret_cast<const uint8_t*>(raw.data()), int32_t(raw.size()));
    std::string text = Str(name);
    name.Release();
    return text;
}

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
    DeleteDirEntryVector(entries);
    return names;
}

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
    EXPECT_EQ(ListNames(archive_, ""),
              (std::vector<std::string>{"A_B", "NOTES.000", "NOTES.TXT", "README", "readme.000", "ReadMe.001"}));
    // Each shown name reaches its own member.
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\ReadMe.001", &bytes));
    EXPECT_EQ(bytes, "3");
    ASSERT_TRUE(ReadMember("\\NOTES.000", &bytes));
    EXPECT_EQ(bytes, "5");
    EXPECT_TRUE(messages().empty());
}

TEST_F(CatalogTest, ImplicitDirectoriesAppearAndAStoredOneTakesOver) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a/b/c.txt", "abc"},
                                    {kFakeTypeDirectory, "a/", "", 0x11, 12345}}));
    EXPECT_EQ(ListNames(archive_, ""), std::vector<std::string>{"a"});
    EXPECT_EQ(ListNames(archive_, "\\a"), std::vector<std::string>{"b"});
    EXPECT_EQ(ListNames(archive_, "\\a\\b"), std::vector<std::string>{"c.txt"});

    ArcPath a("\\a");
    ArcPath b("\\a\\b");
    ArchiveEntry* stored = archive_->FindEntry(a);
    ASSERT_NE(nullptr, stored);
    EXPECT_NE(stored->dataOffset, kImplicitDataOffset);
    EXPECT_EQ(stored->ownNode, archive_->FindNode(a));
    EXPECT_EQ(stored->ownNode->entry, stored);
    EXPECT_EQ(archive_->FindEntry(b)->dataOffset, kImplicitDataOffset);
    EXPECT_TRUE(archive_->FindNode(b)->HasNoStoredEntry());
    EXPECT_FALSE(archive_->FindNode(a)->HasNoStoredEntry());
    // The stored entry's own attributes and time show.
    EXPECT_EQ(archive_->GetAttributes(a), 0x11);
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
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeDirectory, "d/e/", "", 0x10, 1},
                                    {kFakeTypeDirectory, "d/e/", "", 0x12, 2},
                                    {kFakeTypeFile, "d/e/f", "x"}}));
    EXPECT_EQ(ListNames(archive_, "\\d"), std::vector<std::string>{"e"});
    ArcPath e("\\d\\e");
    EXPECT_EQ(archive_->GetAttributes(e), 0x10);
    ASSERT_EQ(archive_->LooseEntries().Count(), 1);
    const ArchiveEntry* loose = static_cast<const ArchiveEntry*>(archive_->LooseEntries().GetAt(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loose->rawName), size_t(loose->rawNameLength)), "d/e");
    EXPECT_EQ(loose->rawPrefixLength, 2);
    EXPECT_EQ(loose->ownNode, nullptr);
    EXPECT_EQ(loose->parentNode, archive_->Catalog().GetAt(0));

    // The write-back stores it again.
    ASSERT_TRUE(WriteMember("\\d\\new", "n"));
    RunWriteBacks();
    int directories = 0;
    for (const FakeRecord& r : StoredRecords()) {
        if (r.name == "d/e/") ++directories;
    }
    EXPECT_EQ(directories, 2);
}

// A stored directory whose name clashes with a file before it is shown under
// its unique name, and that name leads into it.
TEST_F(CatalogTest, AStoredDirectoryRenamedForAClashIsReachedUnderItsNewName) {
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
    EXPECT_EQ(archive_->ReadDirectory(missing), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrDirectoryUnreadable);
}

TEST_F(CatalogTest, LookupsOfMissingEntriesFailWithTheirCodes) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "data"}}));
    ArcPath missing("\\g");
    ArcPath file("\\f");
    EXPECT_EQ(archive_->GetAttributes(missing), -1);
    EXPECT_EQ(TakeTaskError(1), kErrAttributesFailed);
    EXPECT_EQ(archive_->GetEntry(missing), nullptr);
    EXPECT_EQ(TakeTaskError(1), kErrEntryNotFound);
    EXPECT_EQ(archive_->GetFingerprint(file), int32_t(ComputeCrc32(reinterpret_cast<const uint8_t*>("data"), 4)));
    EXPECT_EQ(archive_->GetFingerprint(missing), 0);
    EXPECT_EQ(archive_->GetSpace(0), ~uint64_t{0});
    EXPECT_EQ(TakeTaskError(1), kErrCapacityUnknown);
    ArcPath root("");
    EXPECT_EQ(archive_->GetAttributes(root), 0x10);
}

void* NoReserveHeap(size_t size) { return size == memlayout::kEmergencyReserve ? nullptr : malloc(size); }

TEST_F(CatalogTest, ReadDirectoryUnderLowMemoryReportsAndReturnsNothing) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "data"}}));
    ExitMemory();
    SetHeapAllocatorForTesting(NoReserveHeap);
    ArcPath root("");
    SortedVector* entries = archive_->ReadDirectory(root);
    const int32_t error = TakeTaskError(1);
    SetHeapAllocatorForTesting(nullptr);
    EXPECT_FALSE(IsMemoryLow());
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(error, kErrNoMemoryWhileReading);
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrNotEnoughMemory)));
}

}  // namespace
