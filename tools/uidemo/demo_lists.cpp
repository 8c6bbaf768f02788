/*
 * Shows a list that can be marked, a text grid with a caret, an idle scroll bar and a tree, and
 * logs their geometry and every move. Layout creates and configures the controls and writes the
 * rectangles, pitches and colours a check needs to aim its input. After that the list and grid log
 * through the hooks their base classes call, while events sent to the window go through OnEvent,
 * which also passes grid keys on to the caret. The log function has to be set before the window is
 * created, as the constructor runs Layout.
 */
#include "tools/uidemo/demo_lists.h"

#include <windows.h>

#include <cstdio>

#include "foundation/text/rc_string.h"
#include "tools/uidemo/demo_colours.h"
#include "tools/uidemo/demo_tree.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/grid_view.h"
#include "ui/lists/list_box.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/multi_select_list.h"
#include "ui/lists/scroll_bar.h"
#include "ui/lists/tree_list.h"
#include "ui/window/wheel_message.h"
#include "ui/window/window_base.h"

namespace {

DemoListLog g_Log;

// Takes a Windows COLOR_ index, whereas RgbOf takes one of the framework's own. Red moves from the
// lowest byte to the highest: 0x00112233 becomes 332211.
unsigned long SystemRgb(int index) {
    const COLORREF value = GetSysColor(index);
    return (GetRValue(value) << 16) | (GetGValue(value) << 8) | GetBValue(value);
}

constexpr int32_t kListId = 1;
constexpr int32_t kGridId = 2;
constexpr int32_t kSliderId = 3;
constexpr int32_t kTreeId = 4;
constexpr int32_t kRows = 10000;
// Rows whose number leaves 3 when divided by this start out marked: 3, 10, 17 and so on.
constexpr int32_t kMarkEvery = 7;
constexpr int32_t kGridColumns = 60, kGridRows = 200;
constexpr uint32_t kListActions = kActionClick | kActionDrag;
// The list's column header band above its rows.
constexpr int32_t kListHeader = 18;

const char* const kWords[] = {"Alder", "Birch",  "Cedar", "Dogwood", "Elm",    "Fir",   "Ginkgo",
                              "Hazel", "Ilex",   "Juniper", "Kauri", "Larch",  "Maple", "Nutmeg",
                              "Oak",   "Pine",   "Quince", "Rowan",   "Spruce", "Teak",  "Ulmus",
                              "Vine",  "Walnut", "Xylosma", "Yew",    "Zelkova"};
// Rows use the words in a cycle of 26, so row 27 of the list reads "Birch 00027".
constexpr int32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Marks as file lists keep them: a final mark per item and a pending state
// that a second SetMarks with the same state undoes.
class DemoList : public MultiSelectListBox {
public:
    DemoList(WindowBase* owner, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : MultiSelectListBox(left, top, right, bottom, owner, kListId, kNoHelpContext) {
        SetHeaderHeight(kListHeader);
        // Layout configures the list with the same kRows, so every row it can ask about has a byte
        // here.
        for (int32_t i = 0; i < kRows; ++i) marks_[i] = i % kMarkEvery == 3 ? kFinal : 0;
    }
    void GetItem(int32_t item, ListItem* out) override {
        char text[48];
        snprintf(text, sizeof text, "%s %05d", kWords[item % kWordCount], static_cast<int>(item));
        out->icon = 0;
        out->text.InitCStr(text);
        out->accelPosition = -1;
    }
    // A pending state hides the final mark. The byte 3, final plus pending with no pending state,
    // shows as unmarked although the final mark is still there.
    bool IsMarked(int32_t item) override {
        const uint8_t m = marks_[item];
        return (m & kPending) ? (m & kPendingState) != 0 : (m & kFinal) != 0;
    }
    // Both ends are inclusive and must lie below kRows. Take a row with byte 1, marked: unmarking
    // gives 3, shown as unmarked; unmarking again finds the same pending state and returns to 1;
    // marking from 3 instead gives 7, shown as marked. The final bit survives all of this.
    void SetMarks(int32_t first, int32_t last, bool state) override {
        for (int32_t i = first; i <= last; ++i) {
            const uint8_t wanted = state ? kPendingState : 0;
            const bool undo = (marks_[i] & kPending) && (marks_[i] & kPendingState) == wanted;
            marks_[i] = static_cast<uint8_t>((marks_[i] & kFinal) | (undo ? 0 : kPending | wanted));
        }
        RedrawItems(first, last);
    }
    void OnMarksChanged(int32_t first, int32_t last, bool state) override {
        // The whole byte is replaced, which settles the final mark and drops any pending state in
        // one step.
        for (int32_t i = first; i <= last; ++i) marks_[i] = state ? kFinal : 0;
        RedrawItems(first, last);
        g_Log("marks %d %d %d", first, last, state ? 1 : 0);
    }
    // Both hooks write the same line, so one action that moves the current row and redraws can log
    // it twice.
    void OnCurrentChanged() override { LogState(); }
    void OnRowsRedrawn() override { LogState(); }
    void OnLayoutChanged() override {
        WindowBase* owner = GetOwner();
        AutoString caption(RcString{});
        caption->InitCStr("Tree");
        // Colours and font belong to the pane and must be set before the caption is drawn into it.
        owner->SetColors(kColourButtonFace, kColourWindowText, GetHeaderPane());
        owner->SelectFont(kFontWindow, GetHeaderPane());
        owner->DrawText(4, 1, caption, -1, GetHeaderPane());
    }
    void LogState() {
        // The bar is found by an id derived from the list's own. When it doesn't exist, the thumb
        // is logged as -1 -1.
        auto* bar = static_cast<ScrollBar*>(GetOwner()->FindControlById(BarId(kListVerticalBar)));
        g_Log("list current %d top %d thumb %d %d", GetCurrent(), GetTopItem(), bar ? bar->GetThumbY() : -1,
              bar ? bar->GetThumbHeight() : -1);
    }

private:
    // kPendingState counts only while kPending is set.
    static constexpr uint8_t kFinal = 1, kPending = 2, kPendingState = 4;
    uint8_t marks_[kRows];
};

class DemoGrid : public GridView {
public:
    DemoGrid(WindowBase* owner, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : GridView(left, top, right, bottom, owner, kGridId, kNoHelpContext) {}
    bool DrawRow(int32_t row, int32_t y) override {
        char text[96];
        // The three words step through the table at different rates, so neighbouring rows differ:
        // row 10 reads "0010 Kauri Elm Spruce".
        snprintf(text, sizeof text, "%04d %s %s %s", static_cast<int>(row), kWords[row % kWordCount],
                 kWords[(row * 3) % kWordCount], kWords[(row * 7) % kWordCount]);
        AutoString line(RcString{});
        line->InitCStr(text);
        // The whole line is drawn and shifted left by the columns scrolled away: with first column
        // 5 and cells 8 wide it starts at x -40, which puts column 5 at the pane's left edge.
        GetOwner()->DrawText(-GetFirstColumn() * GetCellWidth(), y, line, -1, GetPane());
        return true;
    }
    // Runs after every redraw: the first cell is logged when it moved.
    void SyncCaret() override {
        // Comes before the early return, because the caret's cell has to be set on every redraw,
        // even when the view has not moved.
        SetCaretCell(column, row);
        if (GetFirstColumn() == loggedColumn_ && GetFirstRow() == loggedRow_) return;
        loggedColumn_ = GetFirstColumn(), loggedRow_ = GetFirstRow();
        g_Log("gridview first %d %d", loggedColumn_, loggedRow_);
    }
    void OnGotFocus() override {
        GridView::OnGotFocus();
        g_Log("focus grid");
    }
    // The caret keys of a text view: the view follows the caret.
    void MoveByKey(int32_t key) {
        // A page is one row less than the view, so one row stays visible for orientation: with 15
        // rows shown, Page Down moves 14. Keys not listed here leave both steps at 0 and change
        // nothing.
        int32_t dc = 0, dr = 0;
        if (key == kKeyLeft) dc = -1;
        if (key == kKeyRight) dc = 1;
        if (key == kKeyUp) dr = -1;
        if (key == kKeyDown) dr = 1;
        if (key == kKeyPageDown) dr = GetVisibleRows() - 1;
        if (key == kKeyPageUp) dr = 1 - GetVisibleRows();
        if (dc == 0 && dr == 0) return;
        // Gets the step while column and row still hold the old cell; they are updated afterwards.
        MoveCaretBy(dc, dr, 2);
        column += dc, row += dr;
        // Keeps the caret inside the grid: a page of 14 from row 195 would reach 209 and stops at
        // 199. UpdateCaret must come after this, or it would work with a cell outside the grid.
        column = column < 0 ? 0 : column >= kGridColumns ? kGridColumns - 1 : column;
        row = row < 0 ? 0 : row >= kGridRows ? kGridRows - 1 : row;
        UpdateCaret(true);
        g_Log("grid caret %d %d first %d %d shown %d", column, row, GetFirstColumn(), GetFirstRow(),
              IsCaretShown() ? 1 : 0);
    }
    int32_t column = 0, row = 0;

private:
    int32_t loggedColumn_ = 0, loggedRow_ = 0;
};

class ListDemoWindow : public WindowBase {
public:
    explicit ListDemoWindow(const RcString& title)
        : WindowBase(60, 40, 600, 590, &title, 0, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        g_Log("listwindow %d %d %d %ld %ld", GetId(), width, height, origin.x, origin.y);
        g_Log("colours marked %06lx currentmarked %06lx current %06lx face %06lx window %06lx shadow %06lx",
              RgbOf(kColourMarkedBackground), RgbOf(kColourCurrentMarkedBackground), RgbOf(kColourCurrentBackground),
              RgbOf(kColourButtonFace), RgbOf(kColourWindow), RgbOf(kColourButtonShadow));
        // The track's checker: pixel (x, y) shows the first when x + y is odd.
        g_Log("checker %06lx %06lx", SystemRgb(COLOR_SCROLLBAR), SystemRgb(COLOR_BTNHIGHLIGHT));
        g_Log("treecolours text %06lx shadow %06lx window %06lx", SystemRgb(COLOR_WINDOWTEXT),
              SystemRgb(COLOR_BTNSHADOW), SystemRgb(COLOR_WINDOW));
        // The top is lowered by the header's height, so the band fits between y 10 and the first
        // row at 28.
        list_ = new DemoList(this, 10, 10 + kListHeader, 269, 309);
        list_->Configure(ListSetup{g_FontMetrics.lineHeight + 2, 1, kRows, true, kListActions, 0, 0, 0});
        LogRect("listpane", list_);
        // The band stores a width and a height, so 1 is taken off to log inclusive edges like the
        // other rectangles: x 10 with width 260 ends at 269.
        if (SubWindow* band = GetSubWindow(list_->GetHeaderPane()))
            g_Log("listheader %d %d %d %d", band->x, band->y, band->x + band->width - 1, band->y + band->height - 1);
        g_Log("listpitch %d visible %d", list_->GetPitch(), list_->GetVisibleRows());
        LogRect("vbar", FindControlById(list_->BarId(kListVerticalBar)));
        g_Log("arrowheight %d", ArrowHeight());
        grid_ = new DemoGrid(this, 290, 10, 589, 309);
        grid_->Configure(GridSetup{g_FontMetrics.fixedCharWidth, g_FontMetrics.fixedCharHeight, kGridColumns, kGridRows,
                                   0, 0, 0, 0, kActionClick});
        LogRect("gridpane", grid_);
        g_Log("gridcell %d %d visible %d %d", grid_->GetCellWidth(), grid_->GetCellHeight(),
              grid_->GetVisibleColumns(), grid_->GetVisibleRows());
        LogRect("gridvbar", FindControlById(grid_->BarId(kGridVerticalBar)));
        LogRect("gridhbar", FindControlById(grid_->BarId(kGridHorizontalBar)));
        // 3 is the usual Windows value and stands if the query fails. A system set to scroll by
        // pages reports the largest UINT instead of a line count.
        UINT wheelLines = 3;
        SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
        g_Log("wheellines %u", wheelLines);
        // An idle bar with arrows, as a list that cannot scroll shows one.
        auto* slider = new ScrollBar(ScrollBarSetup{10, 330, 200, HorizontalBarHeight(), this, kSliderId, 1, 1, 1, 1,
                                                    kScrollBarArrows, kNoHelpContext});
        LogRect("slider", slider);
        // An arrow has no id of its own choosing: it is the bar's id plus the arrow's number
        // shifted by GetArrowShift.
        LogRect("sliderleftarrow", FindControlById(kSliderId + (kArrowLeft << slider->GetArrowShift())));
        TreeListBox* tree = NewDemoTree(this, kTreeId, 290, 330, 589, 569, g_Log);
        LogRect("treepane", tree);
        // The division drops its remainder before the doubling, so the stub is always even: a row
        // 22 high with an icon of 16 gives 2 * (6 / 4) + 8 = 10.
        g_Log("treegeometry pitch %d stub %d", tree->GetPitch(), 2 * ((kDemoTreeRowHeight - g_SmallIconHeight) / 4) + 8);
        // Comes last, as the list must exist; keys go to it until the focus moves.
        FocusControlById(kListId);
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) {
            delete this;
            return 0;
        }
        if (event.id < 0) return 0;
        g_Log("control-event %d %d %#x %d %d", GetId(), event.id, event.code, event.value, event.value2);
        // Key events carry the key in the code on top of kKeyEventCode, which is taken off again
        // here. The event's line is written first, so it precedes the "grid caret" line it causes.
        if (event.id == kGridId && (event.code & kKeyEventCode)) grid_->MoveByKey(event.code - kKeyEventCode);
        return 0;
    }

private:
    void LogRect(const char* name, Control* control) {
        // A bar that was not made is skipped, so its line is simply missing from the log.
        if (!control) return;
        g_Log("%s %d %d %d %d", name, control->GetLeft(), control->GetTop(), control->GetRight(),
              control->GetBottom());
    }

    // Set by Layout and not deleted here; the controls are created with this window as their
    // owner.
    DemoList* list_ = nullptr;
    DemoGrid* grid_ = nullptr;
};

}  // namespace

WindowSerialId OpenListDemo(DemoListLog log) {
    g_Log = log;
    // A missing strip ends the call before any window exists.
    if (!LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) return kNoWindow;
    AutoString title(RcString{});
    title->InitCStr("Velwin demo lists");
    return (new ListDemoWindow(title))->GetId();
}
