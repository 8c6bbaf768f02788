/*
 * Checks two typed operands into a request and later runs the compare that the request describes.
 * Preparing resolves each side to a canonical path, a file system reference and a kind bit in the
 * flags, and those bits then decide whether the pair can be compared. Running reads the request
 * without changing it: it builds two read sets, puts up the window, hands sets and report to the
 * walk and takes everything it made down again. The request's own references stay held until
 * ReleaseCompareRequest is called.
 */
#include "operations/compare/compare_request.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/path_normalizer.h"
#include "operations/compare/compare_criteria.h"
#include "operations/compare/compare_result.h"
#include "operations/compare/compare_walk.h"
#include "operations/compare/compare_window.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextFirstFile = 412;
constexpr int kTextWithFile = 413;
constexpr int kTextWithTreeFiles = 414;
constexpr int kTextFirstDirectory = 415;
constexpr int kTextWithDirectory = 416;

// The refusal texts and kind bits of one side, so that PrepareOperand serves both sides by index
// alone.
struct OperandTexts {
    int invalid, notOpened, missing;
    int32_t fileBit, directoryBit;
};
constexpr OperandTexts kOperandTexts[2] = {
    {kCompareFirstInvalidText, kCompareFirstNotOpenedText, kCompareFirstMissingText, kCompareFirstIsFile,
     kCompareFirstIsDirectory},
    {kCompareSecondInvalidText, kCompareSecondNotOpenedText, kCompareSecondMissingText, kCompareSecondIsFile,
     kCompareSecondIsDirectory},
};

void ReleaseFileSystem(FileSystem* fileSystem) {
    // Null is expected: a request refused early has sides that never got a file system.
    if (!fileSystem) return;
    fileSystem->Lock();
    fileSystem->Release(1);
}

// One operand: its canonical path, its file system and the kind of entry
// it names (an empty inner path is the root directory). 0 or a refusal.
int PrepareOperand(const RcString& typed, int side, CompareRequest* request) {
    const OperandTexts& texts = kOperandTexts[side];
    RcString canonical = NormalizePath(typed, kNormalizeThroughContainers, nullptr);
    // The task error is taken and its value dropped; the validity of the path decides, as the
    // returned pointers do after the later calls.
    TakeTaskError(1);
    if (!IsValidCompositePath(canonical)) {
        canonical.Release();
        return texts.invalid;
    }
    RcString root = GetContainerPart(canonical);
    RcString inner = GetInnerPart(canonical);
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    TakeTaskError(1);
    int refusal = 0;
    if (!fileSystem) {
        refusal = texts.notOpened;
    } else if (inner.length == 0) {
        request->flags |= texts.directoryBit;
    } else {
        // The path takes the file system's case mode, so that the lookup follows the rules of the
        // system it runs on.
        FileNameString path;
        path.Init(inner, fileSystem->GetCaseMode());
        fileSystem->Lock();
        // The lookup runs under the file system's lock. The entry belongs to this function, which
        // deletes it as soon as its kind is read.
        DirEntry* entry = fileSystem->GetEntry(path);
        fileSystem->Unlock();
        TakeTaskError(1);
        path.Release();
        if (!entry) {
            refusal = texts.missing;
        } else {
            request->flags |= entry->IsDirectory() ? texts.directoryBit : texts.fileBit;
            delete entry;
        }
    }
    // On success the reference passes to the request. On a refusal the request's side stays as it
    // was, and the reference is given back here (null when the file system did not open).
    if (refusal == 0) {
        request->fileSystems[side] = fileSystem;
        request->paths[side].Assign(canonical);
    } else {
        ReleaseFileSystem(fileSystem);
    }
    inner.Release();
    root.Release();
    canonical.Release();
    return refusal;
}

// The path-only flag is in every set; the boxes add the other two. kCompareUseContents is a
// different bit from kCompareContents, which asks for the bytes to be compared and plays no part
// here.
uint32_t SetFlagsOf(int32_t flags) {
    uint32_t setFlags = kSetFlagPathOnly;
    if (flags & kCompareIgnoreSubdirectories) setFlags |= kSetFlagShallow;
    if (flags & kCompareUseContents) setFlags |= kSetFlagContents;
    return setFlags;
}

// Deletes the window once no dialog of its own is open over it.
void DestroyWindow(WindowSerialId id) {
    // Looked up anew by its id in each round, as other tasks run during the yield and the window
    // may be gone afterwards. A null from the locking lookup means there is nothing left to
    // delete.
    WindowBase* window;
    while ((window = FindWindowBySerial(id)) != nullptr && window->GetModalChild()) YieldWaiting();
    if ((window = LockWindowBySerial(id)) != nullptr) window->Delete(1);
}

}  // namespace

int PrepareCompareRequest(const RcString& first, const RcString& second, int32_t boxFlags, CompareRequest* request) {
    // Every field gets a value first, so that ReleaseCompareRequest can run whichever operand is
    // refused.
    request->fileSystems[0] = request->fileSystems[1] = nullptr;
    request->paths[0].InitCStr("");
    request->paths[1].InitCStr("");
    request->pathKinds[0] = request->pathKinds[1] = -1;
    request->flags = boxFlags;
    int refusal = PrepareOperand(first, 0, request);
    // The second operand is tried only when the first passed, so with two bad operands the user is
    // told of the first.
    if (refusal == 0) refusal = PrepareOperand(second, 1, request);
    // Possible only now that both sides have set their kind bits: a first directory (0x080) with a
    // second file (0x100) is refused.
    if (refusal == 0 && SelectCompareMode(request->flags) == CompareMode::kRefused) {
        refusal = kCompareDirectoryAgainstFileText;
    }
    // Also gives back what an accepted first operand had stored before the second was refused.
    if (refusal != 0) ReleaseCompareRequest(request);
    return refusal;
}

void ReleaseCompareRequest(CompareRequest* request) {
    for (int side = 0; side < 2; ++side) {
        ReleaseFileSystem(request->fileSystems[side]);
        // Cleared so that the request no longer points to a file system whose reference it has
        // given up.
        request->fileSystems[side] = nullptr;
        request->paths[side].Release();
    }
}

int RunCompareRequest(const CompareRequest& request, const FileFilter* filter, WindowBase* dialog,
                      const RcString& title, int32_t iconId) {
    const uint32_t setFlags = SetFlagsOf(request.flags);
    const FileFilter* applied = (request.flags & kCompareFilterApplies) ? filter : nullptr;
    FileSet* sets[2] = {new FileSet, new FileSet};
    int result = 0;
    // The second set is built only when the first was accepted. If either refuses, no window is
    // made and the result stays 0.
    if (sets[0]->InitFromSelection(request.paths[0], kSetModeRead, kOpCompare, applied, dialog,
                                   request.pathKinds[0], setFlags) &&
        sets[1]->InitFromSelection(request.paths[1], kSetModeRead, kOpCompare, applied, dialog,
                                   request.pathKinds[1], setFlags)) {
        const bool fileFirst = request.flags & kCompareFirstIsFile;
        // A first directory can only be paired with a directory, the other case having been
        // refused in PrepareCompareRequest; a first file goes with a file or with the files of a
        // tree.
        const int secondLabel = !fileFirst                                   ? kTextWithDirectory
                                : (request.flags & kCompareSecondIsFile) ? kTextWithFile
                                                                         : kTextWithTreeFiles;
        CompareWindowReport report(QuickStartOperations != 0);
        auto* window = new CompareWindow(GetText(fileFirst ? kTextFirstFile : kTextFirstDirectory), request.paths[0],
                                         GetText(secondLabel), request.paths[1], report.GetState(), dialog, title,
                                         iconId);
        // The id is kept rather than the pointer, since the window may be gone by the time the
        // walk returns; DestroyWindow then finds nothing.
        const WindowSerialId id = window->GetId();
        report.Attach(id);
        result = RunCompareWalk(request.flags, sets[0], sets[1], report);
        DestroyWindow(id);
    }
    TakeTaskError(1);
    // Both sets are deleted on either route, after the walk and the window that used them.
    delete sets[1];
    delete sets[0];
    return result;
}
