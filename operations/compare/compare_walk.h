#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/compare/compare_result.h"

struct FileSet;
struct DirEntry;

// What the compare walk tells and asks the window that shows it. The
// compare window implements it; tests answer from a script.
class CompareReport {
public:
    // The progress state: 0 stop, 2 go on. wait first pauses (state 1) and
    // waits for the user's continue.
    virtual int CheckContinue(bool wait) = 0;
    // On while the user lets the walk run without stopping at each pair.
    virtual bool IsAutomatic() = 0;
    virtual void ShowPair(const RcString& firstPath, const RcString& secondPath) = 0;
    virtual void ShowPercent(int32_t percent) = 0;
    // One result; an unpaired entry has a null entry and an empty path on
    // the other side. A result the walk stops at (a difference or a find)
    // brings a minimised window back and labels the continue button; the
    // one result of two files labels it to close.
    enum class Stop { kGoesOn, kStops, kStopsToClose };
    virtual void ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry* first,
                            const DirEntry* second, CompareResult result, Stop stop) = 0;
    // The show button: the two files and the offset to mark (-1 none), or
    // nothing to show.
    virtual void OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset) = 0;
    virtual void WithdrawViewers() = 0;
    // A read or open error: true for Retry.
    virtual bool AskRetryAfterReadError(const RcString& firstPath, const RcString& secondPath) = 0;
    // After a cancelled read in a tree: true (Yes) stops the walk.
    virtual bool AskStopAfterReadError(const RcString& firstPath, const RcString& secondPath) = 0;
    // The closing message: text id, and the path with its trailing text for
    // the copy search (null otherwise).
    virtual void ShowEnd(int textId, const RcString* path, int trailingTextId) = 0;
    // The two read buffers could not be had.
    virtual void ShowOutOfMemory() = 0;

protected:
    ~CompareReport() = default;
};

// The walk over the two sets in the mode the flags give (file with file,
// file with the files of a tree, tree with tree). 1 when it ran to its end
// (the dialog closes), 0 when it was cancelled, stopped after a read error
// or could not start for want of memory (the dialog comes back).
int RunCompareWalk(int32_t flags, FileSet* first, FileSet* second, CompareReport& report);
