// velfs x, a and t: whole archives extracted, files and trees added, every
// member tested; all through the archive's own direct copies (ExtractTo,
// AddFrom) and open members, as the program's copy operation uses them.
// Also the start of the archive classes in velfs, the -p password and the
// count of the archives' failure messages.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "archive/archive_engine.h"
#include "archive/archive_file_system.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/entry_name_check.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/containers/new_container.h"
#include "fs/containers/spool_store.h"
#include "tools/velfs/velfs.h"

namespace {

// The kinds of the archive file systems (the disk image is a container
// too, but no archive).
constexpr int32_t kArchiveKinds = kFsKindZip | kFsKindArj | kFsKindRar | kFsKindLha | kFsKindTar | kFsKindGzip;

const char* g_Password = nullptr;
// The archive file this run made for a, while nothing was stored in it; it
// is removed after the layer's shutdown when the run failed.
char g_MadeArchive[MAX_PATH] = "";
int32_t g_ArchiveFailures = 0;
void (*g_ShowArchiveMessage)(const RcString& text, int buttonTextId) = nullptr;

void CountArchiveMessage(const RcString& text, int buttonTextId) {
    ++g_ArchiveFailures;
    g_ShowArchiveMessage(text, buttonTextId);
}

// The write-backs that failed, each as "ARCHIVE: reason (error N)", for
// the run's end.
SortedVector g_WriteBackFailures;

void NoteWriteBackFailure(const RcString& archiveFile, int32_t error, int32_t fileError) {
    char line[MAX_PATH + 200];
    snprintf(line, sizeof line, "%s: a changed archive could not be written back: %s (error %d)",
             archiveFile.CStr(), VelfsRefusalText(error, fileError), static_cast<int>(error));
    RcString text;
    text.InitCStr(line);
    g_WriteBackFailures.Append(NewStringCopy(text));
    text.Release();
}

// The child of a resolved path, resolved; 0 after a report.
int OpenChild(const char* command, const VelfsPath& parent, const char* name, VelfsPath* child) {
    RcString path = JoinPath(parent.full, name);
    const int opened = child->OpenCanonical(command, path);
    path.Release();
    return opened;
}

// What a tree walk does with each entry of a directory: the entry's
// resolved path, its name and kind.
typedef int (*ChildStep)(void* run, VelfsPath& child, const RcString& name, bool isDirectory, int depth);

// Calls step for every entry of directory (a fresh reading, in listing
// order), going on after a failed one. kVelfsOk when every step did.
int ForEachChild(const char* command, VelfsPath& directory, int depth, ChildStep step, void* run) {
    if (depth > kVelfsMaxDepth) return VelfsFail(command, directory.full.CStr(), "too many directory levels", 0);
    SortedVector names;
    SortedVector isDirectory;
    if (!ReadVelfsDirectory(directory, &names, &isDirectory)) {
        FreeVelfsDirectory(&names, &isDirectory);
        return VelfsFail(command, directory.full.CStr(), nullptr, TakeTaskError(1));
    }
    int result = kVelfsOk;
    for (int32_t i = 0; i < names.Count(); ++i) {
        // An interrupted run starts no further entry.
        if (CancelRequested()) {
            result = kVelfsFailed;
            break;
        }
        const RcString* name = static_cast<const RcString*>(names.GetAt(i));
        VelfsPath child;
        const bool isDir = reinterpret_cast<INT_PTR>(isDirectory.GetAt(i)) != 0;
        if (!OpenChild(command, directory, name->CStr(), &child) || step(run, child, *name, isDir, depth) != kVelfsOk) {
            result = kVelfsFailed;
        }
    }
    FreeVelfsDirectory(&names, &isDirectory);
    return result;
}

// 1 when a stored component is one the shared name check leaves alone.
int IsSafeComponent(const uint8_t* bytes, int32_t length) {
    if (length <= 0) return 0;
    char* copy = static_cast<char*>(MemAlloc(length));
    memcpy(copy, bytes, size_t(length));
    const int safe = CheckEntryNameBytes(copy, length) == kEntryNameAccepted;
    MemFree(copy);
    return safe;
}

// 1 when the member's stored name, as the archive keeps it, needed no
// mending to be extracted: the archive did not have to change it when it
// read it ("../x", "C:x", a character without a form here), and it has no
// empty, "." or ".." part, no device name, no character that the shared
// name check had to replace.
int HasSafeStoredPath(ArchiveFileSystem* archive, const FileNameString& inner) {
    const ArchiveEntry* entry = archive->FindEntry(inner);
    if (!entry || !entry->rawName) return 1;
    if (entry->nameChangedForSafety) return 0;
    const uint8_t separator = archive->SeparatorByte();
    int32_t start = 0;
    for (int32_t i = 0; i <= entry->rawNameLength; ++i) {
        const bool end = i == entry->rawNameLength;
        if (!end && entry->rawName[i] != separator && entry->rawName[i] != '/') continue;
        // A trailing separator marks a stored directory; any other empty
        // part (a leading one: an absolute path) is refused.
        if (!(end && i == start && i > 0) && !IsSafeComponent(entry->rawName + start, i - start)) return 0;
        start = i + 1;
    }
    return 1;
}

// The failure of a member that x and t both reach under a mended name.
const char* MendedNameReason(const char* done) {
    static char reason[200];
    snprintf(reason, sizeof reason,
             "its stored name leaves the target, names a drive or device, or holds characters that had to be "
             "replaced; %s under the name shown",
             done);
    return reason;
}

// Extraction

struct ExtractRun {
    const char* command;
    ArchiveFileSystem* archive;
    int targetFull;  // a member found no room: the rest would not either
};

int ExtractFile(ExtractRun& run, const VelfsPath& source, const VelfsPath& targetDirectory, const char* name,
                VelfsFreshDirectory& entries) {
    DirEntry* entry = nullptr;
    if (VelfsKindOf(source.fileSystem, source.inner, &entry) != kVelfsFile) {
        delete entry;
        return VelfsFail(run.command, source.full.CStr(), nullptr, kErrEntryNotFound);
    }
    const int32_t attributes = entry->attributes;
    const int64_t size = entry->size;
    delete entry;
    VelfsPath target;
    if (!OpenChild(run.command, targetDirectory, name, &target)) return kVelfsFailed;
    const int32_t existing = entries.KindOf(name, target);
    if (existing == kVelfsDirectory) return VelfsFail(run.command, target.full.CStr(), "a directory is in the way", 0);
    if (existing == kVelfsFile) {
        char question[600];
        snprintf(question, sizeof question, "%s\nexists already. Replace it?", target.full.CStr());
        if (!VelfsConfirm(question)) return VelfsFail(run.command, target.full.CStr(), "not replaced", 0);
    }
    // An existing file is replaced only by a complete member.
    VelfsReplacement replacement;
    replacement.Begin(run.command, target, existing);
    const VelfsPath& written = replacement.Written();
    int found = 1;
    run.archive->Lock();
    SetTaskError(kErrNone);
    const int32_t error = run.archive->ExtractTo(source.inner, attributes, written.fileSystem, written.inner, nullptr,
                                                 0, &found);
    const int safe = HasSafeStoredPath(run.archive, source.inner);
    TakeTaskError(1);
    run.archive->Unlock();
    if (error != kErrNone) {
        // A member that failed leaves no partial file behind.
        replacement.Drop();
        // Stopped by an interrupt, not failed: the run's end says so once.
        if (CancelRequested()) return kVelfsFailed;
        // A write that failed for want of room: the target's disk is full
        // (with the partial member gone, its space is free again).
        if (error == kErrWriteFailed && MeasureFreeSpace(target.fileSystem) < static_cast<uint64_t>(size)) {
            run.targetFull = 1;
            char reason[120];
            snprintf(reason, sizeof reason, "%s; nothing more is extracted", VelfsErrorText(kErrDiskFull));
            return VelfsFail(run.command, target.full.CStr(), reason, kErrDiskFull);
        }
        return VelfsFail(run.command, source.full.CStr(), nullptr, error);
    }
    if (replacement.Finish(run.command) != kVelfsOk) return kVelfsFailed;
    if (!safe) return VelfsFail(run.command, source.full.CStr(), MendedNameReason("extracted"), 0);
    return kVelfsOk;
}

// The directory of the target that the archive directory being walked goes to.
struct ExtractLevel {
    ExtractRun* run;
    VelfsPath* target;
    VelfsFreshDirectory* entries;
};

int ExtractTree(ExtractRun& run, VelfsPath& source, VelfsPath& target, bool created, int depth);

int ExtractChild(void* context, VelfsPath& source, const RcString& name, bool isDirectory, int depth) {
    ExtractLevel& level = *static_cast<ExtractLevel*>(context);
    ExtractRun& run = *level.run;
    if (run.targetFull) return kVelfsFailed;
    if (!isDirectory) return ExtractFile(run, source, *level.target, name.CStr(), *level.entries);
    VelfsPath target;
    if (!OpenChild(run.command, *level.target, name.CStr(), &target)) return kVelfsFailed;
    const int32_t existing = level.entries->KindOf(name.CStr(), target);
    if (existing == kVelfsFile) return VelfsFail(run.command, target.full.CStr(), "a file is in the way", 0);
    if (existing == kVelfsMissing && VelfsCreateDirectory(run.command, target) != kVelfsOk) return kVelfsFailed;
    return ExtractTree(run, source, target, existing == kVelfsMissing, depth + 1);
}

// Extracts the contents of the archive directory source into the existing
// directory target (created: by this run), level by level.
int ExtractTree(ExtractRun& run, VelfsPath& source, VelfsPath& target, bool created, int depth) {
    VelfsFreshDirectory entries(created);
    ExtractLevel level = {&run, &target, &entries};
    return ForEachChild(run.command, source, depth, ExtractChild, &level);
}

// Adding

struct AddRun {
    const char* command;
    ArchiveFileSystem* archive;
    RcString containerFile;  // the archive's own file, never added to itself
    int32_t stored;          // files and directories the run put into it
    int refused;             // the archive refused every change: stop
};

// 1 after a failure line when the format cannot store the name as it is;
// 0 when it can.
int RefusesMemberName(AddRun& run, const VelfsPath& source, const char* name) {
    RcString typed;
    typed.InitCStr(name);
    AutoString reason(run.archive->NameRefusal(typed));
    typed.Release();
    if (reason->IsEmpty()) return 0;
    AutoString line(ConcatStrCStr(reason, "; nothing was added"));
    VelfsFail(run.command, source.full.CStr(), line.CStr(), 0);
    return 1;
}

int AddFile(AddRun& run, VelfsPath& source, const VelfsPath& member) {
    if (lstrcmpiA(source.full.CStr(), run.containerFile.CStr()) == 0) return kVelfsOk;
    DirEntry* entry = nullptr;
    if (VelfsKindOf(source.fileSystem, source.inner, &entry) != kVelfsFile) {
        delete entry;
        return VelfsFail(run.command, source.full.CStr(), nullptr, kErrEntryNotFound);
    }
    AutoString tooLarge(run.archive->SizeRefusal(entry->size));
    if (!tooLarge->IsEmpty()) {
        delete entry;
        AutoString line(ConcatStrCStr(tooLarge, "; nothing was added"));
        return VelfsFail(run.command, source.full.CStr(), line.CStr(), 0);
    }
    if (VelfsKindOf(member.fileSystem, member.inner, nullptr) == kVelfsDirectory) {
        delete entry;
        return VelfsFail(run.command, member.full.CStr(), "a directory is in the way", 0);
    }
    int opened = 0;
    run.archive->Lock();
    SetTaskError(kErrNone);
    const int32_t error = run.archive->AddFrom(source.fileSystem, source.inner, entry->lastWriteTime,
                                               entry->attributes, member.inner, nullptr, 0, &opened);
    TakeTaskError(1);
    run.archive->Unlock();
    delete entry;
    if (error != kErrNone && CancelRequested()) return kVelfsFailed;
    if (error == kErrWriteFailed && !opened) {
        // The archive refused the change before the source was opened: its
        // message said why; the rest would be refused alike.
        run.refused = 1;
        return VelfsFail(run.command, run.containerFile.CStr(), "the archive cannot be changed; nothing was added",
                         0);
    }
    if (error == kErrDiskFull) {
        // The archive's disk has no room for the new file beside the old
        // one: no further member would fit either.
        run.refused = 1;
        char reason[120];
        snprintf(reason, sizeof reason, "%s; nothing more is added", VelfsErrorText(kErrDiskFull));
        return VelfsFail(run.command, run.containerFile.CStr(), reason, kErrDiskFull);
    }
    if (error != kErrNone) return VelfsFail(run.command, opened ? member.full.CStr() : source.full.CStr(), nullptr, error);
    ++run.stored;
    return kVelfsOk;
}

int AddPath(AddRun& run, VelfsPath& source, VelfsPath& memberDirectory, int depth);

struct AddLevel {
    AddRun* run;
    VelfsPath* member;
};

int AddChild(void* context, VelfsPath& source, const RcString&, bool, int depth) {
    AddLevel& level = *static_cast<AddLevel*>(context);
    return AddPath(*level.run, source, *level.member, depth + 1);
}

// Adds the contents of the directory source into the archive directory
// member (which exists).
int AddTree(AddRun& run, VelfsPath& source, VelfsPath& member, int depth) {
    AddLevel level = {&run, &member};
    return ForEachChild(run.command, source, depth, AddChild, &level);
}

// Adds the file or tree source under its own name into the archive
// directory memberDirectory.
int AddPath(AddRun& run, VelfsPath& source, VelfsPath& memberDirectory, int depth) {
    if (run.refused) return kVelfsFailed;
    RcString name = source.Name();
    if (name.IsEmpty()) {
        name.Release();
        return VelfsFail(run.command, source.full.CStr(), "a root cannot be added; name its entries", 0);
    }
    if (RefusesMemberName(run, source, name.CStr())) {
        name.Release();
        return kVelfsFailed;
    }
    VelfsPath member;
    const int opened = OpenChild(run.command, memberDirectory, name.CStr(), &member);
    name.Release();
    if (!opened) return kVelfsFailed;
    const int32_t kind = source.Stat(nullptr);
    if (kind == kVelfsMissing) return VelfsFail(run.command, source.full.CStr(), nullptr, kErrEntryNotFound);
    if (kind == kVelfsFile) return AddFile(run, source, member);
    const int32_t existing = member.Stat(nullptr);
    if (existing == kVelfsFile) return VelfsFail(run.command, member.full.CStr(), "a file is in the way", 0);
    if (existing == kVelfsMissing) {
        if (VelfsCreateDirectory(run.command, member) != kVelfsOk) return kVelfsFailed;
        ++run.stored;
    }
    return AddTree(run, source, member, depth);
}

// Testing

struct TestRun {
    const char* command;
    ArchiveFileSystem* archive;
    int rootLength;  // of the archive path's full text, cut from the lines
};

// Decodes the member into a temporary file (the archive checks its CRC on
// the way) and drops it again.
int TestFile(TestRun& run, const VelfsPath& member) {
    run.archive->Lock();
    SetTaskError(kErrNone);
    const FileHandle handle = run.archive->OpenFile(member.inner, kArchiveOpenRead);
    int32_t error = TakeTaskError(1);
    // Opening a member decodes it: what fails there is the reading of its
    // data, as x reports it.
    if (error == kErrFileOpenFailed) error = kErrReadFailed;
    if (handle != kInvalidFileHandle) {
        run.archive->CloseFile(handle, 0);
        TakeTaskError(1);
    } else if (error == kErrNone) {
        error = kErrReadFailed;
    }
    const int safe = HasSafeStoredPath(run.archive, member.inner);
    run.archive->Unlock();
    if (handle == kInvalidFileHandle && CancelRequested()) return kVelfsFailed;
    if (handle == kInvalidFileHandle) return VelfsFail(run.command, member.full.CStr(), nullptr, error);
    // The data are good, but the member comes out under another name, as x
    // says too.
    if (!safe) return VelfsFail(run.command, member.full.CStr(), MendedNameReason("tested"), 0);
    const char* shown = member.full.CStr() + run.rootLength;
    if (*shown == '\\') ++shown;
    VelfsWriteText("ok ");
    VelfsWriteText(shown);
    VelfsWriteText("\n");
    return kVelfsOk;
}

int TestChild(void* context, VelfsPath& child, const RcString&, bool isDirectory, int depth) {
    TestRun& run = *static_cast<TestRun*>(context);
    return isDirectory ? ForEachChild(run.command, child, depth + 1, TestChild, &run) : TestFile(run, child);
}

// Why the last new container was not made, when velfs can say it better
// than "no such file": its kind was not chosen, or no stub exists for the
// self-extracting program chosen. Null otherwise.
const char* g_CreationRefusal = nullptr;

constexpr const char* kStubArchiveNames[kSfxStubCount] = {"ARJ", "RAR", "ZIP", "LHA"};

// The layer's CreateContainer in its two steps, with the reasons kept.
FileSystem* CreateVelfsContainer(const RcString& rootPath, int32_t createValue) {
    g_CreationRefusal = nullptr;
    SetTaskError(kErrNone);
    const int32_t type = ChooseContainerType(rootPath, createValue);
    if (type < 0) {
        g_CreationRefusal = "the kind of the new archive was not chosen (cancelled); nothing was made";
        SetTaskError(kErrNewContainerFailed);
        return nullptr;
    }
    if (type >= kNewSfxArj && type <= kNewSfxLha && SelfExtractorStubSize(type - kNewSfxOffset) == 0) {
        static char reason[128];
        snprintf(reason, sizeof reason,
                 "no self-extracting program can be made for %s archives: the stub data file holds no stub for "
                 "them; nothing was made",
                 kStubArchiveNames[type - kNewSfxOffset]);
        g_CreationRefusal = reason;
        SetTaskError(kErrNewContainerFailed);
        return nullptr;
    }
    return CreateContainerOfType(rootPath, type);
}

// 1 when the archive file of a resolved ARCHIVE operand (an archive opened,
// or a file still to be made) is a self-extracting program by its name.
int NamesSelfExtractingProgram(const VelfsPath& archive) {
    ArchiveFileSystem* fileSystem = VelfsArchiveOf(archive);
    AutoString file(fileSystem != nullptr ? fileSystem->GetRootPath() : archive.full.Mid(0, archive.full.GetLength()));
    if (fileSystem != nullptr && file->GetLength() > 0 && file->CStr()[file->GetLength() - 1] == ':') {
        file.Reset(file->Mid(0, file->GetLength() - 1));
    }
    return ContainerChoiceOfName(file) == kNewChooseSfx ? 1 : 0;
}

}  // namespace

const char* TakeVelfsCreationRefusal() {
    const char* refusal = g_CreationRefusal;
    g_CreationRefusal = nullptr;
    return refusal;
}

void InstallVelfsArchives() {
    InitArchiveEngine();
    g_FactoryHooks.createContainer = CreateVelfsContainer;
    if (g_ArchiveHooks.showMessage != CountArchiveMessage) {
        g_ShowArchiveMessage = g_ArchiveHooks.showMessage;
        g_ArchiveHooks.showMessage = CountArchiveMessage;
    }
    g_WriteBackFailures.Init(0);
    g_ArchiveHooks.writeBackFailed = NoteWriteBackFailure;
}

int32_t ReportVelfsWriteBackFailures(const char* command) {
    const int32_t count = g_WriteBackFailures.Count();
    for (int32_t i = 0; i < count; ++i) {
        VelfsFail(command, nullptr, static_cast<const RcString*>(g_WriteBackFailures.GetAt(i))->CStr(), 0);
    }
    ClearStringVector(&g_WriteBackFailures);
    return count;
}

void StopVelfsArchives() {
    ShutdownSpoolStore();
    if (g_MadeArchive[0] != 0) DeleteFileA(g_MadeArchive);
    g_MadeArchive[0] = 0;
}

int32_t VelfsArchiveFailures() { return g_ArchiveFailures; }

void SetVelfsPassword(const char* password) { g_Password = password; }

ArchiveFileSystem* VelfsArchiveOf(const VelfsPath& path) {
    if (!path.fileSystem || !(path.fileSystem->GetKind() & kArchiveKinds)) return nullptr;
    return static_cast<ArchiveFileSystem*>(path.fileSystem);
}

const char* VelfsRefusalText(int32_t error, int32_t fileError) {
    switch (fileError) {
    case kFileErrAccessDenied: return "access denied";
    case kFileErrWriteProtected: return "the data carrier is write protected";
    case kFileErrSharingViolation: return "another program holds the file";
    default: return VelfsErrorText(error);
    }
}

RcString VelfsArchiveFile(ArchiveFileSystem* archive) {
    RcString root = archive->GetRootPath();
    const int32_t length = root.GetLength();
    if (length == 0 || root.CStr()[length - 1] != ':') return root;
    RcString file = root.Mid(0, length - 1);
    root.Release();
    return file;
}

void ApplyVelfsPassword(const VelfsPath& path) {
    ArchiveFileSystem* archive = VelfsArchiveOf(path);
    if (!archive || !g_Password) return;
    RcString password;
    password.InitCStr(g_Password);
    archive->Lock();
    archive->SetPassword(password, 1);
    archive->Unlock();
    password.Release();
}

int VelfsRefusesPassword(const char* command, const VelfsPath& path) {
    if (g_Password == nullptr) return 0;
    if (NamesSelfExtractingProgram(path)) {
        VelfsFail(command, path.full.CStr(),
                  "a self-extracting program cannot hold encrypted members (its stub cannot decrypt them); "
                  "nothing was written",
                  0);
        return 1;
    }
    ArchiveFileSystem* archive = VelfsArchiveOf(path);
    if (archive == nullptr) return 0;
    AutoString reason(archive->EncryptionRefusal());
    if (reason->IsEmpty()) return 0;
    AutoString line(ConcatStrCStr(reason, " (-p); nothing was written"));
    VelfsFail(command, path.full.CStr(), line.CStr(), 0);
    return 1;
}

int OpenVelfsArchive(const char* command, const char* typed, int create, VelfsPath* archive) {
    if (!archive->Open(command, typed)) return 0;
    if (create && VelfsRefusesPassword(command, *archive)) return 0;
    if (VelfsArchiveOf(*archive)) return 1;
    const int32_t kind = archive->Stat(nullptr);
    if (kind == kVelfsDirectory || (kind == kVelfsMissing && !create)) {
        VelfsFail(command, archive->full.CStr(), kind == kVelfsDirectory ? "not an archive" : nullptr,
                  kind == kVelfsDirectory ? 0 : kErrEntryNotFound);
        return 0;
    }
    // The file's own root: a missing one is made as an empty archive of the
    // kind its name says.
    // Only a file of a drive is removed again (not one inside a container).
    const char* file = archive->full.CStr();
    const bool onDrive = archive->full.GetLength() < MAX_PATH && file[1] == ':' && !strchr(file + 2, ':');
    if (kind == kVelfsMissing && onDrive) lstrcpynA(g_MadeArchive, file, MAX_PATH);
    RcString root = ConcatStrCStr(archive->full, ":");
    const int opened = archive->OpenCanonical(command, root, kind == kVelfsMissing ? 0 : kCreateNever);
    root.Release();
    if (!opened) return 0;
    if (VelfsArchiveOf(*archive)) return 1;
    VelfsFail(command, archive->full.CStr(), "not an archive", 0);
    return 0;
}

// Members whose stored names the archive had to change so that they stay
// inside the target ("../x", "C:x", CON): the run wrote nothing outside, but
// it is no clean run, so it ends with a failure line.
static int ReportChangedNames(const char* command, const VelfsPath& archive) {
    ArchiveFileSystem* fileSystem = VelfsArchiveOf(archive);
    const int32_t changed = fileSystem != nullptr ? fileSystem->MappedNameCount() : 0;
    if (changed == 0) return kVelfsOk;
    char text[96];
    snprintf(text, sizeof text, "%d member name%s changed to stay inside the target", static_cast<int>(changed),
             changed == 1 ? " was" : "s were");
    // It is said of the archive file.
    AutoString file(VelfsArchiveFile(fileSystem));
    return VelfsFail(command, file->CStr(), text, 0);
}

int VelfsExtract(const VelfsArgs& args) {
    VelfsPath source;
    if (!OpenVelfsArchive(args.command, args.operands[0], 0, &source)) return kVelfsFailed;
    VelfsPath target;
    if (!target.Open(args.command, args.operands[1])) return kVelfsFailed;
    const int32_t targetKind = target.Stat(nullptr);
    if (targetKind == kVelfsFile) return VelfsFail(args.command, target.full.CStr(), "not a directory", 0);
    if (targetKind == kVelfsMissing && VelfsCreateDirectory(args.command, target) != kVelfsOk) return kVelfsFailed;
    ExtractRun run = {args.command, VelfsArchiveOf(source), 0};
    const bool created = targetKind == kVelfsMissing;
    int result;
    if (source.Stat(nullptr) == kVelfsFile) {
        RcString name = source.Name();
        VelfsFreshDirectory entries(created);
        result = ExtractFile(run, source, target, name.CStr(), entries);
        name.Release();
    } else {
        result = ExtractTree(run, source, target, created, 0);
    }
    if (ReportChangedNames(args.command, source) != kVelfsOk) result = kVelfsFailed;
    return result;
}

int VelfsAdd(const VelfsArgs& args) {
    VelfsPath archive;
    if (!OpenVelfsArchive(args.command, args.operands[0], 1, &archive)) return kVelfsFailed;
    if (archive.Stat(nullptr) != kVelfsDirectory) {
        return VelfsFail(args.command, archive.full.CStr(), "not a directory of the archive", 0);
    }
    RcString root = archive.fileSystem->GetRootPath();
    AddRun run = {args.command, VelfsArchiveOf(archive), root.Mid(0, root.GetLength() > 0 ? root.GetLength() - 1 : 0),
                  0, 0};
    root.Release();
    int result = kVelfsOk;
    if (VelfsRefusesPassword(args.command, archive)) result = kVelfsFailed;
    for (int i = 1; i < args.count && result == kVelfsOk && !CancelRequested(); ++i) {
        VelfsPath source;
        if (!source.Open(args.command, args.operands[i]) || AddPath(run, source, archive, 0) != kVelfsOk) {
            result = kVelfsFailed;
        }
    }
    run.containerFile.Release();
    // A refused run leaves no empty archive of its own behind.
    if (result == kVelfsOk || run.stored > 0) g_MadeArchive[0] = 0;
    return result;
}

int VelfsTest(const VelfsArgs& args) {
    int result = kVelfsOk;
    for (int i = 0; i < args.count && !CancelRequested(); ++i) {
        VelfsPath archive;
        if (!OpenVelfsArchive(args.command, args.operands[i], 0, &archive)) {
            result = kVelfsFailed;
            continue;
        }
        // Lines name the members below the operand; a single member its whole path.
        const bool single = archive.Stat(nullptr) == kVelfsFile;
        TestRun run = {args.command, VelfsArchiveOf(archive), single ? 0 : archive.full.GetLength()};
        const int tested = single ? TestFile(run, archive) : ForEachChild(run.command, archive, 0, TestChild, &run);
        // The count of changed names follows failed members too, as with x.
        const int names = ReportChangedNames(args.command, archive);
        if (tested != kVelfsOk || names != kVelfsOk) result = kVelfsFailed;
    }
    return result;
}
