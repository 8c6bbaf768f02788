// velfs ls, cat and drives: reading through listings, streams and the
// drive table.
#include <windows.h>

#include <cstdio>

#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/native/file_stream.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "tools/velfs/velfs.h"

namespace {

// Bytes asked for in one read by CatPath, which also takes a full block as the sign that more may
// follow.
constexpr int32_t kCopyBlock = 65536;

// The lines of one directory and the subdirectories to go into, taken while
// the listing is held; written and walked after it is given back.
struct DirectoryLines {
    // Borrowed from the ListDirectory call that fills this struct, so it must stay valid while the
    // directory is visited.
    const RcString* prefix;
    int recursive;
    // Runs in step with subdirectories: index i in both belongs to the same entry.
    SortedVector lines;
    SortedVector subdirectories;  // per line: the name to go into, or null
};

// Called for each visited entry, with the DirectoryLines as context. It only stores strings of its
// own, so nothing here depends on the entry once the visit is over.
void CollectLine(const DirEntry& entry, void* context) {
    DirectoryLines* collected = static_cast<DirectoryLines*>(context);
    RcString shown = ConcatStr(*collected->prefix, entry.name);
    RcString line = FormatEntryLine(entry, shown.CStr());
    collected->lines.Append(NewStringCopy(line));
    // A file, or any entry without -r, still appends a null. Skipping it would shift the indexes
    // and send the walk into the wrong directory.
    collected->subdirectories.Append(entry.IsDirectory() && collected->recursive ? NewStringCopy(entry.name)
                                                                                 : nullptr);
    line.Release();
    shown.Release();
}

// Works in two passes: the visit collects, then the loop prints and recurses. The directory is the
// path inside the file system, while the prefix is only what is shown, and it carries its own
// trailing separator. With prefix "a\" and entry "b" the line shows "a\b", and the call for that
// subdirectory gets the prefix "a\b\".
int ListDirectory(const char* command, FileSystem* fileSystem, const FileNameString& directory,
                  const RcString& prefix, int recursive, int depth) {
    if (depth > kVelfsMaxDepth) return VelfsFail(command, prefix.CStr(), "too many directory levels", 0);
    DirectoryLines collected;
    collected.prefix = &prefix;
    collected.recursive = recursive;
    collected.lines.Init(0);
    collected.subdirectories.Init(0);
    if (!VisitVelfsDirectory(fileSystem, directory, CollectLine, &collected)) {
        // At the top level the prefix is empty, so the failure is reported without a path.
        return VelfsFail(command, prefix.IsEmpty() ? nullptr : prefix.CStr(), nullptr, TakeTaskError(1));
    }
    int result = kVelfsOk;
    for (int32_t i = 0; i < collected.lines.Count(); ++i) {
        const RcString* line = static_cast<const RcString*>(collected.lines.GetAt(i));
        VelfsWrite(line->CStr(), line->GetLength());
        VelfsWrite("\n", 1);
        // Each directory's contents follow its own line.
        const RcString* name = static_cast<const RcString*>(collected.subdirectories.GetAt(i));
        if (!name) continue;
        FileNameString child = FileNameString::Join(directory, "\\");
        FileNameString named = FileNameString::Join(child, *name);
        RcString childPrefix = ConcatStr(prefix, *name);
        RcString withSeparator = ConcatStrCStr(childPrefix, "\\");
        // A subdirectory that fails does not stop its siblings. The failure is only remembered,
        // and the listing goes on with the next line.
        if (ListDirectory(command, fileSystem, named, withSeparator, recursive, depth + 1) != kVelfsOk) {
            result = kVelfsFailed;
        }
        withSeparator.Release();
        childPrefix.Release();
        named.Release();
        child.Release();
    }
    // Each level keeps its strings until the whole tree below it has been listed, so memory use
    // grows with the depth of the walk.
    ClearStringVector(&collected.lines);
    ClearStringVector(&collected.subdirectories);
    return result;
}

// A file gives one line under its own name, while a directory gives the lines of its contents and
// none for itself.
int ListPath(const VelfsArgs& args, VelfsPath& path) {
    DirEntry* entry = nullptr;
    const int32_t kind = path.Stat(&entry);
    int result = kVelfsOk;
    if (kind == kVelfsMissing) {
        result = VelfsFail(args.command, path.full.CStr(), nullptr, kErrEntryNotFound);
    } else if (kind == kVelfsFile) {
        RcString name = path.Name();
        RcString line = FormatEntryLine(*entry, name.CStr());
        VelfsWrite(line.CStr(), line.GetLength());
        VelfsWrite("\n", 1);
        line.Release();
        name.Release();
    } else {
        // Starting from an empty prefix makes the shown names relative to the operand instead of
        // repeating its path.
        RcString prefix;
        prefix.InitBlanks(0);
        result = ListDirectory(args.command, path.fileSystem, path.inner, prefix, args.Has('r'), 0);
        prefix.Release();
    }
    // Reached on every branch; deleting a null pointer does nothing, so a missing path needs no
    // case of its own.
    delete entry;
    return result;
}

int CatPath(const VelfsArgs& args, VelfsPath& path) {
    const int32_t kind = path.Stat(nullptr);
    if (kind == kVelfsDirectory) return VelfsFail(args.command, path.full.CStr(), "is a directory", 0);
    if (kind == kVelfsMissing) return VelfsFail(args.command, path.full.CStr(), nullptr, kErrEntryNotFound);
    FileStream stream;
    if (!stream.Open(path.fileSystem, path.inner, FileStream::kModeRead, kOpViewer)) {
        return VelfsFail(args.command, path.full.CStr(), nullptr, VelfsStreamOpenError());
    }
    char* buffer = static_cast<char*>(MemAlloc(kCopyBlock));
    int result = kVelfsOk;
    for (;;) {
        // A file of 100000 bytes takes two reads, 65536 and then 34464, and the short one ends the
        // loop. A file of exactly 65536 bytes needs a second read that returns nothing.
        const int32_t count = stream.Read(buffer, kCopyBlock);
        const int32_t error = TakeTaskError(1);
        // Written before the error is looked at, so the bytes that came in ahead of a failure
        // still reach the output.
        if (count > 0) VelfsWrite(buffer, count);
        if (count == kCopyBlock) continue;
        // A short read is how the end of the file normally shows up, so kErrShortRead is not a
        // failure here.
        if (error != kErrNone && error != kErrShortRead) result = VelfsFail(args.command, path.full.CStr(), nullptr, error);
        break;
    }
    MemFree(buffer);
    stream.Close();
    return result;
}

}  // namespace

// ls and cat differ only in the function that handles a single path.
int VelfsList(const VelfsArgs& args) { return VelfsForEachPath(args, ListPath); }

int VelfsCat(const VelfsArgs& args) { return VelfsForEachPath(args, CatPath); }

// Bit n of the mask stands for the letter 'A' + n: a mask of 5 lists A: and C:. A drive without an
// open file system gets its letter and kind but no label.
int VelfsDrives(const VelfsArgs&) {
    const uint32_t mask = GetDriveMask();
    for (int drive = 0; drive < kDriveCount; ++drive) {
        if (!(mask & (1u << drive))) continue;
        char line[64];
        snprintf(line, sizeof line, "%c: %d ", 'A' + drive, static_cast<int>(GetDriveTableKind(drive)));
        VelfsWriteText(line);
        // Only drives opened at start are asked: a removable drive without a
        // medium must not hold up the listing. The lookup is a switch point:
        // the reference is taken before anything can drop the drive.
        EnterNoSwitch();
        FileSystem* fileSystem = FindDriveFileSystem(static_cast<char>('A' + drive));
        if (fileSystem) fileSystem->AddRef();
        LeaveNoSwitch();
        if (fileSystem) {
            fileSystem->Lock();
            // The reporting mode belongs to the file system object, not to this call, so it is
            // saved and put back. While it is off, a label that cannot be read raises no report in
            // the middle of the listing.
            const int32_t mode = fileSystem->GetErrorReportMode();
            fileSystem->SetErrorReportMode(kReportNothing);
            RcString label = fileSystem->GetVolumeLabel();
            fileSystem->SetErrorReportMode(mode);
            fileSystem->Release(1);
            // Drops an error from the label query, so it cannot be taken for one of the next drive
            // or of a later step.
            TakeTaskError(1);
            VelfsWrite(label.CStr(), label.GetLength());
            label.Release();
        }
        VelfsWrite("\n", 1);
    }
    return kVelfsOk;
}
