#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The text of a file window's information box, put together from the
// window's kind, its path and the totals of its entries; the space figures
// of its drive are appended later, once they have been asked for. Free of
// windows: the caller shortens the path and shows the text.

struct DirEntry;
struct SortedVector;

// What the information counts of a window's entries. Sizes are summed as
// 64-bit values, so many large files give their true total.
struct WindowInfoTotals {
    int32_t files;
    uint64_t fileSize;
    int32_t markedFiles;
    uint64_t markedSize;
    int32_t heldFiles;  // held exclusively by a running operation
    uint64_t heldSize;
    int32_t directories;
    int32_t markedDirectories;
    int32_t heldDirectories;
};

// One entry into the totals: a directory counts in the directory counts, a
// file in the file counts and sizes.
void AddInfoEntry(WindowInfoTotals* totals, bool isDirectory, bool marked, bool held, uint64_t size);
// The totals of a vector of DirEntry elements.
[[nodiscard]] WindowInfoTotals SumInfoEntries(const SortedVector& entries);

// The description up to the space figures: the kind, whether it shows
// everything, the path as given (already shortened), then for windows with
// a directory list the file lines and, except for multi-directory and
// search-result windows, the directory lines. totals may be null (tree
// windows pass none and get no counts anyway). New string.
[[nodiscard]] RcString BuildWindowInfoText(int32_t windowType, bool incomplete, const RcString& shownPath,
                                           const WindowInfoTotals* totals);

// The space of the window's file system as far as it could be learned.
struct DriveSpaceFigures {
    bool freeKnown;
    uint64_t freeSpace;
    bool totalKnown;
    uint64_t totalSpace;
};
// Figures of which none is known: a busy drive, an archive.
constexpr DriveSpaceFigures kNoSpaceFigures = {false, 0, false, 0};

// Appends the free and total space, or the texts that stand for an unknown
// one.
void AppendSpaceFigures(RcString& text, const DriveSpaceFigures& figures);

// The texts the information is made of.
constexpr int kTextInfoFileCountEnd = 213;
constexpr int kTextSpaceUnknownFree = 591;
constexpr int kTextSpaceUnknownTotal = 592;
constexpr int kTextSpaceFree = 593;
constexpr int kTextSpaceTotal = 594;
constexpr int kTextInfoStart = 595;
constexpr int kTextInfoDirectoryWindow = 596;
constexpr int kTextInfoMultiDirectoryWindow = 597;
constexpr int kTextInfoTreeWindow = 598;
constexpr int kTextInfoEntryWindow = 599;
constexpr int kTextInfoComplete = 600;
constexpr int kTextInfoTreeIncomplete = 601;
constexpr int kTextInfoFiltered = 602;
constexpr int kTextInfoPath = 603;
constexpr int kTextInfoFiles = 604;
constexpr int kTextInfoListed = 605;
constexpr int kTextInfoSizeCountJoin = 606;
constexpr int kTextInfoMarked = 607;
constexpr int kTextInfoHeld = 608;
constexpr int kTextInfoDirectories = 609;
