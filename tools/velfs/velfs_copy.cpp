// velfs cp and mv: files are copied through two FileStreams (the source's
// last-write time and attributes kept, runs of zero bytes on native drives
// left as holes), directories level by level; a move inside one file system
// is one MoveEntry, across file systems a copy followed by a removal.
// Source name patterns select entries of their directory; a target name
// pattern renames each file by the DOS rules of the program's copy.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "foundation/paths/wildcards.h"
#include "archive/archive_file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/native/file_stream.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "fs/path_normalizer.h"
#include "tools/velfs/velfs.h"

namespace {

constexpr int32_t kCopyBlock = 65536;

bool IsAllZero(const char* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// 1 when path is inner itself or lies below it (under the file system's
// case rule): a directory cannot be copied or moved into itself.
int IsSameOrBelow(const FileNameString& inner, const FileNameString& path) {
    if (path.GetLength() < inner.GetLength()) return 0;
    if (path.GetLength() > inner.GetLength() && path.CStr()[inner.GetLength()] != '\\') return 0;
    for (int32_t i = 0; i < inner.GetLength(); ++i) {
        const uint8_t a = static_cast<uint8_t>(inner.CStr()[i]);
        const uint8_t b = static_cast<uint8_t>(path.CStr()[i]);
        if (inner.caseMode == kCaseSensitive ? a != b : ToUpperChar(a) != ToUpperChar(b)) return 0;
    }
    return 1;
}

// 1 when path names inner itself, maybe in another case.
int IsSamePath(const FileNameString& inner, const FileNameString& path) {
    return path.GetLength() == inner.GetLength() && IsSameOrBelow(inner, path);
}

// 1 when path names inner itself in another case only: a rename that
// changes only the case of its name.
int IsCaseRename(const FileNameString& inner, const FileNameString& path) {
    return IsSamePath(inner, path) && !inner.RcString::Equals(path);
}

int AskReplace(const RcString& target) {
    char question[600];
    snprintf(question, sizeof question, "%s\nexists already. Replace it?", target.CStr());
    return VelfsConfirm(question);
}

// Set when an archive refused a copied file because its disk has no room
// for the new archive beside the old: no further file would fit, so the
// run copies nothing more.
bool g_TargetFull = false;

// Copies one file; the target is created or replaced (an existing file of
// a drive only once the copy is complete). The incomplete file of a failed
// copy goes: a shorter file under the right name would pass for the copy.
int CopyFile(const char* command, VelfsPath& source, VelfsPath& target, int32_t targetKind,
             const DirEntry& sourceEntry) {
    FileStream in;
    if (!in.Open(source.fileSystem, source.inner, FileStream::kModeRead, kOpCopyMove)) {
        return VelfsFail(command, source.full.CStr(), nullptr, VelfsStreamOpenError());
    }
    VelfsReplacement replacement;
    replacement.Begin(command, target, targetKind);
    const VelfsPath& outPath = replacement.Written();
    FileStream out;
    if (!out.Open(outPath.fileSystem, outPath.inner, FileStream::kModeWrite, kOpCopyMove)) {
        const int32_t error = VelfsStreamOpenError();
        in.Close();
        return VelfsFail(command, target.full.CStr(), nullptr, error);
    }
    // Holes only where the storage makes them: a native drive.
    const bool holes = target.fileSystem->GetKind() < kFsKindFirstContainer;
    char* buffer = static_cast<char*>(MemAlloc(kCopyBlock));
    int result = kVelfsOk;
    int64_t copied = 0;
    int64_t written = 0;  // end of the bytes actually written
    for (;;) {
        // A cancel point: the partial target is removed below; the run's
        // end reports the interrupt.
        if (CancelRequested()) {
            result = kVelfsFailed;
            break;
        }
        const int32_t count = in.Read(buffer, kCopyBlock);
        const int32_t readError = TakeTaskError(1);
        if (count > 0) {
            if (!(holes && count == kCopyBlock && IsAllZero(buffer, count))) {
                if (written != copied && out.Seek(copied, FileStream::kSeekFromStart) < 0) {
                    result = VelfsFail(command, target.full.CStr(), nullptr, TakeTaskError(1));
                    break;
                }
                if (out.Write(buffer, count) != count) {
                    result = VelfsFail(command, target.full.CStr(), nullptr, TakeTaskError(1));
                    break;
                }
                written = copied + count;
            }
            copied += count;
        }
        if (count == kCopyBlock) continue;
        if (readError != kErrNone && readError != kErrShortRead) {
            result = VelfsFail(command, source.full.CStr(), nullptr, readError);
        }
        break;
    }
    MemFree(buffer);
    if (result == kVelfsOk && written != copied && out.Truncate(copied) != copied) {
        result = VelfsFail(command, target.full.CStr(), nullptr, TakeTaskError(1));
    }
    // The last buffered bytes are written here and not by Close, which
    // keeps no error code: a full carrier is reported as such.
    if (result == kVelfsOk && !out.FlushChecked()) {
        result = VelfsFail(command, target.full.CStr(), nullptr, TakeTaskError(1));
    }
    DateTime lastWrite = sourceEntry.lastWriteTime;
    out.SetTimes(nullptr, &lastWrite, nullptr);
    out.SetCloseAttributes(sourceEntry.attributes);
    TakeTaskError(1);
    if (!out.Close() && result == kVelfsOk) {
        ArchiveFileSystem* archive = VelfsArchiveOf(target);
        if (archive != nullptr && archive->RefusedForRoom()) {
            // The archive's message said so; the line names the archive.
            g_TargetFull = true;
            AutoString file(VelfsArchiveFile(archive));
            char reason[120];
            snprintf(reason, sizeof reason, "%s; nothing more is copied", VelfsErrorText(kErrDiskFull));
            result = VelfsFail(command, file->CStr(), reason, kErrDiskFull);
        } else {
            result = VelfsFail(command, target.full.CStr(), nullptr, kErrCloseFailed);
        }
    }
    in.Close();
    TakeTaskError(1);
    if (result != kVelfsOk) {
        replacement.Drop();
        return result;
    }
    return replacement.Finish(command);
}

int CopyItem(const char* command, VelfsPath& source, VelfsPath& target, int recursive, int depth,
             const DirEntry* listed = nullptr, VelfsFreshDirectory* targetEntries = nullptr);

// What target is; through targetEntries, the entries of its directory,
// when the caller keeps them.
int32_t TargetKind(VelfsPath& target, VelfsFreshDirectory* targetEntries) {
    if (!targetEntries) return target.Stat(nullptr);
    RcString name = target.Name();
    const int32_t kind = targetEntries->KindOf(name.CStr(), target);
    name.Release();
    return kind;
}

int CopyDirectory(const char* command, VelfsPath& source, VelfsPath& target, int depth,
                  VelfsFreshDirectory* targetEntries) {
    if (depth > kVelfsMaxDepth) return VelfsFail(command, source.full.CStr(), "too many directory levels", 0);
    const int32_t targetKind = TargetKind(target, targetEntries);
    if (targetKind == kVelfsFile) return VelfsFail(command, target.full.CStr(), "is a file", 0);
    if (targetKind == kVelfsMissing && VelfsCreateDirectory(command, target) != kVelfsOk) return kVelfsFailed;
    // Both directories and those above them stay listed while their
    // entries are copied, so that no file's stream reads them again.
    VelfsListingHold sourceListings(source);
    SortedVector names;
    SortedVector isDirectory;
    if (!sourceListings.ReadNames(&names, &isDirectory)) {
        FreeVelfsDirectory(&names, &isDirectory);
        return VelfsFail(command, source.full.CStr(), nullptr, TakeTaskError(1));
    }
    VelfsListingHold targetListings(target);
    VelfsFreshDirectory entries(targetKind == kVelfsMissing);
    int result = kVelfsOk;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (CancelRequested() || g_TargetFull) {
            result = kVelfsFailed;
            break;
        }
        const RcString* name = static_cast<const RcString*>(names.GetAt(i));
        RcString from = JoinPath(source.full, name->CStr());
        RcString to = JoinPath(target.full, name->CStr());
        VelfsPath child;
        VelfsPath childTarget;
        // The entry as the fresh reading of the directory has it: the file
        // is not looked up once more.
        DirEntry* listed = sourceListings.CopyEntry(*name);
        if (!child.OpenCanonical(command, from) || !childTarget.OpenCanonical(command, to) ||
            CopyItem(command, child, childTarget, 1, depth + 1, listed, &entries) != kVelfsOk) {
            result = kVelfsFailed;
        }
        delete listed;
        to.Release();
        from.Release();
    }
    FreeVelfsDirectory(&names, &isDirectory);
    return result;
}

// listed: the source's entry when the caller has it, else null and the
// source is looked up; targetEntries: as for TargetKind.
int CopyItem(const char* command, VelfsPath& source, VelfsPath& target, int recursive, int depth,
             const DirEntry* listed, VelfsFreshDirectory* targetEntries) {
    DirEntry* looked = nullptr;
    const int32_t kind = !listed                  ? source.Stat(&looked)
                         : listed->IsDirectory() ? kVelfsDirectory
                                                 : kVelfsFile;
    const DirEntry* entry = listed ? listed : looked;
    int result = kVelfsOk;
    if (kind == kVelfsMissing) {
        result = VelfsFail(command, source.full.CStr(), nullptr, kErrEntryNotFound);
    } else if (kind == kVelfsDirectory) {
        if (!recursive) {
            result = VelfsFail(command, source.full.CStr(), "is a directory (use -r)", 0);
        } else if (source.fileSystem == target.fileSystem && IsSameOrBelow(source.inner, target.inner)) {
            result = VelfsFail(command, target.full.CStr(), "cannot copy a directory into itself", 0);
        } else {
            result = CopyDirectory(command, source, target, depth, targetEntries);
        }
    } else {
        const int32_t targetKind = TargetKind(target, targetEntries);
        if (targetKind == kVelfsDirectory) {
            result = VelfsFail(command, target.full.CStr(), "is a directory", 0);
        } else if (source.fileSystem == target.fileSystem && IsSameOrBelow(source.inner, target.inner)) {
            result = VelfsFail(command, target.full.CStr(), "is the source itself", 0);
        } else if (targetKind == kVelfsFile && !AskReplace(target.full)) {
            result = VelfsFail(command, target.full.CStr(), "not replaced", 0);
        } else {
            result = CopyFile(command, source, target, targetKind, *entry);
        }
    }
    delete looked;
    return result;
}

// Where each source goes: into the target directory under its own name, or
// (one source) to the target path itself. 0 after a report.
int OpenDestination(const char* command, VelfsPath& target, int sources, VelfsPath& source,
                    VelfsPath* destination) {
    const int32_t targetKind = target.Stat(nullptr);
    if (targetKind == kVelfsDirectory) {
        RcString name = source.Name();
        if (name.IsEmpty()) {
            name.Release();
            VelfsFail(command, source.full.CStr(), "a root has no name to copy to", 0);
            return 0;
        }
        RcString joined = JoinPath(target.full, name.CStr());
        name.Release();
        const int opened = destination->OpenCanonical(command, joined);
        joined.Release();
        return opened;
    }
    if (sources > 1) {
        VelfsFail(command, target.full.CStr(), "the target is not a directory", 0);
        return 0;
    }
    if (!destination->OpenCanonical(command, target.full)) return 0;
    // The directory it goes into must exist.
    RcString parent = GetDirPart(destination->full);
    VelfsPath directory;
    const int found = parent.IsEmpty() || (directory.OpenCanonical(command, parent) &&
                                            directory.Stat(nullptr) == kVelfsDirectory);
    if (!found) VelfsFail(command, parent.CStr(), nullptr, kErrEntryNotFound);
    parent.Release();
    return found;
}

// A move whose target names the source itself (its name typed in another
// case) renames it to the case typed: the destination then keeps the typed
// case of its last component. 0 when the move is no such rename.
int OpenCaseRenameDestination(const char* command, const char* typedTarget, VelfsPath& target,
                              VelfsPath& source, VelfsPath* destination) {
    if (source.fileSystem != target.fileSystem || source.inner.IsEmpty() ||
        !IsSamePath(source.inner, target.inner)) {
        return 0;
    }
    if (destination->Open(command, typedTarget, kNormalizeKeepLastCase) &&
        destination->fileSystem == source.fileSystem && IsCaseRename(source.inner, destination->inner)) {
        return 1;
    }
    destination->Close();
    return 0;
}

// A move inside one file system: one MoveEntry (a replaced file is
// deleted first).
int MoveWithin(const char* command, VelfsPath& source, VelfsPath& target) {
    DirEntry* entry = nullptr;
    const int32_t kind = source.Stat(&entry);
    delete entry;
    if (kind == kVelfsMissing) return VelfsFail(command, source.full.CStr(), nullptr, kErrEntryNotFound);
    // The target of a case-only rename exists: it is the source itself.
    const bool caseRename = IsCaseRename(source.inner, target.inner);
    if (!caseRename && IsSameOrBelow(source.inner, target.inner)) {
        return VelfsFail(command, target.full.CStr(), "cannot move an entry into itself", 0);
    }
    const int32_t targetKind = caseRename ? kVelfsMissing : target.Stat(nullptr);
    if (targetKind == kVelfsDirectory) return VelfsFail(command, target.full.CStr(), "exists already", 0);
    if (targetKind == kVelfsFile) {
        if (kind == kVelfsDirectory) return VelfsFail(command, target.full.CStr(), "exists already", 0);
        if (!AskReplace(target.full)) return VelfsFail(command, target.full.CStr(), "not replaced", 0);
        RcString shown;
        shown.InitCopy(target.full);
        const int removed = VelfsRemoveTree(command, target.fileSystem, target.inner, shown, 0);
        shown.Release();
        if (removed != kVelfsOk) return kVelfsFailed;
    }
    FileSystem* fileSystem = source.fileSystem;
    FileNameString sourceDirectory = GetDirPartOfFileName(source.inner);
    FileNameString targetDirectory = GetDirPartOfFileName(target.inner);
    // Archives move only files; a directory that keeps its parent is
    // renamed instead, as the program renames it. A case-only rename is a
    // rename too: a move would find its target taken by the entry itself.
    const bool rename = caseRename || (kind == kVelfsDirectory && VelfsArchiveOf(source) &&
                                       FileNameString::Equals(sourceDirectory, targetDirectory));
    fileSystem->Lock();
    SetTaskError(kErrNone);
    if (rename) {
        FileNameString oldName = GetNamePartOfFileName(source.inner);
        FileNameString newName = GetNamePartOfFileName(target.inner);
        // Archives rename directories only with RenameEntry and files only
        // with RenameFile; the other file systems take either.
        if (kind == kVelfsDirectory) {
            fileSystem->RenameEntry(sourceDirectory, oldName, newName);
        } else {
            fileSystem->RenameEntryUpdateTree(sourceDirectory, oldName, newName);
        }
        oldName.Release();
        newName.Release();
    } else {
        fileSystem->MoveEntryUpdateTree(source.inner, target.inner);
    }
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    sourceDirectory.Release();
    targetDirectory.Release();
    if (error != kErrNone) return VelfsFail(command, source.full.CStr(), nullptr, error);
    return kVelfsOk;
}

// Splits a typed operand at its last separator into the directory part
// and the name part; 1 when the name part holds '*' or '?'.
int SplitPattern(const char* typed, RcString* directory, RcString* pattern) {
    const int32_t length = static_cast<int32_t>(strlen(typed));
    int32_t separator = length - 1;
    while (separator >= 0 && typed[separator] != '\\' && typed[separator] != '/') --separator;
    if (separator < 0) return 0;
    int wild = 0;
    for (int32_t i = separator + 1; i < length; ++i) {
        if (typed[i] == '*' || typed[i] == '?') wild = 1;
    }
    if (!wild) return 0;
    directory->InitBuffer(typed, separator);
    pattern->InitBuffer(typed + separator + 1, length - separator - 1);
    return 1;
}

// The canonical paths an operand stands for, appended to out: the operand
// itself, or the matching entries of its directory when its name part holds
// wildcards. 0 after a report.
int ExpandSource(const char* command, const char* typed, SortedVector* out) {
    RcString directoryText;
    RcString pattern;
    if (!SplitPattern(typed, &directoryText, &pattern)) {
        VelfsPath path;
        if (!path.Open(command, typed)) return 0;
        out->Append(NewStringCopy(path.full));
        return 1;
    }
    VelfsPath directory;
    int result = directory.Open(command, directoryText.CStr());
    directoryText.Release();
    SortedVector names;
    SortedVector isDirectory;
    if (result && directory.Stat(nullptr) != kVelfsDirectory) {
        VelfsFail(command, directory.full.CStr(), nullptr, kErrEntryNotFound);
        result = 0;
    } else if (result && !ReadVelfsDirectory(directory, &names, &isDirectory)) {
        FreeVelfsDirectory(&names, &isDirectory);
        VelfsFail(command, directory.full.CStr(), nullptr, TakeTaskError(1));
        result = 0;
    } else if (result) {
        const bool fold = directory.fileSystem->GetCaseMode() != kCaseSensitive;
        int32_t matched = 0;
        for (int32_t i = 0; i < names.Count(); ++i) {
            const RcString* name = static_cast<const RcString*>(names.GetAt(i));
            if (!MatchWildcardText(name->CStr(), name->GetLength(), pattern.CStr(), pattern.GetLength(),
                                   fold)) {
                continue;
            }
            RcString path = JoinPath(directory.full, name->CStr());
            out->Append(NewStringCopy(path));
            path.Release();
            ++matched;
        }
        FreeVelfsDirectory(&names, &isDirectory);
        if (matched == 0) {
            RcString shown = JoinPath(directory.full, pattern.CStr());
            VelfsFail(command, shown.CStr(), "no entry matches", kErrEntryNotFound);
            shown.Release();
            result = 0;
        }
    }
    pattern.Release();
    return result;
}

// A target whose name part holds wildcards: each source goes into the
// target directory under its name mapped through the pattern (directories
// keep their own names), the mapping the program's copy uses.
int OpenMappedDestination(const char* command, VelfsPath& targetDirectory, const RcString& pattern,
                          VelfsPath& source, VelfsPath* destination) {
    RcString name = source.Name();
    if (name.IsEmpty()) {
        name.Release();
        VelfsFail(command, source.full.CStr(), "a root has no name to copy to", 0);
        return 0;
    }
    RcString mapped;
    mapped.InitCStr("");
    int opened = 0;
    if (source.Stat(nullptr) == kVelfsDirectory) {
        mapped.Assign(name);
    } else if (MapWildcardName(pattern, name, &mapped) == 0) {
        char reason[600];
        snprintf(reason, sizeof reason, "the pattern %s turns %s into an empty name", pattern.CStr(),
                 name.CStr());
        VelfsFail(command, source.full.CStr(), reason, 0);
    }
    if (!mapped.IsEmpty()) {
        RcString joined = JoinPath(targetDirectory.full, mapped.CStr());
        opened = destination->OpenCanonical(command, joined);
        joined.Release();
    }
    mapped.Release();
    name.Release();
    return opened;
}

int CopyOrMove(const VelfsArgs& args, int move) {
    const char* typedTarget = args.operands[args.count - 1];
    RcString targetText;
    RcString targetPattern;
    const int mapped = SplitPattern(typedTarget, &targetText, &targetPattern);
    VelfsPath target;
    const int opened = target.Open(args.command, mapped ? targetText.CStr() : typedTarget);
    if (mapped) targetText.Release();
    if (!opened) {
        if (mapped) targetPattern.Release();
        return kVelfsFailed;
    }
    // Members copied with -p into a self-extracting program would be
    // encrypted, which its stub cannot extract; a format without a cipher
    // would store them in the clear.
    if (VelfsArchiveOf(target) && VelfsRefusesPassword(args.command, target)) {
        if (mapped) targetPattern.Release();
        return kVelfsFailed;
    }
    int result = kVelfsOk;
    if (mapped && target.Stat(nullptr) != kVelfsDirectory) {
        targetPattern.Release();
        return VelfsFail(args.command, target.full.CStr(), "the target pattern's directory does not exist",
                         kErrEntryNotFound);
    }
    SortedVector sources;
    sources.Init(0);
    for (int i = 0; i < args.count - 1; ++i) {
        if (!ExpandSource(args.command, args.operands[i], &sources)) result = kVelfsFailed;
    }
    const int sourceCount = args.count - 1 > 1 ? args.count - 1 : sources.Count();
    // An interrupted run starts no further operand.
    g_TargetFull = false;
    for (int32_t i = 0; i < sources.Count() && !CancelRequested() && !g_TargetFull; ++i) {
        VelfsPath source;
        VelfsPath destination;
        const RcString* sourcePath = static_cast<const RcString*>(sources.GetAt(i));
        if (!source.OpenCanonical(args.command, *sourcePath)) {
            result = kVelfsFailed;
            continue;
        }
        const int caseRename = move && !mapped && sourceCount == 1 &&
                               OpenCaseRenameDestination(args.command, typedTarget, target, source, &destination);
        if (!caseRename &&
            !(mapped ? OpenMappedDestination(args.command, target, targetPattern, source, &destination)
                     : OpenDestination(args.command, target, sourceCount, source, &destination))) {
            result = kVelfsFailed;
            continue;
        }
        int step;
        if (move && source.fileSystem == destination.fileSystem) {
            step = MoveWithin(args.command, source, destination);
        } else {
            step = CopyItem(args.command, source, destination, move || args.Has('r'), 0);
            if (step == kVelfsOk && move) {
                step = VelfsRemoveTree(args.command, source.fileSystem, source.inner, source.full, 0);
            }
        }
        if (step != kVelfsOk) result = kVelfsFailed;
    }
    ClearStringVector(&sources);
    if (mapped) targetPattern.Release();
    return result;
}

}  // namespace

int VelfsCopy(const VelfsArgs& args) { return CopyOrMove(args, 0); }

int VelfsMove(const VelfsArgs& args) { return CopyOrMove(args, 1); }
