#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
// A test base for file sets on the registered in-memory drive M:. The
// listing, window and container hooks are reset around each test, the
// messages that sets show are collected in g_Shown, and the sets a test
// keeps are deleted at its end, after which none may be left in the
// registry or under construction.

// Each message a set showed, and how many sets were being built when the
// last one came.
inline std::vector<std::string> g_Shown;
inline int32_t g_BuildingWhenShown = 0;

inline void CaptureMessage(WindowBase*, const RcString& text) {
    g_Shown.push_back(text.CStr());
    g_BuildingWhenShown = FileSetsUnderConstruction();
}

inline std::string Text(int id) { return GetText(id).CStr(); }
inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FileSetFixture : public TaskSystemTest {
protected:
    MemoryFileSystem* fs = nullptr;

    void SetUp() override {
        TaskSystemTest::SetUp();
        ResetListingHooks();
        ResetFileSetWindowHooks();
        ResetContainerReleaseHooks();
        g_FileSetWindowHooks.showMessage = CaptureMessage;
        g_Shown.clear();
        fs = MemoryFileSystem::Create("M:", 1, true);
    }
    void TearDown() override {
        for (FileSet* set : sets_) delete set;
        sets_.clear();
        EXPECT_EQ(0, fs->GetOperationRegistry()->fileSets.count) << "every set left the registry";
        fs->Lock();
        fs->Release(1);
        EXPECT_EQ(0, FileSetsUnderConstruction());
        ResetFileSetWindowHooks();
        ResetContainerReleaseHooks();
        ResetListingHooks();
        TaskSystemTest::TearDown();
    }

    // The set is deleted at the end of the test (or by Drop).
    FileSet* Keep(FileSet* set) {
        sets_.push_back(set);
        return set;
    }
    void Drop(FileSet* set) {
        for (size_t i = 0; i < sets_.size(); ++i) {
            if (sets_[i] == set) sets_.erase(sets_.begin() + long(i));
        }
        delete set;
    }
    // A set of one path of M:.
    FileSet* OnPath(const char* path, int32_t mode, int32_t kind, int* ok = nullptr) {
        FileSet* set = Keep(new FileSet);
        FileNameString p = MemPath(fs, path);
        const int built = set->InitFromPath(fs, p, mode, kind);
        p.Release();
        if (ok) *ok = built;
        return set;
    }
    // A set of what a full path names (no file window is asked).
    FileSet* Selection(const char* path, int32_t mode, int32_t kind, uint32_t flags, int* ok) {
        FileSet* set = Keep(new FileSet);
        RcString p;
        p.InitCStr(path);
        *ok = set->InitFromSelection(p, mode, kind, nullptr, nullptr, -1, flags | kSetFlagPathOnly);
        p.Release();
        return set;
    }
    // A listing with one reference for the test, and giving it back.
    DirListingCache* Listing(const char* path) { return GetListingLocked(fs, path); }
    void Release(DirListingCache* listing) { ReleaseListingLocked(fs, listing); }
    // The cached listing of a path (no reference), or null.
    DirListingCache* Cached(const char* path) {
        FileNameString p = MemPath(fs, path);
        DirListingCache* listing = fs->FindCachedListing(p);
        p.Release();
        return listing;
    }
    // The real entry of a name, or any entry including placeholders.
    DirEntry* EntryNamed(DirListingCache* listing, const char* name) {
        FileNameString n = MemPath(fs, name);
        DirEntry* entry = listing->FindEntry(n);
        n.Release();
        return entry;
    }
    DirEntry* AnyEntry(DirListingCache* listing, const char* name) {
        FileNameString n = MemPath(fs, name);
        DirEntry* entry = listing->FindAnyEntry(n);
        n.Release();
        return entry;
    }

    std::vector<FileSet*> sets_;
};
