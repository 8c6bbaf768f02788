#pragma once
#include <cstdint>
// The place of a window as placement compares it: outer left and top, a
// size, the tree width of a tree-with-directory window and the serial id of
// the window it was taken from.

struct SortedVector;
class WindowBase;
struct WindowDescription;

struct PlacementRecord {
    int32_t x, y, width, height;
    int32_t treeWidth;
    int32_t serial;
};

// The window's position and outer size. New record.
[[nodiscard]] PlacementRecord* MakePlacementRecord(WindowBase& window);
// The window's position with the description's client size (and tree
// width). New record.
[[nodiscard]] PlacementRecord* MakePlacementRecord(const WindowDescription& description, WindowBase& window);

// The window's position with the client size its frame holds, as a window
// of the description opened at a place gets it (so that a place taken is
// met again whether or not the window has its menu bar yet). New record.
[[nodiscard]] PlacementRecord* MakeClientPlacementRecord(const WindowDescription& description, WindowBase& window);
// The frame a file window's client size is enlarged by: one side frame and
// the caption, menu bar and top and bottom frames.
void FileWindowFrame(int32_t* sideFrame, int32_t* captionAndFrames);

// ComparePlacementRects modes.
constexpr int32_t kCompareByPlace = 0;         // x + y, then x, width, height
constexpr int32_t kCompareByScreenOrder = 4;   // z-order, the bottom-most first
int ComparePlacementRects(const PlacementRecord* a, const PlacementRecord* b, int32_t mode);

// Adds records (MakePlacementRecord with the description) of the visible
// file windows of the current desktop, embedded panes included, to list.
void CollectFileWindowPlacements(SortedVector* list);

// Sorted lists of records owned by the list.
int ComparePlacementElements(const void* a, const void* b, uint32_t mode);
void InitPlacementList(SortedVector* list, int32_t mode);
// Frees the records and the array; the list is empty and usable again.
void ClearPlacementList(SortedVector* list);

// The record maker CollectPlacedWindowRects takes: the window's position and
// outer size.
void* NewPlacementRecordOf(WindowBase* window);
