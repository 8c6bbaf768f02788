/*
 * Puts an in-memory drive B: among the registered file systems and into the drive list, with
 * chosen directories failing to read, and later takes it out again and gives back the reference it
 * kept.
 */
#include "tests/windows/memory_default_root.h"

#include <gtest/gtest.h>

#include <utility>

#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "tests/support/string_helpers.h"

namespace {
// Listings kept and the drive watched.
constexpr int32_t kWatchedPolicy = 3;
}  // namespace

PartlyUnreadable::PartlyUnreadable(const char* root, std::set<std::string> unreadable)
    : MemoryFileSystem(root, kCaseInsensitive), unreadable_(std::move(unreadable)) {}

SortedVector* PartlyUnreadable::ReadDirectory(const FileNameString& path) {
    // The failure is set just before the base class is asked, so that it meets this very read.
    if (unreadable_.count(Str(path))) FailNext(MemOp::ReadDirectory);
    return MemoryFileSystem::ReadDirectory(path);
}

PartlyUnreadable* MemoryDefaultRoot::Make(std::set<std::string> unreadable) {
    if (drive_ || FindDriveFileSystem('B')) {
        ADD_FAILURE() << "drive B: is taken";
        return nullptr;
    }
    auto* drive = new PartlyUnreadable("B:", std::move(unreadable));
    RegisterFileSystem(drive);
    // One reference for the drive list, one kept here.
    drive->AddRef();
    drive->SetListingPolicy(kWatchedPolicy);
    AddDriveFileSystem(drive);
    drive_ = drive;
    EXPECT_EQ("B:", Str(AutoString(GetDefaultDriveRoot())));
    return drive;
}

void MemoryDefaultRoot::Remove() {
    if (!drive_) return;
    PartlyUnreadable* drive = drive_;
    // Cleared first, so that a second call, such as the destructor's after an explicit Remove,
    // returns at once.
    drive_ = nullptr;
    RemoveDriveFileSystem(drive);
    // The last reference unregisters and deletes it.
    drive->Lock();
    drive->Release(1);
}
