/*
 * Writes new content to a freshly named file in the target's directory and swaps it in for the
 * target at the end. Open finds a free name and creates the file, the caller writes through
 * Stream, and then Commit renames it or Discard deletes it. All of them work on one State, where a
 * file system pointer that is not null means a replacement is under way. DropNewFile is the shared
 * way out that deletes the new file, while LetGo only gives up the file system and forgets the
 * path.
 */
#include "archive/ziptools/replacement_target.h"

#include "archive/archive_file_system.h"
#include "archive/beside_replacement.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/native/file_stream.h"

namespace {

// Temporary names tried for the new file before giving up: a name free when
// looked at can be taken by another process before the file is made.
constexpr int kCreateAttempts = 64;

}  // namespace

struct ReplacementTarget::State {
    FileSystem* fileSystem = nullptr;  // one reference while open
    FileStream stream;
    RcString targetPath;
    FileNameString directory;
    FileNameString name;
    FileNameString newLeaf;  // "\NAME"
    FileNameString newPath;

    State() {
        targetPath.InitCStr("");
        directory.InitCStr("", kCaseUndecided);
        name.InitCStr("", kCaseUndecided);
        newLeaf.InitCStr("", kCaseUndecided);
        newPath.InitCStr("", kCaseUndecided);
    }
    // The strings are counted by hand, so each one set up in the constructor needs its Release
    // here.
    ~State() {
        targetPath.Release();
        directory.Release();
        name.Release();
        newLeaf.Release();
        newPath.Release();
    }

    // Deletes the new file quietly and lets the file system go.
    void DropNewFile() {
        if (stream.IsOpen()) stream.Close();
        if (fileSystem == nullptr) return;
        // The pending task error is kept across the cleanup and put back at the end, so a caller
        // still sees why the write failed.
        const int32_t error = TakeTaskError(1);
        fileSystem->Lock();
        // The path is empty until Open has created the file, so nothing this object did not make
        // is deleted.
        if (!newPath.IsEmpty()) {
            const int32_t reportMode = fileSystem->GetErrorReportMode();
            fileSystem->SetErrorReportMode(kReportNothing);
            if (EntryExistsIn(fileSystem, newPath)) fileSystem->DeleteFileUpdateTree(newPath, 0);
            SetTaskError(kErrNone);
            fileSystem->SetErrorReportMode(reportMode);
        }
        fileSystem->Unlock();
        fileSystem->RereadCachedListing(directory);
        LetGo();
        SetTaskError(error);
    }

    void LetGo() {
        if (fileSystem != nullptr) {
            fileSystem->Lock();
            fileSystem->Release(1);
            fileSystem = nullptr;
        }
        // Forgetting the path keeps a later DropNewFile away from a file that has been committed
        // or kept.
        FileNameString none;
        none.InitCStr("", kCaseUndecided);
        newPath.Assign(none);
        none.Release();
    }
};

ReplacementTarget::ReplacementTarget() : state_(new State) {}

ReplacementTarget::~ReplacementTarget() {
    Discard();
    delete state_;
}

int ReplacementTarget::Open(const RcString& targetPath, int32_t operationKind) {
    Discard();
    SetTaskError(kErrNone);
    State& s = *state_;
    s.targetPath.Assign(targetPath);
    AutoString root(GetContainerPart(targetPath));
    s.fileSystem = root->IsEmpty() ? nullptr : OpenFileSystem(root, kCreateNever);
    if (s.fileSystem == nullptr) {
        SetTaskError(kErrFileOpenFailed);
        return 0;
    }
    AutoString inner(GetInnerPart(targetPath));
    FileNameString path;
    path.Init(inner, s.fileSystem->GetCaseMode());
    s.directory.Release();
    s.name.Release();
    s.directory = GetDirPartOfFileName(path);
    s.name = GetNamePartOfFileName(path);
    path.Release();
    // The lock covers only the search for a name. If another process takes that name before the
    // create, kErrNameExists starts another round; any other error ends Open.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        s.fileSystem->Lock();
        FileNameString leaf = FreeLeafIn(s.fileSystem, s.directory);
        s.fileSystem->Unlock();
        if (leaf.IsEmpty()) {
            leaf.Release();
            break;
        }
        FileNameString newPath = FileNameString::Join(s.directory, leaf);
        const int opened = s.stream.Open(s.fileSystem, newPath, FileStream::kModeCreateNew, operationKind);
        // Taken before the cleanup calls below, and set again after LetGo for the caller.
        const int32_t error = opened ? kErrNone : TakeTaskError(0);
        if (opened) {
            s.newLeaf.Assign(leaf);
            s.newPath.Assign(newPath);
        }
        leaf.Release();
        newPath.Release();
        if (opened) return 1;
        if (error != kErrNameExists) {
            s.LetGo();
            SetTaskError(error);
            return 0;
        }
    }
    // Reached when no free name was found or all 64 attempts collided.
    s.LetGo();
    SetTaskError(kErrFileOpenFailed);
    return 0;
}

FileStream* ReplacementTarget::Stream() { return state_->stream.IsOpen() ? &state_->stream : nullptr; }

int ReplacementTarget::Commit() {
    State& s = *state_;
    if (s.fileSystem == nullptr || !s.stream.IsOpen()) return 0;
    // The new file's path on the drive that stores it (through SUBST
    // drives): the old file lies beside it under the target's name.
    AutoString newTarget(s.stream.GetTargetPath());
    // Closed before the renames; the path above is read while the stream is still open.
    if (!s.stream.Close()) {
        // The stream layer has told the user why the file could not be
        // finished.
        s.DropNewFile();
        return 0;
    }
    AutoString oldTarget;
    if (!newTarget->IsEmpty()) {
        // With the new file at D:\OUT\NEW1 and a target named A.ZIP, this gives D:\OUT\A.ZIP.
        AutoString directoryPart(newTarget->Mid(0, LeafStartOf(newTarget)));
        AutoString leaf(GetNamePart(s.targetPath));
        oldTarget.Reset(ConcatStr(directoryPart, leaf));
    }
    // The renames take the bare name of the new file.
    FileNameString bareLeaf = GetFileNameSubstring(s.newLeaf, LeafStartOf(s.newLeaf), s.newLeaf.GetLength());
    s.fileSystem->Lock();
    const int32_t reportMode = s.fileSystem->GetErrorReportMode();
    // Reports are silenced during the swap because a failure is told once, by the message below.
    s.fileSystem->SetErrorReportMode(kReportNothing);
    DWORD systemError = 0;
    int keepNew = 0;
    const int replaced =
        PutNewFileInPlace(s.fileSystem, s.directory, s.name, bareLeaf, oldTarget, &systemError, &keepNew);
    SetTaskError(kErrNone);
    s.fileSystem->SetErrorReportMode(reportMode);
    s.fileSystem->Unlock();
    bareLeaf.Release();
    // When keepNew is set without replaced, the result is 0 but the new file stays on disk, so
    // DropNewFile must not run.
    if (replaced || keepNew) {
        s.fileSystem->RereadCachedListing(s.directory);
        s.LetGo();
        return replaced;
    }
    s.DropNewFile();
    RcString text = BuildFsErrorMessage(s.targetPath, kFsOpMoveFile,
                                        systemError != 0 ? RefusedWriteCause(systemError) : -1);
    g_ShowFsErrorText(text, kTextFsOkButton);
    text.Release();
    // Set last, since DropNewFile puts back the error state it found.
    SetTaskError(kErrMoveFailed);
    return 0;
}

// Calling this again does nothing, as the file system pointer is then null.
void ReplacementTarget::Discard() { state_->DropNewFile(); }
