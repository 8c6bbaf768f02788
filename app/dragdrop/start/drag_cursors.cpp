#include "app/dragdrop/start/drag_cursors.h"

#include "ui/controls/drop_areas.h"
#include "ui/input/drop_rules.h"
#include "ui/resources/ui_resource_ids.h"
#include "ui/startup/program_resources.h"
#include "ui/window/window_at_point.h"

namespace {

HCURSOR g_DragCursors[kDragCursorCount];
int32_t g_TrackedCursor = kDragCursorArrow;

// Resource of each entry; the arrow is the system's, and the one-command
// cursor shows the same image as the commands cursor.
constexpr WORD kDragCursorResources[kDragCursorCount] = {
    0,
    VEL_FIRST_CURSOR,
    VEL_FIRST_CURSOR + 1,
    VEL_FIRST_CURSOR + 2,
    VEL_FIRST_CURSOR + 3,
    VEL_FIRST_CURSOR + 4,
    VEL_FIRST_CURSOR + 3,
    VEL_FIRST_CURSOR + 5,
    VEL_FIRST_CURSOR + 6,
    VEL_FIRST_CURSOR + 7,
    VEL_FIRST_CURSOR + 8,
    VEL_LAST_CURSOR,
};
static_assert(kDragCursorCount == kCursorCount, "the framework's cursor table is the drag cursor table");

// Tracked kinds 1 to 9 and the cursor each starts with.
constexpr int32_t kCursorOfTrackedKind[] = {
    kDragCursorFile,          kDragCursorDirectory,       kDragCursorText,
    kDragCursorCommands,      kDragCursorOneCommand,      kDragCursorWindowDirectory,
    kDragCursorAreaFlagA,     kDragCursorAreaFlagB,       kDragCursorDriveRoot,
};
constexpr int32_t kTrackedKindCount = sizeof(kCursorOfTrackedKind) / sizeof(kCursorOfTrackedKind[0]);

// Area flags that a plain drag (no kind) shows a cursor of its own for.
constexpr uint32_t kAreaFlagA = 0x100;
constexpr uint32_t kAreaFlagB = 0x200;
// What another program's window that takes files accepts.
constexpr uint32_t kForeignAreaKinds = kDropFile | kDropDirectory;

// The kind bit each cursor needs in the area it is over.
bool CursorAcceptedBy(int32_t index, uint32_t kinds) {
    switch (index) {
    case kDragCursorFile: return (kinds & kDropFile) != 0;
    case kDragCursorDirectory:
    case kDragCursorWindowDirectory:
    case kDragCursorDriveRoot: return (kinds & kDropDirectory) != 0;
    case kDragCursorText: return (kinds & kDropTextLines) != 0;
    case kDragCursorCommands: return (kinds & kDropCommands) != 0;
    case kDragCursorOneCommand: return (kinds & (kDropCommands | kDropBareCommand)) != 0;
    default: return false;
    }
}

}  // namespace

void LoadDragCursors() {
    // The framework loads the same table at every start; its handles serve
    // both (and are the current ones after a restart of the windowing).
    if (g_Cursors[kCursorArrow]) {
        for (int32_t i = 0; i < kDragCursorCount; ++i) g_DragCursors[i] = g_Cursors[i];
        return;
    }
    if (g_DragCursors[kDragCursorArrow]) return;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    g_DragCursors[kDragCursorArrow] = LoadCursorA(nullptr, IDC_ARROW);
    for (int32_t i = 1; i < kDragCursorCount; ++i)
        g_DragCursors[i] = LoadCursorA(instance, MAKEINTRESOURCEA(kDragCursorResources[i]));
}

const HCURSOR* DragCursorTable() { return g_DragCursors; }

int32_t DragCursorIndexOfKind(int32_t kind) {
    if (kind < 1 || kind > kTrackedKindCount) return kDragCursorArrow;
    return kCursorOfTrackedKind[kind - 1];
}

int32_t DragCursorOverArea(int32_t index, const HitArea* area) {
    if (index == kDragCursorAreaFlagA || index == kDragCursorAreaFlagB) return index;
    if (!area) return index != kDragCursorArrow ? kDragCursorNoDrop : kDragCursorArrow;
    const uint32_t kinds = area == kForeignDropTarget ? kForeignAreaKinds : area->GetDropKinds();
    if (index == kDragCursorArrow) {
        if (kinds & kAreaFlagA) return kDragCursorAreaFlagA;
        if (kinds & kAreaFlagB) return kDragCursorAreaFlagB;
        return kDragCursorArrow;
    }
    return CursorAcceptedBy(index, kinds) ? index : kDragCursorNoDrop;
}

int32_t DragCursorIndexAt(int32_t x, int32_t y) {
    if (g_TrackedCursor == kDragCursorAreaFlagA || g_TrackedCursor == kDragCursorAreaFlagB) return g_TrackedCursor;
    return DragCursorOverArea(g_TrackedCursor, DropAreaAtPoint(x, y));
}

void SetDragCursorKind(int32_t kind) {
    g_TrackedCursor = DragCursorIndexOfKind(kind);
    POINT point;
    if (GetCursorPos(&point)) UpdateDragCursor(point.x, point.y);
}

void UpdateDragCursor(int32_t x, int32_t y) {
    const HCURSOR cursor = g_DragCursors[DragCursorIndexAt(x, y)];
    if (cursor) SetCursor(cursor);
}
