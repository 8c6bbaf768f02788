// FileSystem::NormalizePath: stored case and long names, taken from cached
// listings as far as they reach, from entries below, and from the system's
// own search for names typed as an 8.3 alias.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/char_tables.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"
#include "fs/native/native_file_system.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(ToUpperChar(static_cast<uint8_t>(c)));
    return text;
}

// A file system whose entries can also be asked for under an alias: the
// alias as the last component answers "found only under another name"
// (12004), as a drive does for an 8.3 alias; deeper paths through it reach
// the entry of the long name.
class AliasFileSystem : public MemoryFileSystem {
public:
    AliasFileSystem(const char* root, int32_t caseMode) : MemoryFileSystem(root, caseMode) {}
    ~AliasFileSystem() override {
        while (listings_.Count() > 0) {
            DirListingCache* listing = static_cast<DirListingCache*>(listings_.GetAt(0));
            listings_.RemoveAt(0);
            delete listing;
        }
    }

    std::string alias;     // upper case
    std::string longName;  // as stored

    DirEntry* GetEntry(const FileNameString& path) override {
        std::string text = path.CStr();
        const size_t at = alias.empty() ? std::string::npos : Upper(text).find("\\" + alias);
        if (at != std::string::npos) {
            const size_t end = at + 1 + alias.size();
            if (end == text.size()) {
                MemoryFileSystem::GetEntry(path);  // counted like every call
                SetTaskError(kErrOtherNameForm);
                return nullptr;
            }
            if (text[end] == '\\') text = text.substr(0, at + 1) + longName + text.substr(end);
        }
        FileNameString resolved = MemPath(this, text.c_str());
        DirEntry* entry = MemoryFileSystem::GetEntry(resolved);
        resolved.Release();
        return entry;
    }

    // Puts a listing of the path into the cache, as the listing unit does
    // for every directory a window shows.
    void CacheListing(const char* path) {
        FileNameString name = MemPath(this, path);
        DirListingCache* listing = new DirListingCache(nullptr, name, GetOperationRegistry(), 0);
        name.Release();
        if (listings_.comparator) {
            listings_.Insert(listing);
        } else {
            listings_.Append(listing);
        }
    }
};

class StoredPathTest : public TaskSystemTest {
protected:
    void TearDown() override {
        if (fs_) fs_->Release(0);
        TaskSystemTest::TearDown();
    }

    AliasFileSystem* Make(const char* root, int32_t caseMode) {
        fs_ = new AliasFileSystem(root, caseMode);
        return fs_;
    }

    // The normalised path and the task error it left.
    std::string Normalize(const char* path, int allowMissing, int mapped, int32_t* error) {
        FileNameString given = MemPath(fs_, path);
        SetTaskError(kErrNone);
        FileNameString stored = fs_->NormalizePath(given, allowMissing, mapped);
        *error = TakeTaskError(1);
        std::string result = stored.CStr();
        EXPECT_EQ(stored.caseMode, fs_->GetCaseMode());
        stored.Release();
        given.Release();
        return result;
    }

    // Reads the directory's listing into the cache and gives it back; under
    // a policy that keeps listings it stays cached.
    void ReadListing(const char* path) {
        FileNameString directory = MemPath(fs_, path);
        fs_->Lock();
        DirListingCache* listing = fs_->GetListing(directory, 0);
        EXPECT_NE(listing, nullptr) << path;
        if (listing) fs_->ReleaseListing(listing);
        fs_->Unlock();
        directory.Release();
    }

    AliasFileSystem* fs_ = nullptr;
};

struct NormalizeCase {
    int32_t caseMode;
    const char* path;
    int allowMissing;
    const char* expected;
    int32_t error;
};

// Existing parts take their stored spelling; from the first missing
// component on the rest stays as typed (upper-cased where names are); a
// plainly missing component is no error: only an alias that cannot be
// resolved is.
const NormalizeCase kNormalizeCases[] = {
    {1, "\\DIR\\sub\\FILE.TXT", 0, "\\Dir\\Sub\\File.txt", kErrNone},
    {1, "\\dir", 0, "\\Dir", kErrNone},
    {1, "", 0, "", kErrNone},
    {1, "\\dir\\New\\x.Y", 1, "\\Dir\\New\\x.Y", kErrNone},
    {1, "\\dir\\New\\x.Y", 0, "\\Dir\\New\\x.Y", kErrNone},
    {1, "\\dir\\sub\\file.txt\\deeper", 0, "\\Dir\\Sub\\File.txt\\deeper", kErrNone},
    {0, "\\dir\\sub\\new", 1, "\\DIR\\SUB\\NEW", kErrNone},
    {2, "\\Dir\\SUB\\File.txt", 0, "\\Dir\\SUB\\File.txt", kErrNone},
};

TEST_F(StoredPathTest, ExistingComponentsTakeTheirStoredSpelling) {
    for (const NormalizeCase& c : kNormalizeCases) {
        Make("M:", c.caseMode);
        fs_->AddFile("\\Dir\\Sub\\File.txt", "x");
        for (int mapped = 0; mapped <= 1; ++mapped) {
            int32_t error = -1;
            EXPECT_EQ(Normalize(c.path, c.allowMissing, mapped, &error), c.expected)
                << c.path << " mode " << c.caseMode << " mapped " << mapped;
            EXPECT_EQ(error, c.error) << c.path;
        }
        fs_->Release(0);
        fs_ = nullptr;
    }
}

TEST_F(StoredPathTest, CachedListingSuppliesTheLeadingPartWithoutAskingStorage) {
    Make("M:", 1);
    fs_->AddFile("\\Dir\\Sub\\File.txt", "x");
    fs_->CacheListing("\\Dir");
    fs_->ResetCounters();
    int32_t error = -1;
    EXPECT_EQ(Normalize("\\DIR\\SUB", 0, 0, &error), "\\Dir\\Sub");
    EXPECT_EQ(error, kErrNone);
    EXPECT_EQ(fs_->CallCount(MemOp::GetEntry), 1);

    fs_->CacheListing("\\Dir\\Sub");
    fs_->ResetCounters();
    EXPECT_EQ(Normalize("\\dir\\sub", 0, 1, &error), "\\Dir\\Sub");
    EXPECT_EQ(fs_->CallCount(MemOp::GetEntry), 0);
}

TEST_F(StoredPathTest, AnEntryOfACachedListingIsSpelledFromItWithoutAskingStorage) {
    Make("M:", 1);
    fs_->SetListingPolicy(3);  // listings stay cached when nobody holds them
    fs_->AddFile("\\Dir\\File.txt", "x");
    ReadListing("\\Dir");
    fs_->AddFile("\\Dir\\New.txt", "y");  // made after the reading
    fs_->ResetCounters();
    int32_t error = -1;
    EXPECT_EQ(Normalize("\\DIR\\FILE.TXT", 0, 0, &error), "\\Dir\\File.txt");
    EXPECT_EQ(error, kErrNone);
    EXPECT_EQ(fs_->CallCount(MemOp::GetEntry), 0);
    // A name the listing lacks is asked for: the file may be newer than it.
    EXPECT_EQ(Normalize("\\dir\\new.TXT", 0, 0, &error), "\\Dir\\New.txt");
    EXPECT_EQ(error, kErrNone);
    EXPECT_EQ(fs_->CallCount(MemOp::GetEntry), 1);
}

// A file about to be created under a listed directory: a watched drive's
// listing holds every entry, so a plain new name is kept as typed without
// asking storage; names the system may take for another entry (an 8.3
// alias, trailing dots and blanks), and every name on a drive whose
// listings may lag behind, are still asked for.
struct NewNameCase {
    int32_t listingPolicy;
    const char* path;
    const char* expected;
    int lookups;
};
const NewNameCase kNewNameCases[] = {
    {3, "\\dir\\New.txt", "\\Dir\\New.txt", 0},
    {2, "\\dir\\New.txt", "\\Dir\\New.txt", 0},
    {3, "\\dir\\LONGNA~1.TXT", "\\Dir\\LONGNA~1.TXT", 1},
    {3, "\\dir\\New.txt.", "\\Dir\\New.txt.", 1},
    {3, "\\dir\\New.txt ", "\\Dir\\New.txt ", 1},
    {1, "\\dir\\New.txt", "\\Dir\\New.txt", 1},
    {0, "\\dir\\New.txt", "\\Dir\\New.txt", 1},
    // The listed name keeps its stored spelling either way.
    {3, "\\dir\\FILE.TXT", "\\Dir\\File.txt", 0},
};

TEST_F(StoredPathTest, NewNameUnderAWatchedListingIsNotAskedFor) {
    for (const NewNameCase& c : kNewNameCases) {
        Make("M:", 1);
        fs_->SetListingPolicy(3);
        fs_->AddFile("\\Dir\\File.txt", "x");
        ReadListing("\\Dir");
        fs_->SetListingPolicy(c.listingPolicy);
        fs_->ResetCounters();
        int32_t error = -1;
        EXPECT_EQ(Normalize(c.path, 1, 0, &error), c.expected) << c.path << " policy " << c.listingPolicy;
        EXPECT_EQ(error, kErrNone) << c.path;
        EXPECT_EQ(fs_->CallCount(MemOp::GetEntry), c.lookups) << c.path << " policy " << c.listingPolicy;
        fs_->Release(0);
        fs_ = nullptr;
    }
}

TEST_F(StoredPathTest, CachedListingSpellingWinsOverTheTypedOne) {
    // The listing was read when the directory was spelled "Old"; storage now
    // spells it "OLD" (a case-only rename by another program): the path takes
    // the listing's spelling, as the windows showing it do.
    Make("M:", 1);
    fs_->AddFile("\\Old\\a.txt", "x");
    fs_->CacheListing("\\Old");
    fs_->Remove("\\Old");
    fs_->AddFile("\\OLD\\a.txt", "x");
    int32_t error = -1;
    EXPECT_EQ(Normalize("\\old\\A.TXT", 0, 0, &error), "\\Old\\a.txt");
    EXPECT_EQ(error, kErrNone);
}

// A scratch folder on the build drive, so that the system's search has a
// real directory with a real 8.3 alias to find.
class ShortAliasTest : public StoredPathTest {
protected:
    void SetUp() override {
        StoredPathTest::SetUp();
        root_ = "W:\\test-scratch\\stored-path";
        CreateDirectoryA("W:\\test-scratch", nullptr);
        CreateDirectoryA(root_.c_str(), nullptr);
        longDir_ = root_ + "\\Long Name Directory";
        CreateDirectoryA(longDir_.c_str(), nullptr);
        HANDLE file = CreateFileA((longDir_ + "\\File.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        char shortPath[MAX_PATH] = {};
        GetShortPathNameA(longDir_.c_str(), shortPath, MAX_PATH);
        std::string text = shortPath;
        alias_ = Upper(text.substr(text.rfind('\\') + 1));
    }
    void TearDown() override {
        DeleteFileA((longDir_ + "\\File.txt").c_str());
        RemoveDirectoryA(longDir_.c_str());
        RemoveDirectoryA(root_.c_str());
        StoredPathTest::TearDown();
    }

    AliasFileSystem* MakeWithAlias() {
        Make(root_.c_str(), 1);
        fs_->AddFile("\\Long Name Directory\\File.txt", "x");
        fs_->alias = alias_;
        fs_->longName = "Long Name Directory";
        return fs_;
    }

    std::string root_;
    std::string longDir_;
    std::string alias_;
};

TEST_F(ShortAliasTest, MiddleComponentTypedAsShortAliasGivesTheLongName) {
    ASSERT_FALSE(alias_.empty());
    ASSERT_NE(alias_, Upper("Long Name Directory"));
    MakeWithAlias();
    int32_t error = -1;
    const std::string typed = "\\" + alias_ + "\\file.TXT";
    EXPECT_EQ(Normalize(typed.c_str(), 0, 0, &error), "\\Long Name Directory\\File.txt");
    EXPECT_EQ(error, kErrNone);
}

TEST_F(ShortAliasTest, AliasTheSystemCannotResolveEndsTheWalkWith12004) {
    MakeWithAlias();
    fs_->alias = "NOSUCH~1";
    int32_t error = -1;
    EXPECT_EQ(Normalize("\\NOSUCH~1\\file.txt", 0, 0, &error), "\\NOSUCH~1\\file.txt");
    EXPECT_EQ(error, kErrOtherNameForm);
}

TEST_F(ShortAliasTest, AliasIsNotResolvedWhenMissingPartsAreAllowed) {
    MakeWithAlias();
    int32_t error = -1;
    const std::string typed = "\\" + alias_ + "\\file.txt";
    EXPECT_EQ(Normalize(typed.c_str(), 1, 0, &error), typed);
    EXPECT_EQ(error, kErrNone);
}

TEST_F(ShortAliasTest, WildcardComponentIsNeverTakenFromTheSystemSearch) {
    // "LONG*" would match the long directory in a search; it names no entry.
    MakeWithAlias();
    fs_->alias = "LONG*";
    int32_t error = -1;
    EXPECT_EQ(Normalize("\\LONG*\\file.txt", 0, 0, &error), "\\LONG*\\file.txt");
    EXPECT_EQ(error, kErrOtherNameForm);
}

TEST_F(ShortAliasTest, NativeDriveGivesTheLongNameOfAMiddleComponentTypedAsAlias) {
    ASSERT_FALSE(alias_.empty());
    RcString root;
    root.InitCStr("W:");
    NativeFileSystem* drive = NativeFileSystem::Create(root);
    root.Release();
    ASSERT_NE(drive, nullptr);
    const std::string below = root_.substr(2);  // without "W:"
    FileNameString typed = MemPath(drive, (below + "\\" + alias_ + "\\FILE.TXT").c_str());
    SetTaskError(kErrNone);
    drive->Lock();
    FileNameString stored = drive->NormalizePath(typed, 0, 0);
    drive->Unlock();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(std::string(stored.CStr()), below + "\\Long Name Directory\\File.txt");
    stored.Release();
    typed.Release();
    RemoveDriveFileSystem(drive);
    drive->Release(0);
}

}  // namespace
