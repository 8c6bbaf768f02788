/*
 * Runs a whole compare over two file sets and tells the report what it finds. Run sets the totals,
 * gets two block buffers and picks one of three modes by the operands' kinds; each mode brings its
 * pairs to CompareCurrentFiles, which looks at the entry criteria first and at the contents only
 * if these agree. Two trees are paired by WalkTreePairs, with the walk object as its sink.
 * Percentages come from the shared counters, and a stop from the user travels back as false or 0.
 */
#include "operations/compare/compare_walk.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/file_name_string.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "operations/compare/compare_criteria.h"
#include "operations/compare/compare_pairing.h"
#include "operations/compare/compare_set_side.h"
#include "operations/compare/compare_viewers.h"
#include "operations/compare/contents_comparer.h"

namespace {

// The same values as kProgressCancel and kProgressRunning, the two that
// CompareContinueState::Check returns.
constexpr int kProgressStop = 0;
constexpr int kProgressGo = 2;

constexpr int kCopiesFoundText = 447;
constexpr int kCopySearchTrailingText = 448;
constexpr int kNoCopyFoundText = 449;
constexpr int kDifferencesShownText = 450;
constexpr int kNoDifferenceText = 451;

// A path and an entry of one side of a pair.
struct PairSide {
    FileSystem* fileSystem;
    DirEntry* entry;
};

// Opens, reads and closes the two files of a pair for the contents
// comparer, with the walk's byte counter and the report's questions.
class PairContentsHost final : public ContentsCompareHost {
public:
    // Sides, paths and report are kept by reference and the byte counter by pointer, so all of
    // them must outlive the host; ComparePair makes it as a local for one pair.
    PairContentsHost(CompareReport& report, const PairSide (&sides)[2], const RcString& firstPath,
                     const RcString& secondPath, uint64_t* byteCounter, int32_t flags, uint64_t bytesTotal,
                     uint64_t entriesDone, uint64_t entriesTotal)
        : report_(report), sides_(sides), firstPath_(firstPath), secondPath_(secondPath), byteCounter_(byteCounter),
          flags_(flags), bytesTotal_(bytesTotal), entriesDone_(entriesDone), entriesTotal_(entriesTotal) {}
    ~PairContentsHost() {
        // CloseSource clears its slot, so a source it has already deleted is not deleted again
        // here.
        for (FileSystemByteSource*& source : sources_) delete source;
    }

    bool KeepGoing() override { return report_.CheckContinue(false) == kProgressGo; }
    uint64_t GetByteCounter() override { return *byteCounter_; }
    void SetByteCounter(uint64_t value) override {
        *byteCounter_ = value;
        // The host is made only when contents are compared, so the share shown here goes by bytes,
        // and the entry numbers do not affect it.
        report_.ShowPercent(ComparePercentDone(flags_, value, bytesTotal_, entriesDone_, entriesTotal_));
    }
    CompareByteSource* OpenSource(int side) override {
        FileSystem* fileSystem = sides_[side].fileSystem;
        FileNameString path = sides_[side].entry->GetPath(fileSystem);
        fileSystem->Lock();
        const FileHandle handle = fileSystem->OpenFile(path, kFileOpenRead);
        TakeTaskError(1);
        fileSystem->Unlock();
        path.Release();
        // Null tells the comparer that the file did not open. The path is already released by
        // then, so both routes leave nothing behind.
        if (handle == kInvalidFileHandle) return nullptr;
        sources_[side] = new FileSystemByteSource(fileSystem, handle);
        return sources_[side];
    }
    bool CloseSource(int side, CompareByteSource*) override {
        // Works on the source stored for the side and not on the pointer passed in. The slot is
        // cleared after the delete, so that the destructor skips it.
        const bool closed = sources_[side]->Close();
        delete sources_[side];
        sources_[side] = nullptr;
        return closed;
    }
    bool AskRetryAfterReadError() override { return report_.AskRetryAfterReadError(firstPath_, secondPath_); }

private:
    CompareReport& report_;
    const PairSide (&sides_)[2];
    const RcString& firstPath_;
    const RcString& secondPath_;
    uint64_t* byteCounter_;
    int32_t flags_;
    uint64_t bytesTotal_;
    uint64_t entriesDone_;
    uint64_t entriesTotal_;
    FileSystemByteSource* sources_[2] = {nullptr, nullptr};
};

// One compare from start to end, made for a single Run since the totals, the counters and found_
// are not set back. It does not own the sets or the report, but does own the two buffers.
class CompareWalk {
public:
    CompareWalk(int32_t flags, FileSet* first, FileSet* second, CompareReport& report)
        : flags_(flags), first_(first), second_(second), report_(report) {}
    ~CompareWalk() {
        MemFree(buffers_[0]);
        MemFree(buffers_[1]);
    }

    int Run();

    // The pairing walk's sink.
    bool OnPair(FileSetSide& first, FileSetSide& second);
    bool OnUnpairedFile(int side, FileSetSide& s);
    bool OnUnpairedDirectory(int side, FileSetSide& s);

private:
    // The two files at the cursors, compared, with their full paths (the
    // caller releases them); the counters include the pair.
    struct ComparedPair {
        // Borrowed from the sets: valid until TakeFile ends the hold, so results must be shown
        // before the files are taken.
        DirEntry* entries[2];
        RcString paths[2];
        CompareResult result;
    };
    ComparedPair CompareCurrentFiles(FileSetSide& first, FileSetSide& second);
    // Shows a pair's result in a tree mode (stopping there when it is a
    // difference or a find) and releases its paths. false ends the walk.
    bool ShowTreeResult(ComparedPair& pair, bool stopsHere, int64_t viewerOffset);
    int FileWithFile();
    int FileWithTree();
    int TreeWithTree();
    CompareResult ComparePair(const PairSide (&sides)[2], const RcString& firstPath, const RcString& secondPath);
    // Counts one entry alone and shows it with the result kind.
    bool ReportAlone(const RcString& path, const DirEntry* entry, int side, CompareKind kind);
    void ShowPercent() {
        report_.ShowPercent(ComparePercentDone(flags_, byteCounter_, bytesTotal_, entryCounter_, entriesTotal_));
    }

    int32_t flags_;
    FileSet* first_;
    FileSet* second_;
    CompareReport& report_;
    uint8_t* buffers_[2] = {nullptr, nullptr};
    // Files of both sets at first; FileWithTree replaces it with the number its pairs will count.
    uint64_t entriesTotal_ = 0;
    uint64_t entryCounter_ = 0;
    uint64_t bytesTotal_ = 0;
    // Moves during a contents comparison through PairContentsHost, and is set to the exact sum
    // after each pair.
    uint64_t byteCounter_ = 0;
    // A difference or an unpaired entry between two trees, but an equal file in the search for
    // copies. It chooses the closing text.
    bool found_ = false;
};

// A negative size counts as 0, as the cast would otherwise turn it into a huge unsigned number.
uint64_t SizeOf(const DirEntry* entry) { return entry->size > 0 ? static_cast<uint64_t>(entry->size) : 0; }

// Only a contents difference has a byte to mark; for the other kinds -1 opens the viewers without
// a mark.
int64_t ViewerOffset(CompareResult result) {
    return result.kind == CompareKind::kContentsDiffer ? static_cast<int64_t>(result.offset) : -1;
}

int CompareWalk::Run() {
    bytesTotal_ = static_cast<uint64_t>(first_->totalSize) + static_cast<uint64_t>(second_->totalSize);
    entriesTotal_ = static_cast<uint64_t>(first_->allFiles) + static_cast<uint64_t>(second_->allFiles);
    // Got once and used again for every pair, so that memory cannot run out halfway through the
    // walk.
    buffers_[0] = static_cast<uint8_t*>(TryAllocMem(kCompareBlockSize));
    buffers_[1] = static_cast<uint8_t*>(TryAllocMem(kCompareBlockSize));
    if (!buffers_[0] || !buffers_[1]) {
        // Nothing was compared: the dialog comes back.
        report_.ShowOutOfMemory();
        return 0;
    }
    if (flags_ & kCompareSecondIsDirectory) {
        // A cancel already made must be seen before the pausing check below: a check that waits
        // first sets the state to waiting, which would overwrite the cancel.
        if (report_.CheckContinue(false) == kProgressStop) return 0;
        // Outside the automatic mode the walk waits here for the continue button before its first
        // pair.
        if (report_.CheckContinue(!report_.IsAutomatic()) == kProgressStop) return 0;
    }
    switch (SelectCompareMode(flags_)) {
    case CompareMode::kFileWithFile: return FileWithFile();
    case CompareMode::kFileWithTree: return FileWithTree();
    case CompareMode::kTreeWithTree: return TreeWithTree();
    case CompareMode::kRefused: break;
    }
    return 0;
}

CompareResult CompareWalk::ComparePair(const PairSide (&sides)[2], const RcString& firstPath,
                                       const RcString& secondPath) {
    report_.ShowPair(firstPath, secondPath);
    if (report_.CheckContinue(!report_.IsAutomatic()) != kProgressGo) return CompareResult::Of(CompareKind::kNoDifference);
    const CompareKind kind =
        CompareEntryCriteria(flags_, FactsOfEntry(*sides[0].entry), FactsOfEntry(*sides[1].entry));
    CompareResult result = CompareResult::Of(kind);
    // Files whose chosen times or attributes differ are not read at all: the first difference
    // found is the result.
    if (kind == CompareKind::kNoDifference && (flags_ & kCompareContents)) {
        PairContentsHost host(report_, sides, firstPath, secondPath, &byteCounter_, flags_, bytesTotal_,
                              entryCounter_, entriesTotal_);
        result = CompareContents(host, buffers_[0], buffers_[1], kCompareBlockSize);
    }
    // Leftover errors of the comparison are dropped, so that they are not taken for those of the
    // next pair.
    TakeTaskError(1);
    return result;
}

// Both cursors must stand on a file. The cursors stay where they are; taking the files is left to
// the caller, after the result has been shown.
CompareWalk::ComparedPair CompareWalk::CompareCurrentFiles(FileSetSide& first, FileSetSide& second) {
    ComparedPair pair;
    pair.entries[0] = first.CurrentFile();
    pair.entries[1] = second.CurrentFile();
    const PairSide sides[2] = {{first.GetFileSystem(), pair.entries[0]}, {second.GetFileSystem(), pair.entries[1]}};
    pair.paths[0] = pair.entries[0]->GetFullPath(sides[0].fileSystem);
    pair.paths[1] = pair.entries[1]->GetFullPath(sides[1].fileSystem);
    const uint64_t before = byteCounter_;
    pair.result = ComparePair(sides, pair.paths[0], pair.paths[1]);
    entryCounter_ += 2;
    // Counts both sizes in full, however far the comparer read. With 1000 before and files of 300
    // and 500 bytes that differ at byte 10, the counter becomes 1800; without this, early
    // differences would hold the percentage back.
    byteCounter_ = before + SizeOf(pair.entries[0]) + SizeOf(pair.entries[1]);
    return pair;
}

bool CompareWalk::ShowTreeResult(ComparedPair& pair, bool stopsHere, int64_t viewerOffset) {
    bool goOn;
    // Checked without pausing, so that a cancel made during the comparison ends the walk before a
    // result is shown.
    if (report_.CheckContinue(false) == kProgressStop) {
        goOn = false;
    } else if (pair.result.kind == CompareKind::kReadCancelled) {
        // A Yes to stopping ends the walk. A No goes on to the next pair, with no result shown for
        // this one.
        goOn = !report_.AskStopAfterReadError(pair.paths[0], pair.paths[1]);
    } else {
        if (stopsHere) {
            found_ = true;
            // Offered before the result appears and withdrawn after the wait, so that the show
            // button works just while this pair is on view.
            report_.OfferViewers(pair.paths[0], pair.paths[1], viewerOffset);
        }
        report_.ShowResult(pair.paths[0], pair.paths[1], pair.entries[0], pair.entries[1], pair.result,
                           stopsHere ? CompareReport::Stop::kStops : CompareReport::Stop::kGoesOn);
        // A result that stops waits for the user even in the automatic mode; one that does not
        // stop waits only outside it.
        goOn = report_.CheckContinue(stopsHere || !report_.IsAutomatic()) != kProgressStop;
        report_.WithdrawViewers();
    }
    pair.paths[0].Release();
    pair.paths[1].Release();
    return goOn;
}

int CompareWalk::FileWithFile() {
    FileSetSide first(first_);
    FileSetSide second(second_);
    // With no file on one side there is nothing to compare: 1 closes the dialog without a result.
    if (!first.HasFile() || !second.HasFile()) return 1;
    ComparedPair pair = CompareCurrentFiles(first, second);
    int outcome = 0;
    if (report_.CheckContinue(false) != kProgressStop) {
        // Offered for every result, equal files too, since this mode has only the one pair to
        // show.
        report_.OfferViewers(pair.paths[0], pair.paths[1], ViewerOffset(pair.result));
        report_.ShowResult(pair.paths[0], pair.paths[1], pair.entries[0], pair.entries[1], pair.result,
                           CompareReport::Stop::kStopsToClose);
        // The user closes the result with the continue button, or cancels.
        outcome = report_.CheckContinue(true) == kProgressGo ? 1 : 0;
    }
    // Taken only now, because ShowResult above still used both entries.
    first.TakeFile();
    second.TakeFile();
    pair.paths[0].Release();
    pair.paths[1].Release();
    return outcome;
}

// Every file of the tree against the one file; the one file stays current
// on its side throughout.
int CompareWalk::FileWithTree() {
    // entriesTotal_ still holds the files of both sets here, as CopySearchTotals expects, so this
    // must run once and before the first pair.
    const CompareTotals totals = CopySearchTotals(entriesTotal_, static_cast<uint64_t>(second_->totalSize));
    entriesTotal_ = totals.entries;
    bytesTotal_ = totals.bytes;
    FileSetSide first(first_);
    FileSetSide second(second_);
    if (!first.HasFile()) return 1;
    bool goOn = true;
    // goOn is tested before the group, so a stop in the inner loop ends the outer one too.
    for (; goOn && second.HasGroup(); second.NextGroup()) {
        while (goOn && second.HasFile()) {
            ComparedPair pair = CompareCurrentFiles(first, second);
            // A copy found stops for the user to look; a cancelled read
            // asks whether to stop.
            goOn = ShowTreeResult(pair, pair.result.kind == CompareKind::kNoDifference, kNoMarkedOffset);
            // Only the tree's side moves on. It comes after ShowTreeResult, which still needs the
            // entry.
            second.TakeFile();
        }
    }
    // A search that was stopped has no closing message, as it cannot say that no copy exists.
    if (!goOn) return 0;
    RcString filePath = first.CurrentFile()->GetFullPath(first.GetFileSystem());
    report_.ShowEnd(found_ ? kCopiesFoundText : kNoCopyFoundText, &filePath, kCopySearchTrailingText);
    filePath.Release();
    return 1;
}

int CompareWalk::TreeWithTree() {
    FileSetSide first(first_);
    FileSetSide second(second_);
    // False means the user stopped: no closing text, and 0 brings the dialog back.
    if (!WalkTreePairs(first, second, *this)) return 0;
    report_.ShowEnd(found_ ? kDifferencesShownText : kNoDifferenceText, nullptr, 0);
    return 1;
}

bool CompareWalk::OnPair(FileSetSide& first, FileSetSide& second) {
    // The pairing walk takes both files only after this returns, so the entries stay valid while
    // their result is shown.
    ComparedPair pair = CompareCurrentFiles(first, second);
    // Between two trees a file that could not be read counts as a difference.
    if (pair.result.kind == CompareKind::kReadCancelled) found_ = true;
    // The opposite of the copy search: here a difference stops for the user, and equal files go
    // by.
    return ShowTreeResult(pair, pair.result.IsDifference(), ViewerOffset(pair.result));
}

bool CompareWalk::ReportAlone(const RcString& path, const DirEntry* entry, int side, CompareKind kind) {
    found_ = true;
    // The caller has already added the entry to the counters, so the share shown includes it.
    ShowPercent();
    // An empty path and a null entry stand for the side that has no partner.
    RcString none;
    none.InitCStr("");
    const CompareResult result = CompareResult::Of(kind);
    if (side == kFirstSide) {
        report_.ShowResult(path, none, entry, nullptr, result, CompareReport::Stop::kStops);
    } else {
        report_.ShowResult(none, path, nullptr, entry, result, CompareReport::Stop::kStops);
    }
    none.Release();
    // Waits in the automatic mode too, as an entry without a partner is a difference.
    return report_.CheckContinue(true) != kProgressStop;
}

bool CompareWalk::OnUnpairedFile(int side, FileSetSide& s) {
    DirEntry* entry = s.CurrentFile();
    // One for a file alone against two for a pair: 3 files against 2 with two pairs make 2 + 2 + 1
    // = 5, the total of both sets.
    entryCounter_ += 1;
    byteCounter_ += SizeOf(entry);
    RcString path = entry->GetFullPath(s.GetFileSystem());
    const bool goOn =
        ReportAlone(path, entry, side, side == kFirstSide ? CompareKind::kOnlyInFirst : CompareKind::kOnlyInSecond);
    path.Release();
    return goOn;
}

bool CompareWalk::OnUnpairedDirectory(int side, FileSetSide& s) {
    FileSystem* fileSystem = s.GetFileSystem();
    // The group is still current here, as WalkTreePairs drops it only after the sink returns. A
    // listing has no entry of its own to show, so its path is joined from the root and the listing
    // path.
    FileNameString listingPath = s.GetSet()->CurrentListing()->GetPathFor(fileSystem);
    RcString root = fileSystem->GetRootPath();
    RcString path = ConcatStr(root, listingPath);
    const bool goOn = ReportAlone(path, nullptr, side,
                                  side == kFirstSide ? CompareKind::kDirectoryOnlyInFirst
                                                     : CompareKind::kDirectoryOnlyInSecond);
    path.Release();
    root.Release();
    listingPath.Release();
    return goOn;
}

}  // namespace

// The sets remain the caller's to delete, but the walk takes compared files off them, so a second
// compare needs new sets. The buffers go with the walk object on return.
int RunCompareWalk(int32_t flags, FileSet* first, FileSet* second, CompareReport& report) {
    CompareWalk walk(flags, first, second, report);
    return walk.Run();
}
