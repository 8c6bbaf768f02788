/*
 * Counts a window's entries and composes the text that describes them. SumInfoEntries reduces the
 * entry vector to plain totals by passing each element through AddInfoEntry, and
 * BuildWindowInfoText joins those totals with pieces from the text table. AppendSpaceFigures works
 * on the finished text and needs neither the entries nor the totals, so it can run later and on
 * another task.
 */
#include "windows/info/window_info_text.h"

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/size_text.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "windows/description/description_sizes.h"
#include "windows/status/entry_counters.h"

namespace {

// The width the sizes of the file lines are right-aligned to.
constexpr int32_t kInfoSizeWidth = 6;
// An in-use count of -1: a running operation holds the entry alone.
constexpr int32_t kHeldExclusively = -1;

bool IsTreeType(int32_t type) { return type == kTreeWindow || type == kFolderTreeWindow; }

// Windows that list several directories count no directory lines.
bool ListsSeveral(int32_t type) { return type == kMultiDirectoryWindow || type == kSearchResultWindow; }

int KindText(int32_t type) {
    switch (type) {
    case kDirectoryWindow:
        return kTextInfoDirectoryWindow;
    case kMultiDirectoryWindow:
        return kTextInfoMultiDirectoryWindow;
    case kTreeWindow:
    case kFolderTreeWindow:
        return kTextInfoTreeWindow;
    // Search results have no case of their own and get this text, as does the directory pane of a
    // tree window, for which ShowWindowInformation passes kTreeDirectoryWindow.
    default:
        return kTextInfoEntryWindow;
    }
}

int CompletenessText(int32_t type, bool incomplete) {
    if (!incomplete) return kTextInfoComplete;
    // The flag is the same for all windows; only the wording differs between a tree and a filtered
    // list.
    return IsTreeType(type) ? kTextInfoTreeIncomplete : kTextInfoFiltered;
}

// label, size, " in ", count, " files".
void AppendFileLine(RcString& text, int label, uint64_t size, int32_t count) {
    AppendStr(text, GetText(label));
    AppendOwned(text, FormatSizeText(kInfoSizeWidth, size));
    AppendStr(text, GetText(kTextInfoSizeCountJoin));
    AppendDecimal(text, count);
    AppendStr(text, GetText(kTextInfoFileCountEnd));
}

void AppendCountLine(RcString& text, int label, int32_t count) {
    AppendStr(text, GetText(label));
    AppendDecimal(text, count);
}

}  // namespace

// Marked and held are independent, so the groups overlap and must not be added up: a file of 100
// bytes that is both raises fileSize, markedSize and heldSize by 100 each. The size of a directory
// is ignored.
void AddInfoEntry(WindowInfoTotals* totals, bool isDirectory, bool marked, bool held, uint64_t size) {
    if (isDirectory) {
        ++totals->directories;
        if (marked) ++totals->markedDirectories;
        if (held) ++totals->heldDirectories;
        return;
    }
    ++totals->files;
    totals->fileSize += size;
    if (marked) {
        ++totals->markedFiles;
        totals->markedSize += size;
    }
    if (held) {
        ++totals->heldFiles;
        totals->heldSize += size;
    }
}

WindowInfoTotals SumInfoEntries(const SortedVector& entries) {
    WindowInfoTotals totals = {};
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const DirEntry* entry = static_cast<const DirEntry*>(entries.GetAt(i));
        // A placeholder an operation is still creating has no size yet.
        const uint64_t size = entry->size > 0 ? uint64_t(entry->size) : 0;
        // Only a count of exactly -1 is held; an entry with a positive in-use count is merely
        // listed.
        AddInfoEntry(&totals, entry->IsDirectory(), IsMarkedState(entry->stateFlags),
                     entry->inUseCount == kHeldExclusively, size);
    }
    return totals;
}

RcString BuildWindowInfoText(int32_t windowType, bool incomplete, const RcString& shownPath,
                             const WindowInfoTotals* totals) {
    RcString text;
    text.InitCopy(GetText(kTextInfoStart));
    AppendStr(text, GetText(KindText(windowType)));
    AppendStr(text, GetText(CompletenessText(windowType, incomplete)));
    AppendStr(text, GetText(kTextInfoPath));
    AppendStr(text, shownPath);
    if (IsTreeType(windowType)) return text;
    const WindowInfoTotals none = {};
    // Null totals read as zeros, so a list window without entries still gets all its lines.
    const WindowInfoTotals& sums = totals ? *totals : none;
    AppendStr(text, GetText(kTextInfoFiles));
    AppendFileLine(text, kTextInfoListed, sums.fileSize, sums.files);
    AppendFileLine(text, kTextInfoMarked, sums.markedSize, sums.markedFiles);
    AppendFileLine(text, kTextInfoHeld, sums.heldSize, sums.heldFiles);
    if (ListsSeveral(windowType)) return text;
    AppendStr(text, GetText(kTextInfoDirectories));
    // These are the same labels the file lines use; the heading just added tells the two groups
    // apart.
    AppendCountLine(text, kTextInfoListed, sums.directories);
    AppendCountLine(text, kTextInfoMarked, sums.markedDirectories);
    AppendCountLine(text, kTextInfoHeld, sums.heldDirectories);
    return text;
}

void AppendSpaceFigures(RcString& text, const DriveSpaceFigures& figures) {
    // The flags decide, not the values: a full drive with zero bytes free prints a size, and one
    // figure may be known while the other is not. The width of 1 is used because these sizes are
    // not aligned in a column like those of the file lines.
    if (figures.freeKnown) {
        AppendStr(text, GetText(kTextSpaceFree));
        AppendOwned(text, FormatSizeText(1, figures.freeSpace));
    } else {
        AppendStr(text, GetText(kTextSpaceUnknownFree));
    }
    if (figures.totalKnown) {
        AppendStr(text, GetText(kTextSpaceTotal));
        AppendOwned(text, FormatSizeText(1, figures.totalSpace));
    } else {
        AppendStr(text, GetText(kTextSpaceUnknownTotal));
    }
}
