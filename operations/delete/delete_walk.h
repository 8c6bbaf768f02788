#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/delete/large_delete.h"
#include "operations/frame/item_walk_report.h"
// The walk of a delete over its file set: the large-delete confirmation,
// the files group by group with their questions, then the directories the
// walk emptied, bottom-up. It reports to its progress window through
// ItemWalkReport, so the walk also runs headless (probes, benchmarks).

class FileSet;
class DirListingCache;
class DirEntry;

// DeleteFlags: the dialog's boxes.
constexpr uint32_t kDeleteAskProtected = 0x01;      // Attribute: read-only, hidden or system files
constexpr uint32_t kDeleteAskEnterDirectory = 0x02;  // Verzeichnisse: before a subdirectory's files
constexpr uint32_t kDeleteAskEveryFile = 0x04;       // Fragen
constexpr uint32_t kDeleteApplyFilter = 0x08;        // Muster
constexpr uint32_t kDeleteNoSubDirs = 0x10;          // NoSubDirs
constexpr uint32_t kDeleteContents = 0x20;           // NurInhalt
constexpr uint32_t kDeleteAskRemoveDirectory = 0x40;  // Verzeichnisse: before removing an emptied directory
constexpr uint32_t kDeleteUseBin = 0x80;              // UseBin

class DeleteWalk {
public:
    DeleteWalk(FileSet* set, uint32_t flags, const LargeDeleteThresholds& thresholds, ItemWalkReport* report);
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
    [[nodiscard]] RcString FullPathOf(const DirListingCache* listing) const;
    // Runs the file system's call with its error report off while errors are
    // ignored.
    void BeginQuietCall();
    void EndQuietCall();

    FileSet* set_;
    uint32_t flags_;
    LargeDeleteThresholds thresholds_;
    ItemWalkReport* report_;
    bool failed_;
    // "All" answered to the bin's refusal: later refusals delete for good.
    bool deleteRefusedForGood_;
    int32_t finished_;
    int32_t savedReportMode_;
    // The entry being deleted, for the error question.
    RcString currentPath_;
};
