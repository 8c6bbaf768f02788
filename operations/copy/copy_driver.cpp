/*
 * Runs a copy or move job from the dialog's settings to its end. RunCopy gathers one FileSet per
 * source path, settles the questions, opens the target and then works in passes: each pass makes a
 * report, feeds the sets one by one to CopyFileSet and destroys the report. Another pass follows
 * only when the user picks another target; the run state, the resume point and the SkipAll state
 * carry over to it. The dialog can vanish while the run waits, so RunCopy looks it up again by its
 * serial id before going on.
 */
#include "operations/copy/copy_driver.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/size_text.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "operations/copy/copy_dialog.h"
#include "operations/copy/copy_dialog_rules.h"
#include "operations/copy/copy_engine.h"
#include "operations/copy/copy_options.h"
#include "operations/frame/operation_questions.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kTextOk = 1;
constexpr int32_t kTextYes = 3;
constexpr int32_t kTextNo = 4;
constexpr int32_t kTextPleaseWait = 202;
constexpr int32_t kTextAllToOne = 203;
constexpr int32_t kTextTargetNotOpened = 204;
constexpr int32_t kTextMovePrefix = 205;
constexpr int32_t kTextLineSuffix = 206;
constexpr int32_t kTextCopyPrefix = 207;
constexpr int32_t kTextWithout = 208;
constexpr int32_t kTextWith = 209;
constexpr int32_t kTextSubdirectories = 210;
constexpr int32_t kTextTogether = 211;
constexpr int32_t kTextSizeEnd = 212;
constexpr int32_t kTextFiles = 213;
constexpr int32_t kTextAnd = 173;
constexpr int32_t kTextDirectory = 174;
constexpr int32_t kTextDirectories = 175;
constexpr int32_t kTextToMove = 214;
constexpr int32_t kTextToCopy = 215;
constexpr int32_t kTextMoveRest = 216;
constexpr int32_t kTextCopyRest = 217;
constexpr int32_t kTextTimesAndAttributes = 218;
constexpr int32_t kTextTimesOnly = 219;
constexpr int32_t kTextAttributesOnly = 220;
constexpr int32_t kTextNotKeptEnd = 221;
constexpr uint32_t kAllToOneHelp = 0xcc070d4du;
constexpr int32_t kAnswerFirst = 1;
constexpr int32_t kPathWidth = 400;

// The driver's own report: a notice with Cancel; the run stops when the
// user pressed it.
class NoticeReport final : public CopyProgressReport {
public:
    // Only the serial id is kept, not the window pointer, because the window can go before the
    // report does; both later uses look it up again.
    NoticeReport(const RcString& line, WindowBase* owner) : notice_((new InfoWindow(line, owner, true))->GetId()) {}
    virtual ~NoticeReport() {
        if (WindowBase* window = LockWindowBySerial(notice_)) window->Delete(1);
    }
    void ShowFile(const RcString&, const RcString&) override {}
    void ShowProgress(int64_t, int64_t) override {}
    int CheckContinue() override {
        // The yield comes first so that other tasks get a turn and a press on Cancel can be seen
        // below. A notice that is gone counts as cancelled.
        YieldTask();
        auto* notice = static_cast<InfoWindow*>(FindWindowBySerial(notice_));
        return notice && !notice->IsCancelled() ? 1 : 0;
    }
    // With this report CopyFileSet goes on after a failed file without asking.
    int AskContinueAfterError() override { return 1; }

private:
    WindowSerialId notice_;
};

// Uses just the first line and the owner; the other lines and the totals have no place in a
// notice.
CopyProgressReport* CreateNoticeReport(const CopyProgressSetup& setup) {
    return new NoticeReport(setup.lines[0], setup.owner);
}

// The cast is right only for a report from CreateNoticeReport, so the two functions must be
// installed as a pair. The 0 means that a later pass starts with SkipAll off.
int32_t DestroyNoticeReport(CopyProgressReport* report) {
    delete static_cast<NoticeReport*>(report);
    return 0;
}

const CopyProgressMaker kNoticeMaker = {CreateNoticeReport, DestroyNoticeReport};

// The engine's reporter over the progress report.
class ReportAdapter : public CopyReporter {
public:
    // The report is borrowed: the adapter must not be used once the maker has destroyed it.
    explicit ReportAdapter(CopyProgressReport* report) : report_(report) {}
    void ShowFile(const RcString& source, const RcString& target) override { report_->ShowFile(source, target); }
    void ShowProgress(int64_t done, int64_t size) override { report_->ShowProgress(done, size); }
    int CheckContinue() override { return report_->CheckContinue(); }
    int AskContinueAfterError() override { return report_->AskContinueAfterError(); }

private:
    CopyProgressReport* report_;
};

// The source sets of a run, in order; destroying it destroys the rest.
class SourceSets {
public:
    // The sets are deleted by RemoveFirst, not by the vector, which is told that it does not own
    // them.
    SourceSets() { sets_.Init(kVectorNotOwning); }
    ~SourceSets() {
        while (sets_.Count() > 0) RemoveFirst();
        sets_.FreeArray();
    }
    SourceSets(const SourceSets&) = delete;
    SourceSets& operator=(const SourceSets&) = delete;
    void Append(FileSet* set) { sets_.Append(set); }
    int32_t Count() const { return sets_.Count(); }
    FileSet* At(int32_t index) const { return static_cast<FileSet*>(sets_.GetAt(index)); }
    void RemoveFirst() {
        // Needs a set to be there. The pointer is fetched before RemoveAt, as the slot is gone
        // afterwards.
        FileSet* set = At(0);
        sets_.RemoveAt(0);
        delete set;
    }

private:
    SortedVector sets_;
};

// path followed by the part, with one '\\' between them.
void AppendPathPart(RcString& path, const RcString& part) {
    if (part.IsEmpty()) return;
    // The '\\' between the two is the one the part begins with, so one at the end of path is cut:
    // "C:\dir\" and "\sub" give "C:\dir\sub". With an empty part path keeps its ending.
    const bool slashEnds = path.GetLength() > 0 && path.CStr()[path.GetLength() - 1] == '\\';
    if (slashEnds) path.Assign(AutoString(path.Mid(0, path.GetLength() - 1)));
    AppendStr(path, part);
}

// The selected counts cover the top level of the sets, while files and directories include what
// lies below.
struct RunTotals {
    int32_t selectedFiles = 0;
    int32_t selectedDirectories = 0;
    int32_t files = 0;
    int32_t directories = 0;
    int64_t bytes = 0;
};

RunTotals CountSets(const SourceSets& sets) {
    RunTotals totals;
    for (int32_t i = 0; i < sets.Count(); ++i) {
        const FileSet* set = sets.At(i);
        totals.selectedFiles += set->topLevelFiles;
        totals.selectedDirectories += set->topLevelDirectories;
        totals.files += set->allFiles;
        // A set with multiDirectory adds its files and bytes but no directories, so the count line
        // does not mention them.
        if (!set->multiDirectory) totals.directories += set->allDirectories;
        totals.bytes += set->totalSize;
    }
    return totals;
}

// Only a count of 1 takes the singular text; 0 takes the plural.
void AppendCount(RcString& text, int32_t count, int32_t oneId, int32_t manyId) {
    AppendDecimal(text, count);
    AppendStr(text, GetText(count == 1 ? oneId : manyId));
}

// The report's lines: what is done, the sources, the subdirectories, the
// target, the size and the count.
void BuildLines(const CopyJob& job, const RcString& targetRoot, const RcString& pathPart, const RunTotals& totals,
                bool resumed, RcString* lines) {
    const bool move = (job.options & kCopyOptionMove) != 0;
    // Every line is initialised before the early returns below, because ReleaseLines releases all
    // of them whatever was filled.
    for (int32_t i = 0; i < kCopyProgressLineCount; ++i) lines[i].InitCStr("");
    // A later pass shows just its first line; the others stay empty.
    if (resumed) {
        lines[0].Assign(GetText(move ? kTextMoveRest : kTextCopyRest));
        return;
    }
    AppendStr(lines[0], GetText(move ? kTextMovePrefix : kTextCopyPrefix));
    if (totals.selectedFiles) AppendCount(lines[0], totals.selectedFiles, 171, 172);
    if (totals.selectedFiles && totals.selectedDirectories) AppendStr(lines[0], GetText(kTextAnd));
    if (totals.selectedDirectories) AppendCount(lines[0], totals.selectedDirectories, kTextDirectory, kTextDirectories);
    AppendStr(lines[0], GetText(kTextLineSuffix));
    if (job.sourcePaths) lines[1].Assign(AutoString(FitListText(*job.sourcePaths, kPathWidth)));
    // Without a selected directory the line stays empty, as the subdirectory option then makes no
    // difference to mention.
    if (totals.selectedDirectories) {
        AppendStr(lines[2], GetText((job.options & kCopyOptionNoSubdirs) ? kTextWithout : kTextWith));
        AppendStr(lines[2], GetText(kTextSubdirectories));
    }
    // Joined in the same way as the target path in RunCopy, so the line names the place the files
    // go to; only the shown text is shortened.
    AutoString target(ConcatStr(targetRoot, job.targetPath));
    AppendPathPart(target.Get(), pathPart);
    lines[3].Assign(AutoString(ShortenPathText(target, kPathWidth)));
    const int32_t endId = move ? kTextToMove : kTextToCopy;
    // With no file or one file, size and ending share this line and the count line stays empty.
    if (totals.files < 2) {
        AppendStr(lines[4], AutoString(FormatSizeText(0, static_cast<uint64_t>(totals.bytes))));
        AppendStr(lines[4], GetText(endId));
        return;
    }
    AppendStr(lines[4], GetText(kTextTogether));
    AppendStr(lines[4], AutoString(FormatSizeText(0, static_cast<uint64_t>(totals.bytes))));
    AppendStr(lines[4], GetText(kTextSizeEnd));
    AppendDecimal(lines[5], totals.files);
    AppendStr(lines[5], GetText(kTextFiles));
    if (totals.directories) {
        AppendStr(lines[5], GetText(kTextAnd));
        AppendCount(lines[5], totals.directories, kTextDirectory, kTextDirectories);
    }
    AppendStr(lines[5], GetText(endId));
}

void ReleaseLines(RcString* lines) {
    for (int32_t i = 0; i < kCopyProgressLineCount; ++i) lines[i].Release();
}

// Asks only where the option would change something: a multiDirectory set with several groups, and
// the option not yet chosen.
bool NeedsAllToOneQuestion(const CopyJob& job, const SourceSets& sets) {
    if (job.options & kCopyOptionAllToOne) return false;
    for (int32_t i = 0; i < sets.Count(); ++i)
        if (sets.At(i)->multiDirectory && sets.At(i)->GroupCount() > 1) return true;
    return false;
}

void ShowNotKeptMessage(const CopyRun& run, WindowBase* owner) {
    if (!run.timesNotSet && !run.attributesNotSet) return;
    // The text chosen here is also the id under which the message is shown.
    const int32_t first = run.timesNotSet && run.attributesNotSet ? kTextTimesAndAttributes
                          : run.timesNotSet                       ? kTextTimesOnly
                                                                  : kTextAttributesOnly;
    QuestionText text;
    text.Id(first).Id(kTextNotKeptEnd);
    ShowOperationMessage(first, text.Get(), owner);
}

// The default for g_ChooseSourcePathPart: it leaves the part as it is, and 1 lets the run go on.
int32_t KeepWholePathPart(RcString*, WindowBase*) { return 1; }

// The directory of a set's first group as its file system shows it,
// beginning with '\\'.
RcString FirstDirectoryOf(const FileSet& set) {
    RcString path;
    // The root is also the answer for a set without groups or listing; CommonPathPart then ends
    // with an empty part and nothing is added to the target.
    path.InitCStr("\\");
    const FileSetGroup* group = set.GroupCount() > 0 ? set.GroupAt(0) : nullptr;
    if (!group || !group->listing) return path;
    const RcString& inner = group->listing->GetPath();
    if (inner.CStr()[0] == '\\') path.Assign(inner);
    else AppendStr(path, inner);
    return path;
}

// The common trailing part of the sets' first directories (a new string).
RcString CommonPathPart(const SourceSets& sets) {
    // The caller must pass at least one set. The part can only shrink from here, so a buffer for
    // the first directory and its zero is large enough.
    AutoString first(FirstDirectoryOf(*sets.At(0)));
    const int32_t size = first->GetLength() + 1;
    char* buffer = new char[size];
    TrailingPathPart part(first.CStr(), buffer, size);
    // "\work\src" and "\old\src" leave "\src": the first is longer than the second, loses "\work",
    // and the rest matches.
    for (int32_t i = 1; i < sets.Count(); ++i) part.Meet(AutoString(FirstDirectoryOf(*sets.At(i))).CStr());
    RcString result;
    result.InitCStr(buffer);
    delete[] buffer;
    return result;
}

}  // namespace

// The function may change the part in place; returning 0 makes RunCopy end before anything is
// copied.
ChooseSourcePathPartFunction g_ChooseSourcePathPart = KeepWholePathPart;

void ResetChooseSourcePathPart() { g_ChooseSourcePathPart = KeepWholePathPart; }

// Replace create and destroy together: destroy gets the very report that create returned and may
// cast it to its own type.
CopyProgressMaker g_CopyProgressMaker = kNoticeMaker;

void ResetCopyProgressMaker() { g_CopyProgressMaker = kNoticeMaker; }

void CopyDialog::RunCopy(CopyJob* job, const RcString& targetContainer) {
    // Taken while the dialog surely exists. Comparing the window found under this id with this
    // tells later whether the dialog is still the same one.
    const WindowSerialId id = GetId();
    const bool move = (job->options & kCopyOptionMove) != 0;
    SourceSets sets;
    {
        auto* wait = new InfoWindow(GetText(kTextPleaseWait), this, false);
        const WindowSerialId waitId = wait->GetId();
        const uint32_t flags = ((job->options & kCopyOptionNoSubdirs) ? kSetFlagShallow : 0) |
                               ((job->options & kCopyOptionContents) ? kSetFlagContents : 0);
        for (int32_t i = 0; i < job->sourcePaths->Count(); ++i) {
            auto* set = new FileSet;
            const RcString& path = *static_cast<RcString*>(job->sourcePaths->GetAt(i));
            if (!set->InitFromSelection(path, move ? kSetModeDelete : kSetModeRead, kOpCopyMove,
                                        job->hasFilter ? &job->filter : nullptr, FindWindowBySerial(waitId),
                                        GetSourcePathKind(), flags)) {
                // This set has not been appended yet, so SourceSets would not delete it.
                delete set;
                break;
            }
            sets.Append(set);
        }
        // The wait notice goes after a failure too, and before the questions below appear.
        if (WindowBase* still = LockWindowBySerial(waitId)) still->Delete(1);
    }
    // A task error from gathering or a vanished dialog ends the run; the destructor of sets
    // deletes what was gathered.
    if (TakeTaskError(0) != kErrNone || FindWindowBySerial(id) != this) return;

    if (NeedsAllToOneQuestion(*job, sets)) {
        const int32_t buttons[] = {kTextYes, kTextNo, 0};
        if (AskQuestionWithButtons(kTextAllToOne, GetText(kTextAllToOne), buttons, kAllToOneHelp, nullptr, this) ==
            kAnswerFirst) {
            SetCheckById(kCopyAllToOneBox, 1);
            // This must happen before CopyRun takes its copy of the options: CopyFileSet reads
            // that copy, while InitForTarget is given the job's, and both have to agree on the
            // grouping. Other answers go on without the option.
            job->options |= kCopyOptionAllToOne;
        }
    }

    job->targetFileSystem = OpenFileSystem(targetContainer, 0);
    if (!job->targetFileSystem) {
        // The message below replaces the task error, so it is cleared first.
        SetTaskError(kErrNone);
        const int32_t buttons[] = {kTextOk, 0};
        AskQuestionWithButtons(kTextTargetNotOpened, GetText(kTextTargetNotOpened), buttons, 0, nullptr, this);
        return;
    }

    AutoString pathPart;
    if ((job->options & kCopyOptionSourcePart) && sets.Count() > 0) {
        pathPart.Reset(CommonPathPart(sets));
        // The function may wait for the user, hence the second look for the dialog.
        if (!g_ChooseSourcePathPart(&pathPart.Get(), this) || FindWindowBySerial(id) != this) return;
    }

    // Lives across the passes, so its counters and the notes on times and attributes not kept
    // cover the whole run. Its reporter is set anew in each pass.
    CopyRun run(nullptr, job->options);
    run.pattern.Assign(job->namePattern);
    FileNameString resumePoint;
    // Empty means that there is no earlier pass; MadeBeforeResume then answers false for each
    // directory.
    resumePoint.InitCStr("", job->targetFileSystem->GetCaseMode());
    int64_t bytesDone = 0;
    int32_t skipAll = (job->options & kCopyOptionSkipUnopened) ? 1 : 0;
    bool resumed = false;
    bool allDone = false;
    // One turn is one pass with a report of its own. Only the choice of another target leads to a
    // further turn.
    for (;;) {
        const RunTotals totals = CountSets(sets);
        RcString lines[kCopyProgressLineCount];
        BuildLines(*job, job->targetFileSystem->RootPath(), pathPart, totals, resumed, lines);
        const CopyProgressSetup setup = {job->options, lines,    kCopyProgressLineCount, totals.files,
                                         totals.bytes, bytesDone, this,                   skipAll};
        CopyProgressReport* report = g_CopyProgressMaker.create(setup);
        // The lines are released as soon as create returns, so a report that shows them later has
        // to take its own copies in create.
        ReleaseLines(lines);
        if (!report) break;
        ReportAdapter reporter(report);
        run.reporter = &reporter;
        Minimize(1);
        int result = report->CheckContinue() ? kCopySetDone : kCopySetStopped;
        // A finished set leaves the front, so index 0 is the next one. An interrupted set stays
        // there and is taken up again in the next pass.
        while (result == kCopySetDone && sets.Count() > 0) {
            FileSet* source = sets.At(0);
            auto* target = new FileSet;
            // Built from the job each time, since the target-directory dialog works on the job and
            // can give it another target.
            AutoString targetPath(ConcatStr(job->targetFileSystem->RootPath(), job->targetPath));
            AppendPathPart(targetPath.Get(), pathPart);
            // The target set is derived from what the source set still holds; after an
            // interruption the files already dealt with are no longer in it.
            if (!target->InitForTarget(source, targetPath, kOpFileOperation,
                                       (job->options & kCopyOptionAllToOne) ? 1 : 0, job->namePattern, nullptr)) {
                delete target;
                result = kCopySetStopped;
                break;
            }
            FileSystem* targetFs = job->targetFileSystem;
            targetFs->BeginBusy();
            result = CopyFileSet(&run, source, target, job->attributeChanges, job->namePattern, &resumePoint);
            targetFs->EndBusy();
            if (result != kCopySetOtherTarget) targetFs->InvalidateVolumeInfo();
            // A move changes the room on the source side as well, which needs a call of its own
            // only when the two are not the same volume.
            if (move && source->GetFileSystem()->GetTargetFileSystem() != targetFs->GetTargetFileSystem())
                source->GetFileSystem()->InvalidateVolumeInfo();
            delete target;
            if (result == kCopySetDone) {
                // The size has to be read before RemoveFirst, which deletes source.
                bytesDone += source->totalSize;
                sets.RemoveFirst();
            }
        }
        if (result == kCopySetDone && sets.Count() == 0) ShowNotKeptMessage(run, this);
        // The adapter and the report belong to this turn, but run outlives both.
        run.reporter = nullptr;
        // The answer goes into the setup of the next report, so a SkipAll chosen in one window
        // holds in the following one.
        skipAll = g_CopyProgressMaker.destroy(report);
        if (FindWindowBySerial(id) != this) break;
        if (result == kCopySetDone && sets.Count() == 0) {
            allDone = true;
            break;
        }
        // The dialog must both report a choice and leave a target in the job; otherwise the run
        // ends unfinished.
        if (result == kCopySetOtherTarget &&
            g_OpenTargetDirectoryDialog(job, this) == kTargetDirectoryChosen && job->targetFileSystem) {
            resumed = true;
            continue;
        }
        break;
    }
    resumePoint.Release();
    if (allDone) {
        // The job is still used below, so it must not go away with the dialog.
        Delete(1);
        // A complete run leaves kErrCancelled behind, so a caller cannot read that code as a sign
        // of failure.
        SetTaskError(kErrCancelled);
    } else if (FindWindowBySerial(id) == this) {
        // Undoes the Minimize of the pass, so that the user finds the dialog again after an
        // unfinished run.
        Restore();
        NotifyActivated();
    }
    // Only a target still held is released: the target-directory dialog
    // may have released it and left the job without one.
    job->ReleaseTarget();
}
