#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/delete/large_delete.h"
// The walk of a delete over its file set: the large-delete confirmation,
// the files group by group with their questions, then the directories the
// walk emptied, bottom-up. The progress window it reports to is behind
// DeleteWalkWindow, so the walk also runs headless (probes, benchmarks).

class FileSet;
class DirListingCache;
class DirEntry;
class WindowBase;

// DeleteFlags: the dialog's boxes.
constexpr uint32_t kDeleteAskProtected = 0x01;      // Attribute: read-only, hidden or system files
constexpr uint32_t kDeleteAskEnterDirectory = 0x02;  // Verzeichnisse: before a subdirectory's files
constexpr uint32_t kDeleteAskEveryFile = 0x04;       // Fragen
constexpr uint32_t kDeleteApplyFilter = 0x08;        // Muster
constexpr uint32_t kDeleteNoSubDirs = 0x10;          // NoSubDirs
constexpr uint32_t kDeleteContents = 0x20;           // NurInhalt
constexpr uint32_t kDeleteAskRemoveDirectory = 0x40;  // Verzeichnisse: before removing an emptied directory
constexpr uint32_t kDeleteUseBin = 0x80;              // UseBin

// What the walk needs of its progress window.
class DeleteWalkWindow {
public:
    // 1 go on, 0 stop (may wait while paused and ask the cancel question).
    virtual int CheckContinue() = 0;
    // The entry now deleted, with its full path.
    virtual void ShowItem(const RcString& fullPath, int32_t finished, int32_t total) = 0;
    // The owner of the walk's questions, or null.
    virtual WindowBase* QuestionOwner() = 0;
    // The width paths are fitted to in questions; 0 leaves them whole.
    virtual int32_t PathWidth() = 0;

protected:
    ~DeleteWalkWindow() = default;
};

class DeleteWalk {
public:
    // quickStart: the QuickStartOperations copy of the run (no retry
    // question after a failure).
    DeleteWalk(FileSet* set, uint32_t flags, bool quickStart, const LargeDeleteThresholds& thresholds,
               DeleteWalkWindow* window);
    ~DeleteWalk();
    DeleteWalk(const DeleteWalk&) = delete;
    DeleteWalk& operator=(const DeleteWalk&) = delete;

    // 1 when it ran to its end, 0 when it stopped (refused, cancelled, an
    // error question answered with Cancel) or a file failed.
    int Run();

    int32_t Finished() const { return finished_; }

private:
    enum StepResult { kStepFailed = 0, kStepDone = 2, kStepCancel = 3 };
    enum Outcome { kDeleted, kKept, kFailed, kCancelled };
    // Answers of the directory questions.
    enum DirectoryAnswer { kSkipDirectory = 2, kStopWalk = 3, kGoIntoDirectory = 4 };

    bool ConfirmLargeDelete();
    int DeleteFiles();
    int RemoveEmptiedDirectories();
    // One file: its questions, the delete with retry; leaves the outcome.
    Outcome DeleteEntry(DirListingCache* listing, DirEntry* entry);
    // The recycle bin did not take the file: kDeleted to delete it for
    // good, kKept to skip it, kCancelled.
    Outcome AskAfterBinRefused(const RcString& fullPath);
    void UpdateListing(DirListingCache* listing, DirEntry* entry, Outcome outcome);
    DirectoryAnswer AskDirectory(int textId, const RcString& fullPath, uint32_t clearedBit);
    int AskContinueAfterError(const RcString& fullPath);
    int32_t AskWalkQuestion(const RcString& text, int32_t textId, const int32_t* buttons, int32_t count,
                            int32_t helpContext);
    [[nodiscard]] RcString FittedPath(const RcString& path);
    [[nodiscard]] RcString TotalsLine() const;
    [[nodiscard]] RcString FullPathOf(const DirListingCache* listing) const;
    // Runs the file system's call with its error report off while errors are
    // ignored.
    void BeginQuietCall();
    void EndQuietCall();

    FileSet* set_;
    uint32_t flags_;
    bool quickStart_;
    LargeDeleteThresholds thresholds_;
    DeleteWalkWindow* window_;
    bool ignoreErrors_;
    bool failed_;
    // "All" answered to the bin's refusal: later refusals delete for good.
    bool deleteRefusedForGood_;
    int32_t finished_;
    int32_t savedReportMode_;
    // The entry being deleted, for the error question.
    RcString currentPath_;
    // Where the user last moved the walk's questions.
    int32_t messageX_;
    int32_t messageY_;
};
