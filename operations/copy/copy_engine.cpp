// CopyFileSet: the checks before a set runs (free space, missing target
// directories, the buffer), the walk over the source set's directories
// with their target directories, and, after a whole move, the removal of
// the source directories it emptied.
#include "operations/copy/copy_engine.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "operations/copy/copy_entry_parts.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_texts.h"
#include "operations/frame/operation_questions.h"

namespace {

// Answers of the two- and three-button questions before and between files.
constexpr int kAnswerFirst = 1;
constexpr int kAnswerSecond = 2;

// A question whose last button is Cancel and whose button text 253 asks
// for another target: the set's result for the answer.
int AskOtherTargetOrCancel(int32_t textId, const RcString& text, uint32_t help, int32_t* place) {
    const int32_t buttons[] = {kTextOtherTarget, kTextCancel, 0};
    // An answer other than the first button counts as Cancel.
    return AskQuestionWithButtons(textId, text, buttons, help, place) == kAnswerFirst ? kCopySetOtherTarget
                                                                                      : kCopySetStopped;
}

// The bytes of the existing files that the target set replaces.
int64_t ReplacedBytes(const FileSet* target) {
    int64_t total = 0;
    for (int32_t g = 0; g < target->GroupCount(); ++g) {
        const SortedVector* entries = target->GroupAt(g)->entries;
        for (int32_t i = 0; i < entries->Count(); ++i) {
            const DirEntry* entry = static_cast<const DirEntry*>(entries->GetAt(i));
            // Sizes of 0 or less are left out, so a negative one cannot lower the sum.
            if (!entry->IsDirectory() && entry->size > 0) total += entry->size;
        }
    }
    return total;
}

// -1 when there is room (or nothing to measure), else the set's result.
int CheckFreeSpace(CopyRun* run, FileSet* source, FileSet* target) {
    FileSystem* targetFs = target->GetFileSystem();
    // Archives are not measured; the run simply goes on.
    if (targetFs->GetKind() & kArchiveKindBits) return -1;
    targetFs->Lock();
    // Cleared first, so that the error taken after GetSpace comes from that call.
    SetTaskError(kErrNone);
    const uint64_t space = targetFs->GetSpace(kSpaceFree);
    const int32_t error = TakeTaskError(1);
    targetFs->Unlock();
    // When the space cannot be read, the user may change the target or cancel, but not go on as
    // with too little space below.
    if (error != kErrNone) {
        QuestionText text;
        text.Id(kTextSpaceUnknown);
        return AskOtherTargetOrCancel(kTextSpaceUnknown, text.Get(), 0, run->place);
    }
    // Replaced files give their room back: 900 bytes to copy over 300 existing ones need 600. The
    // result is negative when the replaced files are larger.
    const int64_t needed = source->totalSize - ReplacedBytes(target);
    const bool acrossVolumes =
        source->GetFileSystem()->GetTargetFileSystem() != targetFs->GetTargetFileSystem();
    // needed <= 0 has to be tested before the cast, which would turn a negative value into a huge
    // one. A move within one volume is let through whatever its size.
    if (needed <= 0 || space >= static_cast<uint64_t>(needed) || (run->IsMove() && !acrossVolumes)) return -1;
    QuestionText text;
    text.Id(kTextNotEnoughSpace);
    const int32_t buttons[] = {kTextCopyButton, kTextOtherTarget, kTextCancel, 0};
    switch (AskQuestionWithButtons(kTextNotEnoughSpace, text.Get(), buttons, kHelpNotEnoughSpace, run->place)) {
    case kAnswerFirst:
        // The user chose to copy in spite of the shortage.
        return -1;
    case kAnswerSecond:
        return kCopySetOtherTarget;
    default:
        return kCopySetStopped;
    }
}

// Whether a directory lies before the resume point and not above it: an
// interrupted run made it already.
bool MadeBeforeResume(const FileNameString& directory, const FileNameString* resumePoint) {
    if (!resumePoint || resumePoint->IsEmpty()) return false;
    // With resume point "a\b", "a\a" was made in the earlier run and is skipped. "a" also sorts
    // before it but lies above, so it is made again for the new target. The point itself compares
    // equal and is made too.
    if (ComparePaths(directory, *resumePoint) >= 0) return false;
    // The added '\' keeps "ab" from passing as a directory above "abc".
    FileNameString below = FileNameString::Join(directory, "\\");
    FileNameString start = GetFileNameSubstring(*resumePoint, 0, below.GetLength());
    const bool above = resumePoint->GetLength() > below.GetLength() && FileNameString::Equals(start, below);
    start.Release();
    below.Release();
    return !above;
}

// The target set's placeholder of a directory about to be made leaves the
// set: making the directory replaces it in the parent's listing. Returns
// the placeholder still held, to end its hold when nothing replaced it.
DirEntry* TakeDirectoryPlaceholder(FileSet* target, const FileNameString& directory, DirListingCache** parent) {
    FileSystem* targetFs = target->GetFileSystem();
    FileNameString parentPath = GetDirPartOfFileName(directory);
    FileNameString name = GetNamePartOfFileName(directory);
    // The lock spans search and removal, so the listing cannot change between them.
    targetFs->Lock();
    *parent = targetFs->FindCachedListing(parentPath);
    DirEntry* placeholder = *parent ? (*parent)->FindAnyEntry(name) : nullptr;
    // Null comes back when the parent is not cached, the name is not listed, the entry is no
    // placeholder or the set does not give it up. A non-null result therefore implies a valid
    // *parent.
    if (placeholder && (!placeholder->IsPlaceholder() || !target->RemoveEntry(*parent, placeholder))) {
        placeholder = nullptr;
    }
    targetFs->Unlock();
    parentPath.Release();
    name.Release();
    return placeholder;
}

// Makes the target directory of the current group with the source
// directory's attributes. -1 when made, else the set's result.
int PrepareTargetDirectory(CopyRun* run, FileSet* source, FileSet* target, FileNameString* resumePoint) {
    FileSystem* sourceFs = source->GetFileSystem();
    FileSystem* targetFs = target->GetFileSystem();
    const FileNameString& sourceDirectory = source->CurrentListing()->GetPath();
    if (MadeBeforeResume(sourceDirectory, resumePoint)) return -1;
    sourceFs->Lock();
    SetTaskError(kErrNone);
    int32_t attributes = sourceFs->GetAttributes(sourceDirectory);
    // Unreadable attributes do not stop the copy: the directory is made with none.
    if (TakeTaskError(1) != kErrNone || attributes < 0) attributes = 0;
    sourceFs->Unlock();
    attributes &= ~kEntryAttrDirectory;

    FileNameString directory;
    directory.InitCopy(target->CurrentListing()->GetPath());
    DirListingCache* parent = nullptr;
    DirEntry* placeholder = TakeDirectoryPlaceholder(target, directory, &parent);
    targetFs->Lock();
    const int made = targetFs->CreateDirectoryAndNotify(directory, static_cast<uint32_t>(attributes));
    // The error is taken off the task because the return value decides, and a failure gets its own
    // question below.
    TakeTaskError(1);
    // An existing directory leaves the listing as it was: the hold ends.
    FileNameString name = GetNamePartOfFileName(directory);
    // The pointer is only compared, not followed, since making the directory may have replaced the
    // entry. parent is valid whenever placeholder is.
    const bool stillListed = placeholder && parent->FindAnyEntry(name) == placeholder;
    name.Release();
    targetFs->Unlock();
    // Done after the file system's lock is released.
    if (stillListed) EndHold(targetFs, parent, placeholder, kSetModeWriteOne);
    if (made) {
        directory.Release();
        return -1;
    }
    AutoString full(ConcatStr(targetFs->RootPath(), directory));
    directory.Release();
    QuestionText text;
    text.Id(kTextDirectoryNotCreated).Str(full).Id(kTextDirectoryNotCreatedEnd);
    const int result = AskOtherTargetOrCancel(kTextDirectoryNotCreated, text.Get(), kHelpCopyFailure, run->place);
    // The next run then starts with this directory: it compares equal to the resume point, so it
    // is not taken as made.
    if (result == kCopySetOtherTarget && resumePoint) resumePoint->Assign(sourceDirectory);
    return result;
}

// The target entry of a source file: the target group's entry of its
// mapped name, taken out of the target set; null when it has none.
DirEntry* TakeTargetEntry(CopyRun* run, FileSet* target, const DirEntry* sourceEntry) {
    RcString mapped;
    mapped.InitCStr("");
    // Without a pattern, or when the mapping yields nothing, the file keeps its own name.
    if (run->pattern.IsEmpty() || MapWildcardName(run->pattern, sourceEntry->name, &mapped) <= 0) {
        mapped.Assign(sourceEntry->name);
    }
    FileNameString name;
    // Compared by the target's rules for case, not the source's.
    name.Init(mapped, target->GetFileSystem()->GetCaseMode());
    mapped.Release();
    DirEntry* entry = target->SeekName(name);
    name.Release();
    // SeekName has made the entry the current one. Once it is out of the set, the caller must hand
    // it to CopyEntry or end its hold.
    if (entry) target->RemoveCurrent();
    return entry;
}

// After a whole move: the source directories that are empty now go, from
// the last group back to the one below the set's first directory.
int RemoveEmptiedDirectories(CopyRun* run, FileSet* source) {
    FileSystem* sourceFs = source->GetFileSystem();
    // Going backwards takes the directories below before those above them, which could not be
    // empty earlier. Group 0, the set's first directory, stays.
    for (int32_t g = source->GroupCount() - 1; g >= 1; --g) {
        if (!run->reporter->CheckContinue()) return kCopySetStopped;
        DirListingCache* listing = source->GroupAt(g)->listing;
        SortedVector remaining;
        remaining.Init(kVectorNotOwning);
        sourceFs->Lock();
        // Read afresh, because files that were skipped or failed are still there.
        RcString* refusal = listing->CollectEntries(&remaining);
        sourceFs->Unlock();
        const int32_t left = remaining.Count();
        remaining.FreeArray();
        // The listing could not be read, so the directory is left without a question; the refusal
        // text is ours to delete.
        if (refusal) {
            DeleteString(refusal);
            continue;
        }
        if (left > 0) continue;
        FileNameString path;
        // Copied because the message below needs the path after the removal was tried.
        path.InitCopy(listing->GetPath());
        OperationRegistry* registry = sourceFs->GetOperationRegistry();
        // The registry's lock is taken before the file system's and released after it; other code
        // that holds both has to keep this order, or the two can block each other.
        if (registry) registry->lock.Lock();
        sourceFs->Lock();
        const int removed = sourceFs->RemoveDirectoryAndNotify(path, source);
        TakeTaskError(1);
        sourceFs->Unlock();
        if (registry) registry->lock.Unlock();
        if (!removed) {
            AutoString full(ConcatStr(sourceFs->RootPath(), path));
            QuestionText text;
            text.Id(kTextDirectoryNotRemoved).Str(full).Id(kTextDirectoryNotRemovedEnd);
            const int32_t buttons[] = {kTextYes, kTextNo, 0};
            // Yes ends the run here; No leaves this directory and goes on with the next.
            if (AskQuestionWithButtons(kTextDirectoryNotRemoved, text.Get(), buttons, 0, run->place) ==
                kAnswerFirst) {
                path.Release();
                return kCopySetStopped;
            }
        }
        path.Release();
    }
    return kCopySetDone;
}

}  // namespace

CopyRun::CopyRun(CopyReporter* runReporter, uint32_t runOptions)
    : reporter(runReporter), options(runOptions), askBeforeDeleting(0), fileCounter(0), bytesFinished(0),
      chunkSize(kCopyHalfChunk), buffer(nullptr), volumeChanged(0), skipAllExisting(0), timesNotSet(0),
      attributesNotSet(0), archiveProgress(nullptr) {
    // The same pair is passed to the questions of the whole run, across its sets.
    place[0] = kDefaultQuestionPlace;
    place[1] = kDefaultQuestionPlace;
    pattern.InitCStr("");
}

CopyRun::~CopyRun() {
    // CopyFileSet frees its buffer and clears the pointer on its way out, so nothing is freed
    // twice here.
    MemFree(buffer);
    pattern.Release();
}

bool CopyRun::IsMove() const { return (options & kCopyOptionMove) != 0; }

// Copies one set and returns kCopySetDone, kCopySetStopped or kCopySetOtherTarget. The run needs a
// reporter; resumePoint may be null. Files that were dealt with leave the source set, so after
// kCopySetOtherTarget a second call with a new target set goes on with the file that failed.
int CopyFileSet(CopyRun* run, FileSet* source, FileSet* target, uint32_t attributeWord, const RcString& pattern,
                FileNameString* resumePoint) {
    FileSystem* sourceFs = source->GetFileSystem();
    FileSystem* targetFs = target->GetFileSystem();
    run->pattern.Assign(pattern);
    // The two file systems are locked one after the other and not together, so no lock order is
    // needed.
    sourceFs->Lock();
    const int sourceWatched = sourceFs->IsWatched();
    sourceFs->Unlock();
    targetFs->Lock();
    const int targetWatched = targetFs->IsWatched();
    targetFs->Unlock();
    // Only when both file systems are watched is a chunk as large as the buffer; the allocation
    // below has the same size either way.
    run->chunkSize = sourceWatched && targetWatched ? kCopyBufferSize : kCopyHalfChunk;

    const int space = CheckFreeSpace(run, source, target);
    // The set's results are 0 or more, and -1 means go on. Space comes before the directories, so
    // that a refusal leaves nothing made in the target.
    if (space >= 0) return space;
    SetTaskError(kErrNone);
    if (!target->CreateMissingDirectories()) {
        TakeTaskError(1);
        QuestionText text;
        text.Id(kTextMissingDirectories);
        return AskOtherTargetOrCancel(kTextMissingDirectories, text.Get(), kHelpCopyFailure, run->place);
    }
    // Allocated after the checks, so their returns have nothing to free. From here on the exits
    // lead through the MemFree at the end.
    run->buffer = static_cast<char*>(TryAllocMem(kCopyBufferSize));
    if (!run->buffer) {
        QuestionText text;
        text.Id(kTextNoCopyBuffer);
        ShowOperationMessage(kTextNoCopyBuffer, text.Get());
        return kCopySetStopped;
    }
    const bool acrossVolumes = sourceFs->GetTargetFileSystem() != targetFs->GetTargetFileSystem();
    int result = kCopySetDone;
    source->First();
    target->First();
    for (DirListingCache* listing = source->CurrentListing(); listing && result == kCopySetDone;) {
        if (!run->reporter->CheckContinue()) {
            result = kCopySetStopped;
            break;
        }
        // Group 0 goes to the target directory itself, which CreateMissingDirectories has seen to.
        // With kCopyOptionAllToOne the target set stays on that group.
        if (target->groupIndex != 0 && !(run->options & kCopyOptionAllToOne)) {
            const int prepared = PrepareTargetDirectory(run, source, target, resumePoint);
            if (prepared >= 0) {
                result = prepared;
                break;
            }
        }
        DirEntry* entry = source->Current();
        while (entry) {
            // A directory is not copied as an entry; its target is made when its own group comes
            // up.
            if (entry->IsDirectory()) {
                entry = source->NextInGroup();
                continue;
            }
            DirEntry* targetEntry = TakeTargetEntry(run, target, entry);
            // No target entry means that this file is not to be copied; it stays in the source
            // set.
            if (!targetEntry) {
                entry = source->NextInGroup();
                continue;
            }
            if (!run->reporter->CheckContinue()) {
                // The entry has already left the target set, so its hold would remain if it were
                // not ended here.
                EndHold(targetFs, target->CurrentListing(), targetEntry, kSetModeWriteOne);
                result = kCopySetStopped;
                break;
            }
            ++run->fileCounter;
            // Cleared for each file, so that the test below speaks of this CopyEntry alone.
            run->volumeChanged = 0;
            // Read before CopyEntry, so that nothing it does to the entry can alter the count; a
            // negative size counts as 0.
            const int64_t size = entry->size > 0 ? entry->size : 0;
            const int copied = CopyEntry(run, sourceFs, listing, entry, targetFs, target->CurrentListing(),
                                         targetEntry, attributeWord);
            run->bytesFinished += size;
            if (run->volumeChanged && copied != kCopyEntryOtherTarget) {
                targetFs->InvalidateVolumeInfo();
                // A move to another volume changes the source volume as well.
                if (run->IsMove() && acrossVolumes) sourceFs->InvalidateVolumeInfo();
            }
            if (copied == kCopyEntryOtherTarget) {
                // The file stays in the source set and its directory becomes the resume point, so
                // the next run begins with this file.
                if (resumePoint) resumePoint->Assign(listing->GetPath());
                result = kCopySetOtherTarget;
                break;
            }
            // Failed and cancelled files leave the set too, so a later pass does not try them
            // again. The call also yields the next entry, which is why the loop has no other step
            // here.
            entry = source->RemoveCurrent();
            // The user is asked only after a failure; a cancel stops at once.
            if (copied == kCopyEntryCancel ||
                (copied == kCopyEntryFailed && !run->reporter->AskContinueAfterError())) {
                result = kCopySetStopped;
                break;
            }
        }
        if (result != kCopySetDone) break;
        listing = source->NextGroup();
        // The sets advance together, so that source group n meets target group n.
        if (listing && !(run->options & kCopyOptionAllToOne)) target->NextGroup();
    }
    MemFree(run->buffer);
    run->buffer = nullptr;
    // Only a complete move clears up behind itself; a set with multiDirectory leaves its source
    // directories alone.
    if (result == kCopySetDone && run->IsMove() && !source->multiDirectory) {
        result = RemoveEmptiedDirectories(run, source);
    }
    return result;
}
