#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "ui/window/window_types.h"
#include "windows/columns/column_geometry.h"
#include "windows/columns/column_layout.h"
// What the entry list of a file window needs of its window. The window owns
// the entries, the column geometry and the marks' bookkeeping; the list only
// draws and reports. Every member is called with the window locked.

class FileSystem;
class WindowBase;

// The display switches of the window's display filter the rows follow.
struct EntryListDisplay {
    bool sizesWithRatio;  // compact sizes with the packing ratio
    bool digitGrouping;   // ',' every three digits
    bool namesWhole;      // the extension stays in the name column
    int32_t directoryMode;  // of the display filter; mode 2 lists show the path column
};

// Mark modes the list hands to MarkRange.
constexpr int32_t kMarkRangeClear = 0;
constexpr int32_t kMarkRangeSet = 1;

class EntryListOwner {
public:
    // The window the list and its header band live in.
    virtual WindowBase* ListWindow() = 0;
    // The rows, in order: DirEntry pointers the listing owns (not owning).
    virtual const SortedVector& ListEntries() = 0;
    // Where the columns lie (ComputeColumns) and their layout's positions.
    virtual const ColumnGeometry& ListColumns() = 0;
    virtual const ColumnLayout& ListLayout() = 0;
    virtual EntryListDisplay ListDisplay() = 0;
    // The window type (WindowType): types 2 and 6 may show a path column.
    virtual int32_t ListWindowType() = 0;
    // The list is the directory pane inside another window (Tab stays there).
    virtual bool IsEmbeddedPane() = 0;
    // The widest row, the path column included, as the window measured it.
    virtual int32_t WidestRowWidth() = 0;
    // The pixel width of the widest listing path the path column shows.
    virtual int32_t PathPixelWidth() = 0;
    // The length of the window's root path: the path column shows what
    // follows it (and the '\' after it).
    virtual int32_t RootPathLength() = 0;
    // The file system the entries come from; null for none. Drives and
    // SUBST drives ask the shell for icons, containers take quick icons.
    virtual FileSystem* ListFileSystem() = 0;
    // Drives present (bit 0 = A): Alt+letter of those reach the window.
    virtual uint32_t PresentDriveMask() = 0;
    // Shows rows first..last with a pending mark (kMarkRange...); called
    // again with the same mode on a row, the row looks as before.
    virtual void MarkRange(int32_t first, int32_t last, int32_t mode) = 0;
    // The list set the mark bytes of rows first..last: the window counts
    // them again and redraws its status lines.
    virtual void NoteMarksSet(int32_t first, int32_t last) = 0;
    // Tab: activates the next (backward: previous) of the file and tree
    // windows (CollectFileWindowIds and the tree windows' ids).
    virtual void CycleFileWindows(bool backward) = 0;
    // A width grip gave the name or extension column (kColumnName,
    // kColumnExtension) a new text width: the window stores it in its
    // description, lays the columns out again, sets the list's item count
    // again and detaches its settings set.
    virtual void StoreColumnWidth(int32_t code, int32_t width) = 0;

protected:
    ~EntryListOwner() = default;
};
