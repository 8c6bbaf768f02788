#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// Where new file windows go and what is remembered for it: the placement
// mode of the settings, the edge each desktop used last in the edge mode and
// the remembered positions of the three groups of windows, kept in the
// configuration between runs.

struct WindowDescription;

// The placement modes (settings word 0, bits 22-23).
enum PlacementMode : int32_t {
    kPlaceInFreeArea = 0,
    kPlaceAtEdges = 1,
    kPlaceInHalves = 2,
    kPlaceAtRememberedPositions = 3,
};
constexpr int kPlacementModeShift = 22;
constexpr uint32_t kPlacementModeMask = 3;

constexpr int32_t kPlacementDesktops = 4;

struct PlacementState {
    SortedVector directoryPositions;      // directory, multi-directory and search-result windows
    SortedVector treePositions;           // tree windows
    SortedVector treeDirectoryPositions;  // tree-with-directory windows
    int32_t edgeCounters[kPlacementDesktops];
    int32_t mode;
    TaskLock lock;
};
extern PlacementState g_PlacementState;

// The list of remembered positions for a window type.
SortedVector* RememberedPositionsOf(int32_t windowType);

// Start: the mode from the settings, every edge counter before the top,
// and the remembered positions from the configuration. A damaged record is
// dropped (the others stay) and reported once with text 465.
void LoadPlacementState();
// Exit: the remembered positions written back when the configuration is
// saved, then freed.
void SavePlacementState();
// Mode 1 begins again at the top edge of every desktop.
void SetPlacementMode(int32_t mode);
// The open windows' places replace the remembered ones.
void RememberCurrentPositions();
// Chooses x and y (in the halves and remembered modes also the size) of a
// window that opens without a position.
void PlaceNewWindow(WindowDescription& description);

// What placement asks of the system; tests replace the entries.
struct PlacementSeams {
    // SPI_GETMINIMIZEDMETRICS. Default: SystemParametersInfoA.
    BOOL (*minimisedMetrics)(MINIMIZEDMETRICS* metrics);
    // The cursor in screen coordinates. Default: GetCursorPos.
    void (*cursorPosition)(POINT* point);
    // Asks the window to close, in a task of its own. Default: the close
    // request when the window is not busy.
    void (*askToClose)(WindowSerialId window);
    // Damaged remembered positions. Default: the error box of text 465.
    void (*reportDamagedRecords)();
};
extern PlacementSeams g_PlacementSeams;
void ResetPlacementSeams();
