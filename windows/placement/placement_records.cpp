/*
 * Turns live windows into heap-allocated placement records and keeps those records in sorted
 * lists. A record takes its corner from the window's frame, while its size is either the outer one
 * or a client size, so sizes are comparable only between records made the same way. A list owns
 * what is inserted and carries the compare mode it was set up with. Lists are set up first, then
 * filled, then cleared to free the records.
 */
#include "windows/placement/placement_records.h"

#include <windows.h>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/placement/placement_search.h"

namespace {

// A file window's frame: caption, menu bar and sizing borders.
constexpr DWORD kFileWindowFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

bool OnShownDesktop(const WindowBase& window) {
    return window.GetDesktop() == g_CurrentDesktop || (window.GetStyle() & kStyleAllDesktops);
}

}  // namespace

PlacementRecord* MakePlacementRecord(WindowBase& window) {
    RECT frame;
    window.GetFrameRect(&frame);
    return new PlacementRecord{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 0,
                               window.GetId()};
}

PlacementRecord* MakePlacementRecord(const WindowDescription& description, WindowBase& window) {
    RECT frame;
    window.GetFrameRect(&frame);
    const int32_t treeWidth = description.type == kTreeDirectoryWindow ? description.treeWidth : 0;
    return new PlacementRecord{frame.left, frame.top, description.width, description.height, treeWidth,
                               window.GetId()};
}

PlacementRecord* MakeClientPlacementRecord(const WindowDescription& description, WindowBase& window) {
    PlacementRecord* record = MakePlacementRecord(description, window);
    RECT frame;
    window.GetFrameRect(&frame);
    RECT border = {0, 0, 0, 0};
    // Applied to an empty rectangle, the call yields the frame alone: left and top negative, right
    // and bottom positive. With sides of 4 the width taken off is 8, so a 408 wide frame gives
    // 400.
    AdjustWindowRectEx(&border, kFileWindowFrameStyle, TRUE, 0);
    record->width = frame.right - frame.left - (border.right - border.left);
    record->height = frame.bottom - frame.top - (border.bottom - border.top);
    return record;
}

void FileWindowFrame(int32_t* sideFrame, int32_t* captionAndFrames) {
    RECT border = {0, 0, 0, 0};
    AdjustWindowRectEx(&border, kFileWindowFrameStyle, TRUE, 0);
    *sideFrame = -border.left;
    *captionAndFrames = border.bottom - border.top;
}

// Tree widths play no part in either mode.
int ComparePlacementRects(const PlacementRecord* a, const PlacementRecord* b, int32_t mode) {
    if (mode != kCompareByScreenOrder) return CompareByPlace(*a, *b);
    if (a->serial == b->serial) return 0;
    WindowBase* first = FindWindowBySerial(a->serial);
    WindowBase* second = FindWindowBySerial(b->serial);
    // Once a window has closed it has no z-order, so the serial ids give a fixed order and sorting
    // still works.
    if (!first || !second) return a->serial < b->serial ? -1 : 1;
    // The lower window comes first.
    return SelectByZOrder(first, second) == first ? 1 : -1;
}

int ComparePlacementElements(const void* a, const void* b, uint32_t mode) {
    return ComparePlacementRects(static_cast<const PlacementRecord*>(a), static_cast<const PlacementRecord*>(b),
                                 static_cast<int32_t>(mode));
}

void InitPlacementList(SortedVector* list, int32_t mode) {
    list->Init(0, ComparePlacementElements, static_cast<uint32_t>(mode));
}

void ClearPlacementList(SortedVector* list) {
    // The array holds bare pointers, so the records go first; freeing it earlier would leak them.
    for (int32_t i = 0; i < list->Count(); ++i) delete static_cast<PlacementRecord*>(list->GetAt(i));
    list->FreeArray();
}

void CollectFileWindowPlacements(SortedVector* list) {
    // Switching stays off so that the window list cannot change under the index.
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        FileWindow* window = FileWindowAt(i);
        if (window->GetShowState() != kShowNormal || !OnShownDesktop(*window)) continue;
        list->Insert(MakePlacementRecord(window->GetDescription(), *window));
    }
    LeaveNoSwitch();
}

void* NewPlacementRecordOf(WindowBase* window) { return MakePlacementRecord(*window); }
