/*
 * Turns mouse actions on a grid of cells into events that carry column and row. HitTest packs the
 * cell into the hit's part and TrackMouse unpacks it; a drag then goes through TrackHold, which
 * pumps input until the release, while other actions go straight to DeliverAction.
 */
#include "ui/controls/cell_area.h"

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kPartRowShift = 8;
constexpr int32_t kPartColumnMask = 0xFF;
constexpr uint32_t kRightDrag = kActionDrag << kRightActionShift;

// One coordinate's cell: -1 before the area, at most count (past it); a
// single cell is always 0.
int32_t CellIndex(int32_t offset, int32_t size, int32_t count) {
    if (count == 1) return 0;
    // Division truncates towards zero, so without this test an offset of -5 with size 20 would
    // count as cell 0.
    if (offset < 0) return -1;
    const int32_t index = offset / size;
    return index < count ? index : count;
}

}  // namespace

// The counts round up, so a partly covered cell still counts: width 100 with cells of 30 gives 129
// / 30 = 4 columns.
CellArea::CellArea(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
                   int32_t cellWidth, int32_t cellHeight, uint32_t flags, int32_t helpContext)
    : Control(x, y, x + width - 1, y + height - 1, id, owner, false, false, helpContext),
      cellHeight_(cellHeight),
      cellWidth_(cellWidth),
      columns_((width + cellWidth - 1) / cellWidth),
      rows_((height + cellHeight - 1) / cellHeight),
      flags_(WithRightClickHelp(flags)) {}

void CellArea::CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    *column = CellIndex(x, cellWidth_, columns_);
    *row = CellIndex(y, cellHeight_, rows_);
}

void CellArea::HitTest(ControlHit* hit) {
    const int32_t column = (hit->x - hit->controlLeft) / cellWidth_;
    const int32_t row = (hit->y - hit->controlTop) / cellHeight_;
    // Row 2, column 5 becomes 2 * 256 + 5 = 517. The column has eight bits, so one above 255 would
    // spill into the row.
    hit->part = row << kPartRowShift | column;
    hit->actions = flags_ & kAcceptedActionsMask;
}

bool CellArea::AtEdge(const ControlEvent& event) const {
    return event.value == -1 || event.value == columns_ || event.value2 == -1 || event.value2 == rows_;
}

// The press is posted with the plain action, later cells with kActionMoving added; on success the
// event is left with kActionFinal for the caller to deliver.
bool CellArea::TrackHold(const ControlHit& hit, ControlEvent* event) {
    const uint32_t action = static_cast<uint32_t>(event->code);
    if (!PostDuringHold(*event)) return false;
    event->code = static_cast<int32_t>(action | kActionMoving);
    uint32_t posted = GetCoarseTicks();
    for (;;) {
        InputEvent input;
        const bool pending = PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1) != 0;
        if (pending && (input.kind & kInputRelease)) {
            // A right drag ends with the pointer's own coordinates in place of the cell.
            if (action == kRightDrag) event->value = input.x, event->value2 = input.y;
            break;
        }
        if (pending) {
            int32_t column = 0, row = 0;
            CellOf(input.x - hit.controlLeft, input.y - hit.controlTop, &column, &row);
            if (column != event->value || row != event->value2) {
                event->value = column, event->value2 = row;
                if (!PostDuringHold(*event)) return false;
                posted = input.time;
                // Skips the yield, so waiting moves are taken one after another.
                continue;
            }
        }
        // An edge cell repeats once per time unit, so the window scrolls on.
        if (AtEdge(*event) && GetCoarseTicks() != posted) {
            if (!PostDuringHold(*event)) return false;
            posted = GetCoarseTicks();
        }
        YieldTask();
    }
    event->code = static_cast<int32_t>(action | kActionFinal);
    return true;
}

void CellArea::TrackMouse(ControlHit* hit) {
    const uint32_t action = hit->actions;
    ControlEvent event = {hit->part & kPartColumnMask, hit->part >> kPartRowShift, GetId(),
                          static_cast<int32_t>(action)};
    const bool hold = action == kActionDrag || action == kRightDrag;
    // When a post during the hold fails, no release is delivered.
    if (!hold || TrackHold(*hit, &event)) DeliverAction(event, flags_);
    SetTaskError(0);
}

void CellArea::OnKey(int32_t key) { GetOwner()->HandleAcceleratorKey(key); }
