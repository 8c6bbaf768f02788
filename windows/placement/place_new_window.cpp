/*
 * Chooses the position, and in some modes the size, of a window description before its window
 * opens. PlaceNewWindow holds the placement lock throughout and goes by the mode: edges in turn,
 * remembered positions, halves, or free space, which is also where the remembered and half modes
 * end when they find no place. Those two modes share PlaceAtCandidate, which weighs candidates
 * against the open windows. Descriptions carry client sizes, so the frame measures are added where
 * a search needs the outer size.
 */
#include <windows.h>

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_arrangement.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/description/description_sizes.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/placement/placement_records.h"
#include "windows/placement/placement_search.h"
#include "windows/placement/placement_state.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

// Where a window that opens without a position goes, by the placement mode.

namespace {

// Settings word 9: the space the halves keep from the screen and each other.
constexpr int kWindowSpacingWord = 9;

// The frame measures that turn a client size into an outer size.
struct FrameMeasures {
    // One side only, so widths add it twice; captionAndFrames is already the whole vertical extra.
    int32_t sideFrame;
    int32_t captionAndFrames;
};

FrameMeasures SystemFrames() {
    FrameMeasures frames;
    FileWindowFrame(&frames.sideFrame, &frames.captionAndFrames);
    return frames;
}

PlacementArea WorkArea() { return {g_WorkArea.left, g_WorkArea.top, g_WorkArea.width, g_WorkArea.height}; }

bool MainMenuFrame(RECT* frame) {
    WindowBase* menu = g_UiUpcalls.mainMenuWindow();
    // A main menu window that is not shown counts as absent, and frame is then left untouched.
    if (!menu || !g_UiUpcalls.mainMenuWindowShown()) return false;
    menu->GetFrameRect(frame);
    return true;
}

int32_t DesktopOf(const WindowDescription& description) {
    const int32_t desktop = description.desktop >= 0 ? description.desktop : g_CurrentDesktop;
    // The result indexes edgeCounters, so a number outside the array falls back to desktop 0.
    return desktop >= 0 && desktop < kPlacementDesktops ? desktop : 0;
}

void PlaceAtNextEdge(WindowDescription& description, const FrameMeasures& frames) {
    const PlacementArea area = WorkArea();
    const int32_t width = description.width + 2 * frames.sideFrame;
    const int32_t height = description.height + frames.captionAndFrames;
    // Advancing changes the shared counter of this desktop, which is why PlaceNewWindow must hold
    // the lock here.
    const int32_t edge = AdvanceEdge(&g_PlacementState.edgeCounters[DesktopOf(description)]);
    const int32_t offset = RandomUpTo(EdgeOffsetLimit(edge, area, width, height));
    const PlacementPoint point = PlaceAtEdge(edge, area, width, height, offset);
    RECT target = {point.x, point.y, point.x + width, point.y + height};
    RECT menu;
    if (MainMenuFrame(&menu)) MoveRectOutOf(&target, menu);
    description.x = target.left;
    description.y = target.top;
}

bool NoTaskbarButtons() {
    return !TaskbarButtonsForMinimized && !TaskbarButtonsForAll && !TaskbarButtonsWithMinimizeBox;
}

// The work area less the row of minimised windows (when they lie on the
// desktop) and less a main menu window docked at the top or the bottom.
PlacementArea FreeWorkArea() {
    PlacementArea area = WorkArea();
    MINIMIZEDMETRICS metrics = {};
    // Any kind of taskbar button means there is no row of minimised windows to make room for, and
    // a failed query leaves the area as it is.
    if (NoTaskbarButtons() && g_PlacementSeams.minimisedMetrics(&metrics)) {
        const MinimisedLayout layout = {metrics.iArrange,
                                        metrics.iWidth,
                                        metrics.iHorzGap,
                                        metrics.iVertGap,
                                        GetSystemMetrics(SM_CXBORDER),
                                        GetSystemMetrics(SM_CYCAPTION)};
        area = LeaveRoomForMinimised(area, layout);
    }
    RECT menu;
    if (g_UiUpcalls.mainMenuIsDocked() && MainMenuFrame(&menu)) {
        // The old bottom is saved because moving the top must also shrink the height. From top 0
        // and height 1000, a menu window reaching down to 40 leaves top 40 and height 960.
        const int32_t bottom = area.top + area.height;
        if (g_UiUpcalls.mainMenuEdgeBottom()) {
            if (menu.top < bottom) area.height = menu.top - area.top;
        } else if (menu.bottom > area.top) {
            area.top = menu.bottom;
            area.height = bottom - area.top;
        }
    }
    return area;
}

bool InGroupOf(int32_t type, int32_t otherType) {
    // Types belong together when they share one list of remembered positions; the pointers are
    // compared, not the contents.
    return RememberedPositionsOf(type) == RememberedPositionsOf(otherType);
}

// The records of the open file windows (of the type's group, or all), the
// bottom-most first.
void CollectOccupied(SortedVector* occupied, const int32_t* groupType) {
    InitPlacementList(occupied, kCompareByScreenOrder);
    // The window counts and pointers are used only up to LeaveNoSwitch; the records made here are
    // all that is needed later.
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        FileWindow* window = FileWindowAt(i);
        if (groupType && !InGroupOf(*groupType, window->GetType())) continue;
        occupied->Insert(MakeClientPlacementRecord(window->GetDescription(), *window));
    }
    for (int32_t i = 0; i < TreeWindowCount(); ++i) {
        TreeWindow* window = TreeWindowAt(i);
        // Tree objects hosted by another type of window are passed over here.
        if (window->HostWindowType() != kTreeWindow) continue;
        if (groupType && !InGroupOf(*groupType, kTreeWindow)) continue;
        occupied->Insert(MakeClientPlacementRecord(window->Tree().description, *window));
    }
    LeaveNoSwitch();
}

// Plain arrays of a list's records for the search.
struct RecordArray {
    // Copies the records by value, so the list they came from can be cleared at once.
    explicit RecordArray(const SortedVector& list)
        : count(list.Count()), items(new PlacementRecord[count > 0 ? count : 1]) {
        for (int32_t i = 0; i < count; ++i) items[i] = *static_cast<const PlacementRecord*>(list.GetAt(i));
    }
    ~RecordArray() { delete[] items; }
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    int32_t count;
    PlacementRecord* items;
};

// Takes a candidate place among the open windows (of the type's group, or
// all); the windows on it are asked to close when every candidate was taken.
bool PlaceAtCandidate(WindowDescription& description, const PlacementRecord* candidates, int32_t count,
                      const int32_t* groupType) {
    SortedVector occupied;
    CollectOccupied(&occupied, groupType);
    const RecordArray open(occupied);
    ClearPlacementList(&occupied);
    const CandidateChoice choice = ChooseCandidate(candidates, count, open.items, open.count);
    // A negative index means nothing could be chosen; the description is still unchanged, so
    // PlaceNewWindow can fall back to free space.
    if (choice.index < 0) return false;
    const PlacementRecord& place = candidates[choice.index];
    description.x = place.x;
    description.y = place.y;
    description.width = place.width;
    description.height = place.height;
    if (description.type == kTreeDirectoryWindow) {
        // A record without a tree width leaves the split to be worked out from the new total
        // width.
        if (place.treeWidth > 0) {
            description.treeWidth = place.treeWidth;
        } else {
            description.SplitWidth(CurrentDescriptionMetrics(), place.width);
        }
    }
    if (!choice.taken) return true;
    // Several windows can lie on the same place, so the loop does not stop at the first match.
    for (int32_t i = 0; i < open.count; ++i)
        if (SamePlace(open.items[i], place)) g_PlacementSeams.askToClose(open.items[i].serial);
    return true;
}

bool PlaceAtRememberedPosition(WindowDescription& description) {
    const RecordArray candidates(*RememberedPositionsOf(description.type));
    return candidates.count > 0 &&
           PlaceAtCandidate(description, candidates.items, candidates.count, &description.type);
}

bool PlaceInHalf(WindowDescription& description, const PlacementArea& area, const FrameMeasures& frames) {
    PlacementRecord halves[2];
    MakeHalfCandidates(area, HalfMeasures{g_NumericSettings[kWindowSpacingWord], frames.sideFrame,
                                          frames.captionAndFrames},
                       halves);
    // The null group type makes file and tree windows of every group count as occupants.
    return PlaceAtCandidate(description, halves, 2, nullptr);
}

void PlaceInFreeArea(WindowDescription& description, const PlacementArea& area, const FrameMeasures& frames) {
    SortedVector windows;
    InitPlacementList(&windows, kCompareByPlace);
    CollectPlacedWindowRects(&windows, NewPlacementRecordOf);
    const RecordArray occupied(windows);
    ClearPlacementList(&windows);
    POINT cursor;
    g_PlacementSeams.cursorPosition(&cursor);
    // The search works with outer sizes: a client width of 400 with a side frame of 4 asks for
    // 408. Only the place is written back, and the description keeps its client size.
    const PlacementPoint point =
        FindFreePlace(area, occupied.items, occupied.count, description.width + 2 * frames.sideFrame,
                      description.height + frames.captionAndFrames, PlacementPoint{cursor.x, cursor.y});
    description.x = point.x;
    description.y = point.y;
}

}  // namespace

void PlaceNewWindow(WindowDescription& description) {
    // No path returns between Lock and Unlock; keep it so, as nothing else here releases the lock.
    g_PlacementState.lock.Lock();
    const FrameMeasures frames = SystemFrames();
    const int32_t mode = g_PlacementState.mode;
    if (mode == kPlaceAtEdges) {
        PlaceAtNextEdge(description, frames);
    } else {
        const PlacementArea area = FreeWorkArea();
        // Each placing call runs only in its own mode, and a false result from either falls
        // through to the free area.
        if (!(mode == kPlaceAtRememberedPositions && PlaceAtRememberedPosition(description)) &&
            !(mode == kPlaceInHalves && PlaceInHalf(description, area, frames)))
            PlaceInFreeArea(description, area, frames);
    }
    g_PlacementState.lock.Unlock();
}
