// CopyEntry: one file's conflict rules and questions, the rename of a move
// within one volume, the choice between the stream copy and the archive
// engine's direct transfers, and what both listings show afterwards.
#include <windows.h>

#include "archive/archive_file_system.h"
#include "foundation/dates/date_time.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "operations/copy/attribute_changes.h"
#include "operations/copy/copy_entry_parts.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_texts.h"
#include "operations/frame/operation_questions.h"
#include "operations/copy/same_file.h"

namespace {

// Recycle-bin argument of DeleteFileUpdateTree: as UseRecycleBinDefault says.
constexpr int kRecycleAsConfigured = 2;

// Answers of the overwrite question.
enum ReplaceAnswer : int {
    // The values are the 1-based positions of the buttons listed in AskOverwrite, so both lists
    // must keep the same order: kTextOverwriteAll is the third button and kReplaceAll is 3.
    kReplaceYes = 1,
    kReplaceNo = 2,
    kReplaceAll = 3,
    kReplaceNoneMore = 4,
    kReplaceCancel = 5,
};

// Answers of the question for every file.
enum AskEachAnswer : int {
    // Positions of the buttons in AskForThisFile, counted from 1. This list has no "skip all"
    // button, so Cancel is 4 here and 5 in ReplaceAnswer; the two enums are not interchangeable.
    kAskEachYes = 1,
    kAskEachNo = 2,
    kAskEachAll = 3,
    kAskEachCancel = 4,
};

// The two tests do not cover every file system: a container without an archive bit is neither an
// archive nor a drive, and DirectTransfer then leaves the file to the stream copy.
bool IsArchive(FileSystem* fileSystem) { return (fileSystem->GetKind() & kArchiveKindBits) != 0; }
bool IsDrive(FileSystem* fileSystem) { return fileSystem->GetKind() < kFsKindFirstContainer; }

// Joins the listing's path and the name, so "\docs" and "a.txt" give "\docs\a.txt". The
// intermediate string is released by hand, and the caller must release the result.
FileNameString InnerPath(DirListingCache* listing, const FileNameString& name) {
    FileNameString slash = FileNameString::Join(listing->GetPath(), "\\");
    FileNameString path = FileNameString::Join(slash, name);
    slash.Release();
    return path;
}

// The source hold ends in delete mode for a move and in read mode for a copy; the exits that serve
// both kinds of run take the mode from here.
int32_t SourceSetMode(const CopyRun* run) { return run->IsMove() ? kSetModeDelete : kSetModeRead; }

// The skipped or failed file's holds end; the target listing keeps what it
// showed.
void EndBothHolds(EntryCopy& file) {
    // Only for exits taken before any transfer. Later exits settle the target entry through a
    // listing update and end just the source hold, so calling this there would end the target's
    // hold twice.
    EndHold(file.targetFs, file.targetListing, file.targetEntry, kSetModeWriteOne);
    EndHold(file.sourceFs, file.sourceListing, file.sourceEntry, SourceSetMode(file.run));
}

RcString InfoLine(const DirEntry* entry) { return entry->FormatInfoLine(1); }

// Returns a ReplaceAnswer. The existing target is described first and the source second, each with
// its info line, so the user can compare the two files before choosing.
int AskOverwrite(EntryCopy& file) {
    AutoString targetInfo(InfoLine(file.targetEntry));
    AutoString sourceInfo(InfoLine(file.sourceEntry));
    QuestionText text;
    text.Id(kTextOverwrite).Str(file.targetFull).Id(kTextParagraph).Str(targetInfo);
    text.Id(kTextWithFile).Str(file.sourceFull).Id(kTextParagraph).Str(sourceInfo).Id(kTextQuestionMark);
    const int32_t buttons[] = {kTextYes, kTextNo, kTextOverwriteAll, kTextSkipAllExisting, kTextCancel, 0};
    return AskQuestionWithButtons(kTextOverwrite, text.Get(), buttons, 0, file.run->place);
}

int AskForThisFile(EntryCopy& file) {
    AutoString sourceInfo(InfoLine(file.sourceEntry));
    QuestionText text;
    text.Id(file.fileQuestionText).Id(kTextAskEachSource).Str(file.sourceFull).Id(kTextParagraph);
    text.Str(sourceInfo).Id(kTextTo).Str(file.targetFull).Id(kTextQuestionMark);
    const int32_t buttons[] = {kTextYes, kTextNo, kTextAll, kTextCancel, 0};
    return AskQuestionWithButtons(file.fileQuestionText, text.Get(), buttons, kHelpAskEach, file.run->place);
}

// The conflict rules and questions: kCopyEntryDone to skip, kCopyEntryCancel
// to stop, -1 to copy.
int ApplyConflictRules(EntryCopy& file) {
    CopyRun* run = file.run;
    bool overwriteAnswered = false;
    if (file.TargetExists()) {
        // A target with a later time is kept, and so is one with equal time and size. With equal
        // times but sizes 500 and 600 the files count as different, and the file goes on to the
        // overwrite rule below, as it does for an older target.
        if (run->options & kCopyOptionKeepNewer) {
            const int age = DateTime::Compare(file.targetEntry->lastWriteTime, file.sourceEntry->lastWriteTime);
            if (age > 0 || (age == 0 && file.targetEntry->size == file.sourceEntry->size)) {
                run->volumeChanged = 1;
                return kCopyEntryDone;
            }
        }
        // A set Replace bit means that existing targets still need an answer; with the bit clear
        // they are replaced without this question. skipAllExisting is looked at only while the bit
        // is set.
        if (run->options & kCopyOptionReplace) {
            run->volumeChanged = 1;
            if (run->skipAllExisting) return kCopyEntryDone;
            switch (AskOverwrite(file)) {
            case kReplaceYes:
                overwriteAnswered = true;
                break;
            case kReplaceAll:
                overwriteAnswered = true;
                // The change is made in the run, not in this file's state, so it also holds for
                // the source sets that follow.
                run->options &= ~kCopyOptionReplace;
                break;
            case kReplaceNo:
                return kCopyEntryDone;
            case kReplaceNoneMore:
                run->skipAllExisting = 1;
                return kCopyEntryDone;
            // Any result that is not one of the four answers above, Cancel included, stops the run
            // rather than overwriting something.
            default:
                return kCopyEntryCancel;
            }
        }
    }
    // A yes to overwriting also answers this question, so one file is not asked about twice. The
    // flag is local: after "overwrite all" the next file skips the overwrite question but is still
    // asked about here while the AskEach bit is set.
    if ((run->options & kCopyOptionAskEach) && !overwriteAnswered) {
        run->volumeChanged = 1;
        switch (AskForThisFile(file)) {
        case kAskEachYes:
            break;
        case kAskEachAll:
            run->options &= ~kCopyOptionAskEach;
            break;
        case kAskEachNo:
            return kCopyEntryDone;
        default:
            return kCopyEntryCancel;
        }
    }
    // -1 lies outside CopyEntryResult, whose values start at 0, so CopyEntry can treat any result
    // from 0 up as final.
    return -1;
}

// A target that is the source itself under another name (two letters on
// one folder): copying would truncate the source and a move delete it.
int RefuseSameFile(EntryCopy& file) {
    QuestionText text;
    text.Id(kTextSameFile).Str(file.targetFull).Id(kTextSameFileEnd).Str(file.sourceFull).Id(kTextSentenceEnd);
    ShowOperationMessage(kTextSameFile, text.Get());
    EndBothHolds(file);
    return kCopyEntryFailed;
}

// The moved or copied file's new entry in the target listing, its name as
// the pattern maps it.
void ListNewTarget(EntryCopy& file, DirEntry* fresh) {
    // Without a fresh entry the old one is replaced by nothing. CorrectNameCase may rename the
    // file and read its entry again, so only the pointer it returns may be used afterwards. Flags
    // and use count start at zero because nobody holds the new entry yet.
    if (fresh) {
        file.targetFs->Lock();
        fresh = CorrectNameCase(file.targetFs, file.targetDirectory, fresh, file.wantedName);
        file.targetFs->Unlock();
        fresh->stateFlags = 0;
        fresh->inUseCount = 0;
    }
    ReplaceListedEntry(file.targetFs, file.targetListing, file.targetEntry, fresh);
}

// A move within one volume: the old target goes, then one rename. 1 when
// moved (the result is then kCopyEntryDone); 0 when the file is to be
// copied instead.
int MoveByRename(EntryCopy& file) {
    // CopyEntry has checked that source and target share this file system. It performs the rename,
    // so both inner paths are mapped to its storage paths first.
    FileSystem* volume = file.sourceFs->GetTargetFileSystem();
    if (file.TargetExists()) {
        file.targetFs->Lock();
        SetTaskError(kErrNone);
        // The old target must be gone before the rename. If it can't be deleted, 0 sends the file
        // to the ordinary transfer, and no rename is tried.
        const int deleted = file.targetFs->DeleteFileUpdateTree(file.targetPath, kRecycleAsConfigured);
        TakeTaskError(1);
        file.targetFs->Unlock();
        if (!deleted) return 0;
        // The moved file takes the name the pattern gives it, in its case.
        FileNameString slash = FileNameString::Join(file.targetDirectory, "\\");
        file.targetPath.Release();
        // The path so far used the old entry's spelling. If "README.TXT" was deleted and the
        // pattern gives "readme.txt", the rename now goes to "readme.txt".
        file.targetPath = FileNameString::Join(slash, file.wantedName);
        slash.Release();
    }
    FileNameString from = file.sourceFs->MapToStoragePath(file.sourcePath);
    FileNameString to = file.targetFs->MapToStoragePath(file.targetPath);
    volume->Lock();
    const int32_t reportMode = volume->GetErrorReportMode();
    // A failed rename is not yet a failed file, since the copy loop takes over, so the volume must
    // not report it. The previous mode is put back before the lock is released, whatever the
    // outcome.
    volume->SetErrorReportMode(kReportNothing);
    SetTaskError(kErrNone);
    const int moved = volume->MoveEntryUpdateTree(from, to);
    TakeTaskError(1);
    volume->SetErrorReportMode(reportMode);
    volume->Unlock();
    from.Release();
    to.Release();
    if (!moved) return 0;

    file.targetFs->Lock();
    SetTaskError(kErrNone);
    int32_t attributes = file.newAttributes;
    // The file is already moved at this point, so failing to set attributes does not undo the
    // move; the entry then shows the source's attributes, which the rename carried along.
    if (!file.targetFs->SetAttributes(file.targetPath, attributes, 0)) attributes = file.sourceEntry->attributes;
    TakeTaskError(1);
    // The new entry starts as a clone of the target entry and takes size, times and attributes
    // from the source entry, because a rename leaves the content as it was. The subdirectory state
    // is taken over only if both file systems agree on wanting it.
    DirEntry* movedEntry = DirEntry::CloneFrom(*file.targetEntry);
    movedEntry->size = file.sourceEntry->size;
    movedEntry->creationTime = file.sourceEntry->creationTime;
    movedEntry->lastWriteTime = file.sourceEntry->lastWriteTime;
    movedEntry->lastAccessTime = file.sourceEntry->lastAccessTime;
    movedEntry->attributes = attributes;
    movedEntry->stateFlags = 0;
    movedEntry->inUseCount = 0;
    if (file.sourceFs->WantsSubdirState() == file.targetFs->WantsSubdirState()) {
        movedEntry->subdirState = file.sourceEntry->subdirState;
    }
    DirEntry* fresh = file.targetFs->ReloadEntry(file.targetPath, movedEntry);
    file.targetFs->Unlock();
    ListNewTarget(file, fresh);
    // The source entry is dropped last: the steps above still read its size, times and attributes.
    DropListedEntry(file.sourceFs, file.sourceListing, file.sourceEntry);
    return 1;
}

// The archive engine's direct transfers, for a pair that has one:
// kStreamDone or kStreamFailed with the outcome's error; -1 when the pair
// goes through the stream copy.
int DirectTransfer(EntryCopy& file, StreamOutcome* outcome) {
    const int quiet = (file.run->options & kCopyOptionSkipUnopened) ? 1 : 0;
    // Direct extraction is only for a new target. An existing one goes through the stream copy,
    // which can write beside the old file. Archive to archive matches neither branch, as each
    // needs a drive on one side.
    if (IsArchive(file.sourceFs) && IsDrive(file.targetFs) && !file.TargetExists()) {
        ArchiveFileSystem* archive = static_cast<ArchiveFileSystem*>(file.sourceFs);
        int found = 0;
        archive->Lock();
        const int32_t code = archive->ExtractTo(file.sourcePath, file.newAttributes, file.targetFs,
                                                file.targetPath, file.run->archiveProgress, quiet, &found);
        archive->Unlock();
        // Only an open failure counts as "not opened", and it sets both flags alike.
        // AskAfterFailure uses sourceOpened to decide whether to look for a remainder and whether
        // to offer "skip all".
        outcome->sourceOpened = code != kErrFileOpenFailed;
        outcome->targetOpened = code != kErrFileOpenFailed;
        outcome->error = code == kErrNone || code == kErrFileOpenFailed ? code : kErrWriteFailed;
        return code == kErrNone ? kStreamDone : kStreamFailed;
    }
    if (IsArchive(file.targetFs) && IsDrive(file.sourceFs)) {
        ArchiveFileSystem* archive = static_cast<ArchiveFileSystem*>(file.targetFs);
        int opened = 0;
        archive->Lock();
        const int32_t code = archive->AddFrom(file.sourceFs, file.sourcePath, file.sourceEntry->lastWriteTime,
                                              file.newAttributes, file.targetPath, file.run->archiveProgress, quiet,
                                              &opened);
        archive->Unlock();
        outcome->sourceOpened = opened;
        outcome->targetOpened = opened;
        // Disk full keeps its own code because AskAfterFailure adds a sentence for it; other
        // failures are reported as a write error.
        outcome->error = code == kErrNone || code == kErrDiskFull ? code : kErrWriteFailed;
        return code == kErrNone ? kStreamDone : kStreamFailed;
    }
    return -1;
}

// Answers of the failure question.
enum FailureAnswer : int {
    // These are not button positions: the failure question has two button sets, and a table beside
    // each set translates the position into one of these values.
    kFailureRetry,
    kFailureSkip,
    kFailureSkipAll,
    kFailureOtherTarget,
    kFailureCancel,
};

// A failed file: what remains of a new file goes or stays as the user
// says, the message names the cause, and the user chooses how to go on.
int AskAfterFailure(EntryCopy& file, const StreamOutcome& outcome) {
    CopyRun* run = file.run;
    int remained = 0;
    int kept = 0;
    // A remainder is looked for only where a file at the target path must be new. If the target
    // existed before, or the data went to a temporary name, the file found there would be the old
    // one.
    if (!outcome.wroteBeside && outcome.sourceOpened && !file.TargetExists()) {
        file.targetFs->Lock();
        DirEntry* remainder = LookUpFile(file.targetFs, file.targetPath);
        file.targetFs->Unlock();
        remained = remainder != nullptr;
        delete remainder;
        if (remained) {
            int answer = 2;
            if (run->askBeforeDeleting) {
                QuestionText text;
                text.Id(kTextFailed).Id(file.fileText).Id(kTextParagraph).Str(file.sourceFull);
                text.Id(kTextTo).Str(file.targetFull).Id(kTextDeleteRemainder);
                const int32_t buttons[] = {kTextYes, kTextNo, 0};
                answer = AskQuestionWithButtons(kTextFailed, text.Get(), buttons, kHelpIncomplete, run->place);
            }
            kept = answer == 1;
            if (!kept && outcome.targetOpened) DeleteQuietly(file.targetFs, file.targetPath);
        }
    }
    file.targetFs->InvalidateVolumeInfo();
    // After an earlier "skip all", files whose source can't be opened are passed over without a
    // question. Failures after opening still ask.
    const bool silent = (run->options & kCopyOptionSkipUnopened) && !outcome.sourceOpened;
    if (silent) return kFailureSkipAll;

    QuestionText text;
    text.Id(kTextFailed).Id(file.fileText).Id(kTextParagraph).Str(file.sourceFull).Id(kTextTo);
    text.Str(file.targetFull).Id(kTextSentenceEnd);
    if (outcome.error == kErrDiskFull) text.Id(kTextDiskFull);
    if (remained) text.Id(kept ? kTextRemainderKept : kTextRemainderDeleted);
    if (outcome.sourceOpened) {
        const int32_t buttons[] = {kTextRetry, kTextSkip, kTextOtherTarget, kTextCancel, 0};
        const FailureAnswer answers[] = {kFailureRetry, kFailureSkip, kFailureOtherTarget, kFailureCancel};
        const int answer = AskQuestionWithButtons(kTextFailed, text.Get(), buttons, kHelpCopyFailure, run->place);
        // Button 3 gives index 2, kFailureOtherTarget. A value outside 1 to 4, such as 0, gives
        // index 3, so an unanswered question cancels.
        return answers[answer >= 1 && answer <= 4 ? answer - 1 : 3];
    }
    const int32_t buttons[] = {kTextRetry, kTextSkip, kTextSkipAll, kTextOtherTarget, kTextCancel};
    const FailureAnswer answers[] = {kFailureRetry, kFailureSkip, kFailureSkipAll, kFailureOtherTarget,
                                     kFailureCancel};
    const int answer = AskQuestionWithButtons(kTextFailed, text.Get(), buttons, kHelpCopyFailure, run->place);
    // The same mapping with "skip all" as the third button: 3 gives kFailureSkipAll, 4 gives
    // kFailureOtherTarget, and a value out of range cancels.
    return answers[answer >= 1 && answer <= 5 ? answer - 1 : 4];
}

// After a failure the target listing shows what is there now.
void ListWhatRemains(EntryCopy& file) {
    // Looks at the disk again rather than relying on the outcome, since a remainder may have been
    // deleted or kept. With nothing found, the old entry is replaced by nothing.
    file.targetFs->Lock();
    DirEntry* remainder = LookUpFile(file.targetFs, file.targetPath);
    file.targetFs->Unlock();
    if (remainder) {
        remainder->stateFlags = 0;
        remainder->inUseCount = 0;
    }
    ReplaceListedEntry(file.targetFs, file.targetListing, file.targetEntry, remainder);
}

// The source of a completed move goes.
int FinishMove(EntryCopy& file) {
    file.sourceFs->Lock();
    SetTaskError(kErrNone);
    // Runs only once the new file is in place and listed, so a failure here leaves both files. The
    // source then stays listed, its hold ends, and the file counts as failed.
    const int deleted = file.sourceFs->DeleteFileUpdateTree(file.sourcePath, 0);
    TakeTaskError(1);
    file.sourceFs->Unlock();
    if (deleted) {
        DropListedEntry(file.sourceFs, file.sourceListing, file.sourceEntry);
        return kCopyEntryDone;
    }
    EndHold(file.sourceFs, file.sourceListing, file.sourceEntry, kSetModeDelete);
    return kCopyEntryFailed;
}

}  // namespace

// Stores the pointers without taking ownership and builds the paths from the two listings and
// entries, which must therefore outlive this object.
EntryCopy::EntryCopy(CopyRun* copyRun, FileSystem* source, DirListingCache* sourceList, DirEntry* sourceItem,
                   FileSystem* target, DirListingCache* targetList, DirEntry* targetItem)
    : run(copyRun), sourceFs(source), sourceListing(sourceList), sourceEntry(sourceItem), targetFs(target),
      targetListing(targetList), targetEntry(targetItem) {
    sourcePath = InnerPath(sourceListing, sourceEntry->name);
    targetPath = InnerPath(targetListing, targetEntry->name);
    targetDirectory.InitCopy(targetListing->GetPath());
    RcString mapped;
    mapped.InitCStr("");
    // Without a pattern, or when the mapping gives no name, the file keeps its source name. Init
    // then applies the target's case mode, so the wanted name follows the target's rules, not the
    // source's.
    if (run->pattern.IsEmpty() || MapWildcardName(run->pattern, sourceEntry->name, &mapped) <= 0) {
        mapped.Assign(sourceEntry->name);
    }
    wantedName.Init(mapped, target->GetCaseMode());
    mapped.Release();
    sourceFull = ConcatStr(sourceFs->RootPath(), sourcePath);
    targetFull = ConcatStr(targetFs->RootPath(), targetPath);
    const bool move = run->IsMove();
    fileText = move ? kTextMoveFile : kTextCopyFile;
    fileQuestionText = move ? kTextMoveFileQuestion : kTextCopyFileQuestion;
    newAttributes = 0;
}

// The strings are released by hand, so a string member added to EntryCopy needs its line here too.
EntryCopy::~EntryCopy() {
    sourcePath.Release();
    targetPath.Release();
    targetDirectory.Release();
    wantedName.Release();
    sourceFull.Release();
    targetFull.Release();
}

bool EntryCopy::TargetExists() const { return !targetEntry->IsPlaceholder(); }

// Order matters: rules and questions first, then the same-file check, then the rename, and the
// transfer loop last. Nothing is deleted or written before the first two have passed.
int CopyEntry(CopyRun* run, FileSystem* sourceFs, DirListingCache* sourceListing, DirEntry* sourceEntry,
              FileSystem* targetFs, DirListingCache* targetListing, DirEntry* targetEntry,
              uint32_t attributeWord) {
    EntryCopy file(run, sourceFs, sourceListing, sourceEntry, targetFs, targetListing, targetEntry);
    run->reporter->ShowFile(file.sourceFull, file.targetFull);
    run->reporter->ShowProgress(0, sourceEntry->size);

    const int ruled = ApplyConflictRules(file);
    if (ruled >= 0) {
        EndBothHolds(file);
        return ruled;
    }
    file.newAttributes = ApplyAttributeChanges(sourceEntry->attributes, attributeWord);
    // Must stay ahead of MoveByRename, which deletes an existing target first; if that were the
    // source itself, the only copy would go.
    if (file.TargetExists() && IsSameStoredFile(sourceFs, file.sourcePath, targetFs, file.targetPath)) {
        return RefuseSameFile(file);
    }

    // MoveByRename stands last in the condition because it acts: it runs only for a move within
    // one volume, and its 0 falls through to the transfer loop.
    if (run->IsMove() && sourceFs->GetTargetFileSystem() == targetFs->GetTargetFileSystem() &&
        MoveByRename(file)) {
        return kCopyEntryDone;
    }

    for (;;) {
        // Each round starts from a failed outcome, so a DirectTransfer that returns kStreamFailed
        // needs no further assignment to reach the failure question.
        StreamOutcome outcome = {kStreamFailed, kErrNone, 0, 0, 0};
        int end = DirectTransfer(file, &outcome);
        if (end == kStreamDone) {
            outcome.end = kStreamDone;
            file.targetFs->Lock();
            DirEntry* fresh = LookUpFile(file.targetFs, file.targetPath);
            file.targetFs->Unlock();
            if (fresh) {
                fresh->stateFlags = 0;
                fresh->inUseCount = 0;
            }
            // An archive's entry is listed as it was stored; only on other targets is the name's
            // case corrected, which can mean a rename.
            if (IsArchive(file.targetFs)) {
                ReplaceListedEntry(file.targetFs, file.targetListing, file.targetEntry, fresh);
            } else {
                ListNewTarget(file, fresh);
            }
        } else if (end < 0) {
            outcome = StreamCopy(file);
        }
        switch (outcome.end) {
        case kStreamDone:
            if (run->IsMove()) return FinishMove(file);
            EndHold(sourceFs, sourceListing, sourceEntry, kSetModeRead);
            return kCopyEntryDone;
        // Both kinds of stop end the run. StreamCopy has dealt with the target by then, so only
        // the source hold is left to end.
        case kStreamStopped:
        case kStreamKeptIncomplete:
            EndHold(sourceFs, sourceListing, sourceEntry, SourceSetMode(run));
            return kCopyEntryCancel;
        default:
            break;
        }
        const int answer = AskAfterFailure(file, outcome);
        // Retry must come before ListWhatRemains, which replaces the target entry that the next
        // round still uses.
        if (answer == kFailureRetry) continue;
        ListWhatRemains(file);
        switch (answer) {
        case kFailureSkipAll:
            // Set in the run, so later files that can't be opened are skipped silently by
            // AskAfterFailure.
            run->options |= kCopyOptionSkipUnopened;
            EndHold(sourceFs, sourceListing, sourceEntry, SourceSetMode(run));
            return kCopyEntrySkipped;
        case kFailureSkip:
            EndHold(sourceFs, sourceListing, sourceEntry, SourceSetMode(run));
            return kCopyEntrySkipped;
        case kFailureOtherTarget:
            // The source hold is kept on purpose: the caller needs the entry again to copy the
            // same file to another target.
            return kCopyEntryOtherTarget;
        default:
            EndHold(sourceFs, sourceListing, sourceEntry, SourceSetMode(run));
            return kCopyEntryCancel;
        }
    }
}
