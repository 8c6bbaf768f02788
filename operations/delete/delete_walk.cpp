/*
 * Deletes the files of a file set, then the directories this leaves empty, asking the user along
 * the way. Run confirms a large delete first; DeleteFiles then goes through the set group by group
 * and passes files to DeleteEntry, which puts the questions and returns an outcome.
 * RemoveEmptiedDirectories follows only when no file failed. The steps share flags_, whose
 * question bits an All answer clears for the rest of the walk, ignoreErrors_, and failed_, which
 * makes the result 0 even after the user chose to skip. currentPath_ carries the file's path from
 * DeleteEntry to the error question.
 */
#include "operations/delete/delete_walk.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/size_text.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "operations/frame/operation_questions.h"

namespace {

constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextRetry = 5;
constexpr int kTextBackslash = 9;
constexpr int kTextFullStop = 95;
constexpr int kTextQuestionMark = 128;
constexpr int kTextOneFile = 171;
constexpr int kTextFiles = 172;
constexpr int kTextOneDirectory = 174;
constexpr int kTextDirectories = 175;
constexpr int kTextErrorWith = 249;
constexpr int kTextAll = 272;
constexpr int kTextSkip = 285;
constexpr int kTextSkipAllErrors = 286;
constexpr int kTextTotalsDirectories = 294;
constexpr int kTextTotalsEnd = 295;
constexpr int kTextCouldNotDelete = 302;
constexpr int kTextSkipAndGoOn = 303;
constexpr int kTextRemoveDirectory = 304;
constexpr int kTextEnterDirectory = 305;
constexpr int kTextLargeDelete = 306;
constexpr int kTextLargeByCount = 307;
constexpr int kTextLargeBySize = 308;
constexpr int kTextLargeBySizeEnd = 309;
constexpr int kTextProtectedFile = 310;
constexpr int kTextProtectedFileEnd = 311;
constexpr int kTextDeleteThisFile = 312;
constexpr int kTextBinRefused = 1970;
constexpr int kTextBinRefusedEnd = 1971;
constexpr int kTextDeleteForGood = 1972;

constexpr int32_t kLargeDeleteHelp = static_cast<int32_t>(0xD0ABCB5Du);
constexpr int32_t kEntryQuestionHelp = static_cast<int32_t>(0xA0DE35AFu);
constexpr int32_t kNoHelp = -1;
constexpr int32_t kDefaultMessagePosition = static_cast<int32_t>(0x80000000u);
constexpr int32_t kProtectedAttributes = kEntryAttrReadOnly | kEntryAttrHidden | kEntryAttrSystem;

// The buttons of the entry and directory questions, and their answers.
constexpr int32_t kEntryButtons[] = {kTextYes, kTextNo, kTextAll, kTextCancel};
// Answers are button positions counted from 1, so these values must keep the order of
// kEntryButtons.
enum EntryAnswer { kAnswerYes = 1, kAnswerNo = 2, kAnswerAll = 3, kAnswerCancel = 4 };
constexpr int32_t kYesNoButtons[] = {kTextYes, kTextNo};
constexpr int32_t kRetryButtons[] = {kTextRetry, kTextCancel};
constexpr int32_t kErrorButtons[] = {kTextSkip, kTextSkipAllErrors, kTextCancel};
// Cancel has no name here: it falls into the default branch, which stops the walk.
enum ErrorAnswer { kErrorSkip = 1, kErrorSkipAll = 2 };
constexpr int32_t kBinRefusedButtons[] = {kTextDeleteForGood, kTextAll, kTextSkip, kTextCancel};
enum BinRefusedAnswer { kBinDeleteForGood = 1, kBinDeleteAllForGood = 2, kBinSkip = 3 };

// Returns a copy the caller owns, so that callers can append to it; they hold it in an AutoString.
RcString TextCopy(int id) {
    RcString text;
    text.InitCopy(GetText(id));
    return text;
}

void AppendText(RcString& text, int id) { AppendStr(text, GetText(id)); }

}  // namespace

// Keeps the set and the window as plain pointers that the destructor does not free, so both must
// outlive the walk. flags_ is the walk's own copy, because All answers change it.
DeleteWalk::DeleteWalk(FileSet* set, uint32_t flags, bool quickStart, const LargeDeleteThresholds& thresholds,
                       DeleteWalkWindow* window)
    : set_(set),
      flags_(flags),
      quickStart_(quickStart),
      thresholds_(thresholds),
      window_(window),
      ignoreErrors_(false),
      failed_(false),
      deleteRefusedForGood_(false),
      finished_(0),
      savedReportMode_(0),
      messageX_(kDefaultMessagePosition),
      messageY_(kDefaultMessagePosition) {
    // DeleteEntry releases the old path before storing a new one, so the string has to be valid
    // before the first file.
    currentPath_.InitCopy(SharedEmptyText());
}

DeleteWalk::~DeleteWalk() { currentPath_.Release(); }

// Returns 1 only when the walk got through without a failure; a file skipped after an error still
// gives 0.
int DeleteWalk::Run() {
    messageX_ = messageY_ = kDefaultMessagePosition;
    if (!window_->CheckContinue()) return 0;
    if (!ConfirmLargeDelete()) return 0;
    if (!DeleteFiles()) return 0;
    // Search results list files of many directories: none of those is the
    // walk's to remove.
    if (failed_ || set_->multiDirectory) return failed_ ? 0 : 1;
    return RemoveEmptiedDirectories();
}

int32_t DeleteWalk::AskWalkQuestion(const RcString& text, int32_t textId, const int32_t* buttons, int32_t count,
                                    int32_t helpContext) {
    // Zeroed first, so button slots past count stay 0.
    OperationQuestion question = {};
    question.textId = textId;
    question.text = &text;
    for (int32_t i = 0; i < count && i < kMaxOperationButtons; ++i) question.buttons[i] = buttons[i];
    question.owner = window_->QuestionOwner();
    // Passed by address: the questions of one run share this position, which Run resets at its
    // start.
    question.centreX = &messageX_;
    question.centreY = &messageY_;
    question.helpContext = static_cast<uint32_t>(helpContext);
    return AskOperationQuestion(question);
}

// The caller owns the result in both cases. Without a usable width, the path is copied in full.
RcString DeleteWalk::FittedPath(const RcString& path) {
    const int32_t width = window_->PathWidth();
    if (width <= 0) {
        RcString copy;
        copy.InitCopy(path);
        return copy;
    }
    return ShortenPathText(path, width);
}

// With 1 file and 3 directories the line is 1, kTextOneFile, kTextTotalsDirectories, 3,
// kTextDirectories, kTextTotalsEnd. Without directories it ends after the file part.
RcString DeleteWalk::TotalsLine() const {
    RcString line = DecimalText(set_->allFiles);
    AppendText(line, set_->allFiles == 1 ? kTextOneFile : kTextFiles);
    if (set_->allDirectories > 0) {
        AppendText(line, kTextTotalsDirectories);
        AppendDecimal(line, set_->allDirectories);
        AppendText(line, set_->allDirectories == 1 ? kTextOneDirectory : kTextDirectories);
        AppendText(line, kTextTotalsEnd);
    }
    return line;
}

// True lets the walk go on. Below the thresholds nothing is asked; otherwise only the first
// button, Yes, counts as consent.
bool DeleteWalk::ConfirmLargeDelete() {
    const LargeDeleteQuestion kind =
        LargeDeleteQuestionFor(set_->allFiles, set_->allDirectories, set_->totalSize, thresholds_);
    if (kind == LargeDeleteQuestion::kNone) return true;
    AutoString text(TextCopy(kTextLargeDelete));
    AppendStr(text.Get(), AutoString(TotalsLine()));
    const bool byCount = kind == LargeDeleteQuestion::kManyEntries;
    AppendText(text.Get(), byCount ? kTextLargeByCount : kTextLargeBySize);
    AppendStr(text.Get(), AutoString(FormatSizeText(0, static_cast<uint64_t>(set_->totalSize))));
    AppendText(text.Get(), byCount ? kTextFullStop : kTextLargeBySizeEnd);
    return AskWalkQuestion(text, kTextLargeDelete, kYesNoButtons, 2, kLargeDeleteHelp) == 1;
}

RcString DeleteWalk::FullPathOf(const DirListingCache* listing) const {
    return ConcatStr(set_->GetFileSystem()->RootPath(), listing->GetPath());
}

// All clears just the bit passed in, so silencing the question about entering directories leaves
// the one about removing them on, and the reverse.
DeleteWalk::DirectoryAnswer DeleteWalk::AskDirectory(int textId, const RcString& fullPath, uint32_t clearedBit) {
    AutoString text(TextCopy(textId));
    AppendStr(text.Get(), AutoString(FittedPath(fullPath)));
    AppendText(text.Get(), kTextQuestionMark);
    switch (AskWalkQuestion(text, textId, kEntryButtons, 4, kEntryQuestionHelp)) {
    case kAnswerYes: return kGoIntoDirectory;
    case kAnswerAll:
        flags_ &= ~clearedBit;
        return kGoIntoDirectory;
    case kAnswerNo: return kSkipDirectory;
    default: return kStopWalk;
    }
}

// Returns 1 to go on and 0 to stop. Skipping all errors sets ignoreErrors_, which also drops the
// retry question in DeleteEntry and turns off the file system's own reports in BeginQuietCall.
int DeleteWalk::AskContinueAfterError(const RcString& fullPath) {
    if (ignoreErrors_) return 1;
    AutoString text(TextCopy(kTextCouldNotDelete));
    AppendStr(text.Get(), AutoString(FittedPath(fullPath)));
    AppendText(text.Get(), kTextSkipAndGoOn);
    switch (AskWalkQuestion(text, kTextCouldNotDelete, kErrorButtons, 3, kNoHelp)) {
    case kErrorSkip: return 1;
    case kErrorSkipAll:
        ignoreErrors_ = true;
        return 1;
    default: return 0;
    }
}

// Pairs with EndQuietCall. There is one slot for the saved mode, so the pairs must not nest;
// callers hold the file system's lock around both, as the mode belongs to the shared file system.
void DeleteWalk::BeginQuietCall() {
    FileSystem* fileSystem = set_->GetFileSystem();
    savedReportMode_ = fileSystem->GetErrorReportMode();
    if (ignoreErrors_) fileSystem->SetErrorReportMode(kReportNothing);
}

void DeleteWalk::EndQuietCall() { set_->GetFileSystem()->SetErrorReportMode(savedReportMode_); }

int DeleteWalk::DeleteFiles() {
    DirEntry* entry = set_->First();
    for (DirListingCache* listing = set_->CurrentListing(); listing; listing = set_->NextGroup()) {
        if (!window_->CheckContinue()) return 0;
        entry = set_->Current();
        // Group 0 is entered without a question; RemoveEmptiedDirectories leaves it out too.
        if (set_->groupIndex != 0 && (flags_ & kDeleteAskEnterDirectory)) {
            const DirectoryAnswer answer =
                AskDirectory(kTextEnterDirectory, AutoString(FullPathOf(listing)), kDeleteAskEnterDirectory);
            if (answer == kStopWalk) return 0;
            // The files of a refused directory are not touched and do not count in finished_.
            if (answer == kSkipDirectory) continue;
        }
        while (entry) {
            // Directories are passed over here; their removal waits until the files are gone.
            if (entry->IsDirectory()) {
                entry = set_->NextInGroup();
                continue;
            }
            if (!window_->CheckContinue()) return 0;
            const Outcome outcome = DeleteEntry(listing, entry);
            // Counts files dealt with, whatever the outcome: kept and failed ones move the
            // progress on as well.
            ++finished_;
            // The entry leaves the set and its successor is fetched before UpdateListing, since
            // entry must not be used once the listing has removed or released it. This happens for
            // a cancelled file too, so the return comes after it.
            DirEntry* next = set_->RemoveCurrent();
            UpdateListing(listing, entry, outcome);
            if (outcome == kCancelled) return 0;
            if (outcome == kFailed) {
                failed_ = true;
                if (!AskContinueAfterError(currentPath_)) return 0;
            }
            entry = next;
        }
    }
    return 1;
}

// Loops until the file has an outcome. If the bin refuses a file and the user agrees to delete it
// for good, recycle goes from 1 to 0 and confirmed becomes true, so the second pass skips the
// questions and deletes without the bin.
DeleteWalk::Outcome DeleteWalk::DeleteEntry(DirListingCache* listing, DirEntry* entry) {
    FileSystem* fileSystem = set_->GetFileSystem();
    FileNameString inner = FileNameString::Join(listing->GetPath(), GetText(kTextBackslash));
    FileNameString path = FileNameString::Join(inner, entry->name);
    inner.Release();
    currentPath_.Release();
    currentPath_ = ConcatStr(fileSystem->RootPath(), path);
    const RcString& fullPath = currentPath_;
    window_->ShowItem(fullPath, finished_, set_->allFiles);
    int recycle = (flags_ & kDeleteUseBin) ? 1 : 0;
    Outcome outcome = kFailed;
    bool confirmed = false;
    for (;;) {
        // Clears an error left from earlier, so that the one taken below comes from this delete.
        SetTaskError(kErrNone);
        int32_t answer = kAnswerYes;
        if (confirmed) {
            // Asked already: the file goes for good after the bin refused it.
        } else if ((flags_ & kDeleteAskProtected) && (entry->attributes & kProtectedAttributes)) {
            // A protected file gets this question instead of the every-file one. After All, later
            // protected files fall through to the every-file question if its bit is still set.
            AutoString text(TextCopy(kTextProtectedFile));
            AppendStr(text.Get(), AutoString(FittedPath(fullPath)));
            AppendText(text.Get(), kTextProtectedFileEnd);
            answer = AskWalkQuestion(text, kTextProtectedFile, kEntryButtons, 4, kEntryQuestionHelp);
            if (answer == kAnswerAll) flags_ &= ~kDeleteAskProtected;
        } else if (flags_ & kDeleteAskEveryFile) {
            AutoString text(FittedPath(fullPath));
            AppendText(text.Get(), kTextDeleteThisFile);
            answer = AskWalkQuestion(text, kTextDeleteThisFile, kEntryButtons, 4, kEntryQuestionHelp);
            if (answer == kAnswerAll) flags_ &= ~kDeleteAskEveryFile;
        }
        if (answer == kAnswerNo) {
            outcome = kKept;
            break;
        }
        if (answer == kAnswerCancel) {
            outcome = kCancelled;
            break;
        }
        // The lock covers only the delete itself; no question is open while it is held.
        fileSystem->Lock();
        BeginQuietCall();
        fileSystem->DeleteFileUpdateTree(path, recycle);
        const int32_t error = TakeTaskError(1);
        EndQuietCall();
        fileSystem->Unlock();
        if (error == kErrNone) {
            outcome = kDeleted;
            break;
        }
        if (error == kErrRecycleBinRefused) {
            const Outcome refused = AskAfterBinRefused(fullPath);
            if (refused != kDeleted) {
                outcome = refused;
                break;
            }
            recycle = 0;
            confirmed = true;
            continue;
        }
        outcome = kFailed;
        // No retry is offered here; the file counts as failed and DeleteFiles decides whether to
        // go on.
        if (quickStart_ || ignoreErrors_) break;
        AutoString text(TextCopy(kTextErrorWith));
        AppendStr(text.Get(), AutoString(FittedPath(fullPath)));
        AppendText(text.Get(), kTextSkipAndGoOn);
        // Cancel ends only the retries: the outcome stays kFailed, and DeleteFiles then asks
        // whether to skip the file.
        if (AskWalkQuestion(text, kTextErrorWith, kRetryButtons, 2, kNoHelp) != 1) break;
    }
    path.Release();
    return outcome;
}

DeleteWalk::Outcome DeleteWalk::AskAfterBinRefused(const RcString& fullPath) {
    // kDeleted means permission here, not a finished delete: DeleteEntry answers it with another
    // pass without the bin.
    if (deleteRefusedForGood_) return kDeleted;
    AutoString text(TextCopy(kTextBinRefused));
    AppendStr(text.Get(), AutoString(FittedPath(fullPath)));
    AppendText(text.Get(), kTextBinRefusedEnd);
    switch (AskWalkQuestion(text, kTextBinRefused, kBinRefusedButtons, 4, kEntryQuestionHelp)) {
    case kBinDeleteForGood: return kDeleted;
    case kBinDeleteAllForGood:
        deleteRefusedForGood_ = true;
        return kDeleted;
    case kBinSkip: return kKept;
    default: return kCancelled;
    }
}

// Only a deleted file is reported to the listing as removed. Kept, failed and cancelled ones stay
// listed, and just the entry is released.
void DeleteWalk::UpdateListing(DirListingCache* listing, DirEntry* entry, Outcome outcome) {
    listing->BeginUpdate(nullptr);
    if (outcome == kDeleted) {
        ListingEvent removed = {kEventRemoved, entry, nullptr, listing};
        listing->ApplyEvent(&removed, nullptr);
    } else {
        listing->ReleaseEntry(entry);
    }
    listing->EndUpdate(nullptr);
}

int DeleteWalk::RemoveEmptiedDirectories() {
    FileSystem* fileSystem = set_->GetFileSystem();
    // Runs from the last group down, so a subdirectory listed after its parent goes first and the
    // parent can then be found empty. Index 0 is never removed.
    for (int32_t index = set_->GroupCount() - 1; index > 0; --index) {
        if (!window_->CheckContinue()) return 0;
        DirListingCache* listing = set_->GroupAt(index)->listing;
        if (!listing) continue;
        SortedVector remaining;
        // The vector only borrows the entries; FreeArray gives back the array and leaves them to
        // the listing.
        remaining.Init(kVectorNotOwning, CompareEntriesDirsFirst);
        RcString* refusal = listing->CollectEntries(&remaining);
        // A directory someone else is working in stays, without a word.
        if (refusal) DeleteString(refusal);
        // Kept files show up here as remaining entries, so their directory stays, without an
        // error.
        const bool empty = !refusal && remaining.Count() == 0;
        remaining.FreeArray();
        if (!empty) continue;
        FileNameString path;
        path.InitCopy(listing->GetPath());
        AutoString fullPath(ConcatStr(fileSystem->RootPath(), path));
        if (flags_ & kDeleteAskRemoveDirectory) {
            const DirectoryAnswer answer = AskDirectory(kTextRemoveDirectory, fullPath, kDeleteAskRemoveDirectory);
            if (answer == kStopWalk) {
                path.Release();
                return 0;
            }
            if (answer == kSkipDirectory) {
                path.Release();
                continue;
            }
        }
        SetTaskError(kErrNone);
        fileSystem->Lock();
        BeginQuietCall();
        const int removed = fileSystem->RemoveDirectoryAndNotify(path, set_);
        // The return value of the removal decides success; the task error is taken only so that it
        // does not linger.
        TakeTaskError(1);
        EndQuietCall();
        fileSystem->Unlock();
        path.Release();
        if (!removed) {
            failed_ = true;
            if (!AskContinueAfterError(fullPath)) return 0;
        }
    }
    return failed_ ? 0 : 1;
}
