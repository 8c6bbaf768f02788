#include "operations/create_directory/directory_path_maker.h"

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"

namespace {

// A last component that names no existing entry: the set made for it holds
// every level of the new directory as a directory level of its own.
constexpr int kTextMissingEntryName = 374;

}  // namespace

MakeDirectoryResult MakeDirectoryPath(FileSystem* fileSystem, const FileNameString& path, DirEntry** existing) {
    *existing = nullptr;
    fileSystem->Lock();
    DirEntry* entry = fileSystem->GetEntry(path);
    fileSystem->Unlock();
    if (entry) {
        *existing = entry;
        return MakeDirectoryResult::kEntryThere;
    }
    SetTaskError(kErrNone);
    FileNameString inside = FileNameString::Join(path, GetText(kTextMissingEntryName));
    auto* set = new FileSet;
    const bool made = set->InitFromPath(fileSystem, inside, kSetModeWriteOne, kOpCreateDirectory) &&
                      set->CreateMissingDirectories();
    inside.Release();
    // The free space shown for the drive changed.
    fileSystem->Lock();
    fileSystem->InvalidateVolumeInfo();
    fileSystem->Unlock();
    delete set;
    return made ? MakeDirectoryResult::kMade : MakeDirectoryResult::kNotMade;
}
