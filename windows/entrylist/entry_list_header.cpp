// The entry list's header band: one button per visible column over the
// part of the rows in view, and the width grips of the name and extension
// columns with what their double click and hold do.
#include <algorithm>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "windows/columns/width_grips.h"
#include "windows/entrylist/column_header_button.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/entrylist/entry_row_texts.h"

namespace {

// Settings word 0: no tool tips on the program's controls.
constexpr int32_t kNoToolTipsBit = 0x200000;
// The icon column's button gets this tip, and the buttons with a text label get the next one.
constexpr int kTextHeaderBitmapTip = 500;
constexpr int kTextHeaderTip = 501;
// The header labels of the columns by code; the icon column shows a bitmap.
// A date column and the time column of the same moment share their label.
constexpr int kHeaderTexts[kColumnCodeCount] = {0, 104, 494, 495, 496, 497, 497, 498, 498, 499, 499, 369};
// A header button takes a click (sort) and a right click (the column popup).
constexpr uint32_t kHeaderActions = kActionClick | (kActionClick << kRightActionShift);
// A grip takes a double click (fit) and a hold (drag).
constexpr uint32_t kGripActions = kActionDoubleClick | kActionDrag;
// The drag cursor kinds of a held grip: the fixed sizing cursor wherever
// the mouse goes, and none once it is let go.
constexpr int32_t kGripDragKind = 7;
constexpr int32_t kNoDragKind = 0;
// RemoveHeaderBand clears the ids up to this one, so a band control with a higher id would outlive
// a new layout.
constexpr int32_t kLastControlOfBand = kExtensionGripId;

// Codes without a case of their own, the icon column among them, get a centred header.
int32_t HeaderAlign(int32_t code) {
    switch (code) {
    case kColumnName:
    case kColumnExtension:
    case kColumnPath: return kHeaderLabelLeft;
    case kColumnSize: return kHeaderLabelRight;
    default: return kHeaderLabelCentred;
    }
}

// Any id other than kNameGripId counts as the extension grip, so callers must rule out foreign ids
// first, as OnGripEvent does.
int32_t GripCode(int32_t controlId) { return controlId == kNameGripId ? kColumnName : kColumnExtension; }

// The bit switches tips off, so tips are on while it is clear.
bool ToolTipsOn() { return (g_NumericSettings[0] & kNoToolTipsBit) == 0; }

// The focus frame is drawn by XOR: the old line goes before a new one shows.
void HideFocusLine(WindowBase* window) {
    // A negative left stands for no frame showing. The - 1 turns the rectangle's right and bottom
    // edges into last pixels, the form in which MoveGripLine passes the frame to ShowFocusFrame.
    const RECT& frame = window->GetFocusFrame();
    if (frame.left >= 0) window->HideFocusFrame(frame.left, frame.top, frame.right - 1, frame.bottom - 1);
}

}  // namespace

// A code outside the table gives 0, just as the icon column does.
int ColumnHeaderTextId(int32_t code) { return code >= 0 && code < kColumnCodeCount ? kHeaderTexts[code] : 0; }

// The range is half open: right is the first pixel after the grip. With an offset of 30 and no
// path shift, a grip at 100 to 106 comes back as 70 to 76.
GripRange EntryListBox::ShownGrip(int32_t code) {
    const ColumnGeometry& g = owner_->ListColumns();
    const GripRange grip = code == kColumnName ? g.nameGrip : g.extensionGrip;
    // Shifting the hidden marker would turn it into an ordinary x, and the callers' tests against
    // kColumnHidden would miss it.
    if (grip.left == kColumnHidden) return grip;
    const int32_t shift = (g.rightOfPath[code] ? PathShift() : 0) - GetOffset();
    return {grip.left + shift, grip.right + shift};
}

void EntryListBox::RemoveHeaderBand() {
    WindowBase* window = GetOwner();
    // The ids run without a gap from the first button to the extension grip. Each is removed
    // whether or not it was made, because the set of visible columns may have changed since the
    // band was built.
    for (int32_t id = kFirstHeaderButtonId; id <= kLastControlOfBand; ++id) {
        window->RemoveControlById(id);
        window->RemoveToolTip(uintptr_t(id));
    }
    window->RemoveDropArea(kNameGripDropArea);
    window->RemoveDropArea(kExtensionGripDropArea);
    // The new layout may cover less of the band, so the old pixels are wiped here.
    if (const SubWindow* band = window->GetSubWindow(GetHeaderPane()))
        window->ClearArea(0, 0, band->width - 1, band->height - 1, GetHeaderPane());
}

// Both span ends are pixels that belong to the column, in the coordinates of the rows' pane. The
// span is first cut back around the grips, then clipped to the pane.
void EntryListBox::MakeHeaderButton(int32_t code, int32_t spanLeft, int32_t spanRight) {
    WindowBase* window = GetOwner();
    const SubWindow* rows = window->GetSubWindow(GetPane());
    const SubWindow* band = window->GetSubWindow(GetHeaderPane());
    if (!rows || !band) return;
    // Grips lie over the column edges and are found after the buttons, so a
    // button leaves a grip's pixels free.
    for (int32_t gripCode : {int32_t(kColumnName), int32_t(kColumnExtension)}) {
        const GripRange grip = ShownGrip(gripCode);
        if (grip.left == kColumnHidden) continue;
        // With a grip at 98 to 104, a column spanning 20 to 100 ends at 97 and its neighbour
        // starting at 101 begins at 104, so the six grip pixels 98 to 103 belong to neither
        // button.
        if (grip.left <= spanRight && grip.right > spanRight) spanRight = grip.left - 1;
        if (grip.left <= spanLeft && grip.right > spanLeft) spanLeft = grip.right;
    }
    // A column scrolled out of view, or one the grips cover completely, ends up with left beyond
    // right and gets no button.
    const int32_t left = std::max(spanLeft, 0), right = std::min(spanRight, PaneWidth() - 1);
    if (left > right) return;
    const RcString* label = code == kColumnIcon ? nullptr : &GetText(ColumnHeaderTextId(code));
    // The x range is taken from the rows' pane and the y range from the band, which keeps the
    // button above its column.
    const HeaderButtonSetup setup = {kFirstHeaderButtonId + code,
                                     kHeaderHelpContext,
                                     kHeaderActions,
                                     rows->x + left,
                                     rows->x + right,
                                     band->y,
                                     band->y + band->height - 1,
                                     GetHeaderPane(),
                                     code == kColumnIcon ? g_StripCells[kCellHeaderSymbol] : nullptr,
                                     label,
                                     HeaderAlign(code)};
    // The pointer is not kept; RemoveHeaderBand later finds the button by its id.
    new ColumnHeaderButton(window, setup);
    if (ToolTipsOn()) {
        const int tip = code == kColumnIcon ? kTextHeaderBitmapTip : kTextHeaderTip;
        window->AddControlToolTip(uintptr_t(setup.id), GetText(tip), setup.id, GetHeaderPane());
    }
}

// Lays an invisible button and a drop area over the same rectangle: the button receives the double
// click and the hold, the drop area brings the sizing cursor.
void EntryListBox::MakeGrip(int32_t code, const GripRange& grip) {
    WindowBase* window = GetOwner();
    const SubWindow* rows = window->GetSubWindow(GetPane());
    const SubWindow* band = window->GetSubWindow(GetHeaderPane());
    if (!rows || !band || grip.left == kColumnHidden) return;
    // Since right is exclusive, a grip with right at 0 is already out of view. A grip partly in
    // view is made at its full width, not clipped as the header buttons are.
    if (grip.right <= 0 || grip.left >= PaneWidth()) return;
    const int32_t id = code == kColumnName ? kNameGripId : kExtensionGripId;
    const int32_t left = rows->x + grip.left, top = band->y;
    PushButton::NewInvisible(left, top, grip.right - grip.left, band->height, window, id, kGripActions, 0,
                             kHeaderHelpContext);
    const int32_t area = code == kColumnName ? kNameGripDropArea : kExtensionGripDropArea;
    // The drop area takes last pixels where the button took a width: a grip 6 wide at x 100 covers
    // 100 to 105.
    window->AddDropArea(area, kGripDropKinds, left, top, left + grip.right - grip.left - 1, top + band->height - 1);
}

// Rebuilds the band from nothing, because the ids are the same for every layout and the old
// controls must be gone before new ones take them.
void EntryListBox::OnLayoutChanged() {
    RemoveHeaderBand();
    const ColumnGeometry& g = owner_->ListColumns();
    const ColumnLayout& layout = owner_->ListLayout();
    // The last button reaches to the end of the widest row or of the columns, whichever is
    // further. The offset is taken off because ColumnPaneX already allows for it.
    const int32_t rowEnd = std::max(owner_->WidestRowWidth(), g.totalWidth) - GetOffset();
    int32_t previous = kNoColumn;
    for (int32_t p = 0; p < layout.positionCount; ++p) {
        const int32_t code = layout.codes[p];
        if (!layout.visible[p] || code < 0 || code >= kColumnCodeCount || g.x[code] == kColumnHidden) continue;
        // A column ends where the next visible one starts, so its button is made one step late.
        // Columns at 0, 20 and 120 get the spans 0 to 19, 20 to 119 and, after the loop, 120 to
        // rowEnd - 1. A hidden column is skipped and leaves no hole.
        if (previous != kNoColumn) MakeHeaderButton(previous, ColumnPaneX(previous), ColumnPaneX(code) - 1);
        previous = code;
    }
    if (previous != kNoColumn) MakeHeaderButton(previous, ColumnPaneX(previous), rowEnd - 1);
    MakeGrip(kColumnName, ShownGrip(kColumnName));
    MakeGrip(kColumnExtension, ShownGrip(kColumnExtension));
}

// Measures every entry anew on each call; an empty list gives 0. For "notes.txt" the name column
// measures "notes" and the extension column "txt", the '.' counting for neither.
int32_t EntryListBox::WidestColumnText(int32_t code) {
    const SortedVector& entries = owner_->ListEntries();
    const bool namesWhole = owner_->ListDisplay().namesWhole;
    int32_t widest = 0;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const DirEntry* entry = static_cast<const DirEntry*>(entries.GetAt(i));
        const int32_t length = entry->name.GetLength();
        const EntryNameParts parts = SplitEntryName(entry->name.CStr(), length, entry->IsDirectory(), namesWhole);
        AutoString text;
        if (code == kColumnName) {
            text.Reset(entry->name.Mid(0, parts.nameLength));
        } else if (parts.extensionStart != kNoExtension) {
            text.Reset(entry->name.Mid(parts.extensionStart, length - parts.extensionStart));
        } else {
            // Directories, names without a '.' and names kept whole add nothing to the extension
            // column.
            continue;
        }
        widest = std::max(widest, TextWidth(text));
    }
    return widest;
}

void EntryListBox::BeginGripDrag(int32_t code) {
    const GripRange grip = ShownGrip(code);
    const SubWindow* rows = GetOwner()->GetSubWindow(GetPane());
    if (grip.left == kColumnHidden || !rows) return;
    // This must be set before MoveGripLine, which does nothing while the field is kColumnHidden. A
    // grip at 98 to 104 in a pane at x 2 puts the line at 103.
    gripLineX_ = rows->x + (grip.left + grip.right) / 2;
    g_UiUpcalls.setDragCursorKind(kGripDragKind);
    MoveGripLine(code, 0);
}

// The distance counts from where the hold began, not from the last move: gripLineX_ keeps its
// starting value for the whole drag.
void EntryListBox::MoveGripLine(int32_t code, int32_t distance) {
    const SubWindow* band = GetOwner()->GetSubWindow(GetHeaderPane());
    if (gripLineX_ == kColumnHidden || !band) return;
    const ColumnGeometry& g = owner_->ListColumns();
    const int32_t minimum = code == kColumnName ? g.nameMinimumWidth : g.extensionMinimumWidth;
    const int32_t x = gripLineX_ + ClampGripDrag(distance, g.width[code], minimum, g_FontMetrics.widestDigit);
    const RECT& frame = GetOwner()->GetFocusFrame();
    // The line already stands there, so hiding and drawing it again would only flicker.
    if (frame.left == x) return;
    HideFocusLine(GetOwner());
    GetOwner()->ShowFocusFrame(x, band->y, x, band->y + band->height - 1);
}

// The line and the cursor are put back before the test for a running drag, so they are reset even
// when BeginGripDrag gave up early.
void EntryListBox::EndGripDrag(int32_t code, int32_t distance) {
    HideFocusLine(GetOwner());
    g_UiUpcalls.setDragCursorKind(kNoDragKind);
    if (gripLineX_ == kColumnHidden) return;
    gripLineX_ = kColumnHidden;
    const ColumnGeometry& g = owner_->ListColumns();
    const int32_t minimum = code == kColumnName ? g.nameMinimumWidth : g.extensionMinimumWidth;
    // The same clamp as in MoveGripLine, so the stored width matches the place where the line was
    // shown for this distance.
    const int32_t moved = ClampGripDrag(distance, g.width[code], minimum, g_FontMetrics.widestDigit);
    // The column's width includes the closing gap, which the stored text width must not: a width
    // of 80 with a blank of 4, moved by 10, stores 86. A drag that ends where it began stores
    // nothing and so leaves the window's settings set attached.
    if (moved != 0) owner_->StoreColumnWidth(code, g.width[code] - g_FontMetrics.blankWidth + moved);
}

// A hold arrives as a plain drag, then as moving events, then as a final one; event.value carries
// the distance in the last two.
void EntryListBox::OnGripEvent(const ControlEvent& event) {
    if (event.id != kNameGripId && event.id != kExtensionGripId) return;
    const int32_t code = GripCode(event.id);
    const uint32_t action = uint32_t(event.code);
    if (action == kActionDoubleClick) {
        const int32_t minimum =
            code == kColumnName ? owner_->ListColumns().nameMinimumWidth : owner_->ListColumns().extensionMinimumWidth;
        // The text starts this margin into its column, so without it the widest text would not
        // fit.
        const int32_t widest = WidestColumnText(code) + kListItemMargin;
        owner_->StoreColumnWidth(code, FittedColumnWidth(widest, minimum, g_FontMetrics.blankWidth));
    } else if (action == kActionDrag) {
        BeginGripDrag(code);
    } else if (action == (kActionDrag | kActionMoving)) {
        MoveGripLine(code, event.value);
    } else if (action == (kActionDrag | kActionFinal)) {
        EndGripDrag(code, event.value);
    }
}
