// The frame of a file window: its sizes, the layout of the entry list and
// the two status lines, and the drawing of the status fields.
#include <algorithm>

#include "foundation/text/text_table.h"
#include "ui/controls/cell_area.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_metrics.h"
#include "fs/drives/drive_table.h"
#include "windows/holder/drive_bar.h"
#include "windows/status/status_labels.h"
#include "windows/status/status_texts.h"

namespace {

// Layout, drawing and clearing all reckon with these digit counts, so the fields and the areas
// wiped for them change together.
constexpr int32_t kCountDigitsDirectories = 4;
constexpr int32_t kCountDigitsFiles = 5;
constexpr int32_t kSizeDigits = 5;
constexpr int32_t kStatusInset = 4;
// The mouse actions of the status-line controls: double clicks, the right
// click and the right hold.
constexpr uint32_t kStatusLineActions = 0xEBA;
constexpr int kTextStatusToolTip = 571;
constexpr int kTextMarkedStatusToolTip = 572;

// The buffer has room for the 20 digits of the largest 64-bit number.
RcString NumberField(uint64_t number, int32_t width) {
    char buffer[24];
    const int32_t length = FormatFixedWidthNumber(number, buffer, width);
    RcString text;
    text.InitBuffer(buffer, length);
    return text;
}

RcString SizeField(uint64_t size) {
    char buffer[kStatusSizeTextMax + 1];
    const int32_t length = FormatStatusSizeText(size, buffer);
    RcString text;
    text.InitBuffer(buffer, length);
    return text;
}

// The text may come back empty; StatusText checks for that before it puts a blank in front.
RcString RatioField(int64_t total, int64_t packed) {
    char buffer[kRatioTextMax + 1];
    const int32_t length = FormatStatusRatioText(total, packed, buffer);
    RcString text;
    text.InitBuffer(buffer, length);
    return text;
}

}  // namespace

// Layout calls this before it reads the holder's insets for the status lines and the list.
void FileWindow::LayOutDriveBar(int32_t paneWidth) {
    AutoString path(GetFullPath());
    const int32_t drive = DriveIndexOfRoot(path);
    holder_.CreateDriveBar(paneWidth, drive, paneInset_);
}

bool FileWindow::HandleDriveKey(int32_t key) { return holder_.HandleDriveKey(key); }

void FileWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    const WindowSize least = MinimumWindowSize(CurrentDescriptionMetrics(), description_.type);
    *width = std::max(least.width, 2 * holder_.leftInset + 2 * kStatusInset + 4);
    *height = least.height;
}

// Without a list the passed sizes are left as they came. The width added around the list, 2 *
// leftInset + 4, is what Layout leaves free beside it.
void FileWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    if (!entryList_) return;
    const int32_t line = TextLineHeight();
    entryList_->AdjustWindowSize(width, height, 2 * holder_.leftInset + 4,
                                 holder_.topInset + holder_.bottomInset + 2 * line + 16, leastWidth, leastHeight);
}

// The saved row, top item and offset are handed to the next list by CreateEntryList, so a new
// layout keeps the user's place. Without a list the values saved earlier stay.
void FileWindow::BeforeLayout() {
    if (!entryList_) return;
    savedCurrent_ = entryList_->GetCurrent();
    savedTop_ = entryList_->GetTopItem();
    savedOffset_ = entryList_->GetOffset();
}

// Runs from the outside in: drive bar, status lines, list, then the controls over the status
// lines. The status positions must be set before DrawStatus, which draws at the stored places, and
// BeforeLayout must have saved the old list's place before a new list is made.
void FileWindow::Layout(int32_t width, int32_t height) {
    const int32_t line = TextLineHeight();
    // A pane inset other than 0 means that the window is a pane inside another one; it then adds
    // no drop areas for the whole window and no drive bar.
    const bool ownWindow = paneInset_ == 0;
    if (ownWindow) {
        AddControlDropArea(-1, 0x33, -1);
        AddDropArea(1, 0x33, 0, 0, width - 1, height - 1);
        LayOutDriveBar(width);
    }
    description_.width = width;
    description_.height = height;

    // The status lines.
    const int32_t paneLeft = holder_.leftInset + paneInset_;
    // The right edge is inclusive. With width 600, leftInset 6 and no pane inset, the pane runs
    // from 6 to 593, and the labels are chosen for 588 cells.
    const int32_t paneRight = width + paneInset_ - holder_.leftInset - 1;
    const StatusLineMetrics metrics = MeasureStatusLine();
    const StatusLabels labels = ChooseStatusLabels(metrics, paneRight - paneLeft + 1);
    statusLabels_[0] = labels.directoriesText;
    statusLabels_[1] = labels.filesText;
    const int32_t labelWidth = GetTextBlockWidth(GetText(labels.directoriesText));
    const int32_t filesLabelWidth = GetTextBlockWidth(GetText(labels.filesText));
    const int32_t x0 = paneLeft + kStatusInset;
    // Each position builds on the one before it. With x0 10, a gap of 6, digits 8 wide and labels
    // 40 and 30 wide, the directory count stands at 56, the files label at 94, the file count at
    // 130 and the size at 176.
    statusX_[kStatusDirectoriesX] = x0 + labelWidth + metrics.gap;
    const int32_t filesLabelX = statusX_[kStatusDirectoriesX] + kCountDigitsDirectories * metrics.digitWidth + metrics.gap;
    statusX_[kStatusFilesX] = filesLabelX + filesLabelWidth + metrics.gap;
    statusX_[kStatusSizeX] = statusX_[kStatusFilesX] + kCountDigitsFiles * metrics.digitWidth + metrics.gap;
    statusX_[kStatusRatioX] =
        statusX_[kStatusSizeX] + metrics.sizeUnitWidth + kSizeDigits * metrics.digitWidth + metrics.gap;
    statusX_[kStatusRightX] = paneRight - kStatusInset;
    // Counted up from the bottom. With height 400, lines of 16 and no bottom inset, the texts
    // stand at 359 and 379, and the bevel below runs from 356 to 397.
    statusLineY_[0] = height - 2 * line - 9 - holder_.bottomInset;
    statusLineY_[1] = height - line - 5 - holder_.bottomInset;
    UseStatusColours();
    for (int i = 0; i < 2; ++i) {
        DrawText(x0, statusLineY_[i], GetText(labels.directoriesText), -1, kPaneWindow);
        DrawText(filesLabelX, statusLineY_[i], GetText(labels.filesText), -1, kPaneWindow);
    }
    const int32_t statusTop = statusLineY_[0] - 3;
    const int32_t statusBottom = statusLineY_[1] + line + 2;
    DrawBevel(paneLeft + 1, statusTop, paneRight - 1, statusBottom, 1, kPaneWindow);
    // The labels are drawn in any case, but the figures wait until the listing is shown.
    if (listShown_) DrawStatus(kStatusAll);

    // The list.
    const int32_t listLeft = holder_.leftInset + paneInset_ + 2;
    const int32_t listTop = holder_.topInset + line + 6;
    const int32_t listRight = width + paneInset_ - holder_.leftInset - 3;
    // In the same example the list ends at 353, just above the bevel at 356.
    const int32_t listBottom = height - 2 * line - holder_.bottomInset - 15;
    entryList_ = CreateEntryList(listLeft, listTop, listRight, listBottom);
    // The list takes the keys, also when the drive bar, laid out first,
    // took the focus.
    Control* focus = GetFocusControl();
    // A focus that lies on any other control is left alone.
    if (!focus || focus == static_cast<Control*>(holder_.driveBar)) SetFocusControl(entryList_);

    // The status-line controls.
    const int32_t controlLeft = paneLeft + 3;
    // A pane squeezed by a splitter still gets status-line controls of one
    // cell at least.
    const int32_t controlWidth = std::max<int32_t>(1, paneRight - paneLeft + 1 - 6);
    const int32_t controlHeight = line + 4;
    // The two controls meet without a gap: with height 400, lines of 16 and no bottom inset they
    // start at 357 and 377, each 20 high, and so fill the inside of the bevel.
    const int32_t lineTops[2] = {height - 2 * line - holder_.bottomInset - 11,
                                 height - line - holder_.bottomInset - 7};
    const int32_t ids[2] = {kStatusLineId, kMarkedStatusLineId};
    const int tips[2] = {kTextStatusToolTip, kTextMarkedStatusToolTip};
    for (int i = 0; i < 2; ++i) {
        // No pointer is kept; the drop area and the tool tip below find the control by its id.
        new CellArea(controlLeft, lineTops[i], controlWidth, controlHeight, this, ids[i], controlWidth, controlHeight,
                     kStatusLineActions, GetHelpContext());
        AddControlDropArea(ids[i], 0x37, ids[i]);
        if (!GetText(tips[i]).IsEmpty())
            AddControlToolTip(uintptr_t(ids[i]), GetText(tips[i]), ids[i], kPaneWindow);
    }
}

// Draws the fields whose bits are set. The fields of the marked line use the same bits as those of
// the upper line, moved up by 3, so the kStatus constants must keep that distance.
void FileWindow::DrawStatus(uint32_t fields) {
    if (!listShown_ || fields == kStatusNone) return;
    // While a hold lasts the bits are gathered, so many changes in one update end in a single
    // drawing by ReleaseStatus.
    if (statusHolds_ > 0) {
        heldStatusFields_ |= fields;
        return;
    }
    // The controls draw in the window's pane too and leave their colours.
    UseStatusColours();
    const int32_t line = TextLineHeight();
    const int32_t digit = g_FontMetrics.widestDigit;
    for (int marked = 0; marked < 2; ++marked) {
        const uint32_t shift = marked ? 3 : 0;
        const int32_t y = statusLineY_[marked];
        const int32_t directories = marked ? counters_.markedDirectories : counters_.directories;
        const int32_t files = marked ? counters_.markedFiles : counters_.files;
        const int64_t size = marked ? counters_.markedSize : counters_.size;
        const int64_t packed = marked ? counters_.markedPackedSize : counters_.packedSize;
        if (fields & (kStatusDirectories << shift)) {
            const int32_t x = statusX_[kStatusDirectoriesX];
            // The old figure is wiped first, since the new text may be narrower and would leave
            // parts of it standing.
            ClearArea(x, y, x + kCountDigitsDirectories * digit - 1, y + line - 1, kPaneWindow);
            // A count below 0 is shown as 0; cast to unsigned it would become a huge number.
            DrawText(x, y, AutoString(NumberField(uint64_t(std::max(directories, 0)), kCountDigitsDirectories)), -1,
                     kPaneWindow);
        }
        if (fields & (kStatusFiles << shift)) {
            const int32_t x = statusX_[kStatusFilesX];
            ClearArea(x, y, x + kCountDigitsFiles * digit - 1, y + line - 1, kPaneWindow);
            DrawText(x, y, AutoString(NumberField(uint64_t(std::max(files, 0)), kCountDigitsFiles)), -1, kPaneWindow);
        }
        if (fields & (kStatusSize << shift)) {
            const int32_t x = statusX_[kStatusSizeX];
            // The area reaches to the right edge and so wipes the ratio too, which is why size and
            // ratio share one bit and are drawn together.
            ClearArea(x, y, statusX_[kStatusRightX], y + line - 1, kPaneWindow);
            DrawText(x, y, AutoString(SizeField(uint64_t(std::max<int64_t>(size, 0)))), -1, kPaneWindow);
            DrawText(statusX_[kStatusRatioX], y, AutoString(RatioField(size, packed)), -1, kPaneWindow);
        }
    }
}

void FileWindow::ReleaseStatus() {
    // Holds nest: with two of them the first release draws nothing and the second draws what was
    // gathered. A release without a hold does nothing.
    if (statusHolds_ == 0 || --statusHolds_ > 0) return;
    const uint32_t fields = heldStatusFields_;
    // Emptied before the drawing, so that the next hold starts with no fields left over.
    heldStatusFields_ = kStatusNone;
    DrawStatus(fields);
}

// Unlike ReleaseStatus this draws nothing: the gathered fields are forgotten, however many holds
// were open.
void FileWindow::DropStatusHolds() {
    statusHolds_ = 0;
    heldStatusFields_ = kStatusNone;
}

void FileWindow::UseStatusColours() {
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
}

// Wipes the figures of both lines and leaves the labels. It does not look at the holds, so it
// takes effect at once.
void FileWindow::ClearStatus() {
    const int32_t line = TextLineHeight();
    for (int marked = 0; marked < 2; ++marked) {
        const int32_t y = statusLineY_[marked];
        const int32_t digit = g_FontMetrics.widestDigit;
        ClearArea(statusX_[kStatusDirectoriesX], y, statusX_[kStatusDirectoriesX] + kCountDigitsDirectories * digit - 1,
                  y + line - 1, kPaneWindow);
        ClearArea(statusX_[kStatusFilesX], y, statusX_[kStatusFilesX] + kCountDigitsFiles * digit - 1, y + line - 1,
                  kPaneWindow);
        ClearArea(statusX_[kStatusSizeX], y, statusX_[kStatusRightX], y + line - 1, kPaneWindow);
    }
}

// Builds one status line as text from the counters themselves, so it is up to date even while a
// hold keeps the drawn line behind. Negative values are shown as 0, as in DrawStatus.
RcString FileWindow::StatusText(bool markedLine) const {
    const int32_t directories = markedLine ? counters_.markedDirectories : counters_.directories;
    const int32_t files = markedLine ? counters_.markedFiles : counters_.files;
    const int64_t size = markedLine ? counters_.markedSize : counters_.size;
    const int64_t packed = markedLine ? counters_.markedPackedSize : counters_.packedSize;
    RcString text = NumberField(uint64_t(std::max(directories, 0)), kCountDigitsDirectories);
    AppendCStr(text, " ");
    AppendOwned(text, NumberField(uint64_t(std::max(files, 0)), kCountDigitsFiles));
    AppendCStr(text, " ");
    AppendOwned(text, SizeField(uint64_t(std::max<int64_t>(size, 0))));
    RcString ratio = RatioField(size, packed);
    // The blank is added for a ratio that has text, so the line does not end in a blank without
    // one.
    if (!ratio.IsEmpty()) AppendCStr(text, " ");
    AppendOwned(text, ratio);
    return text;
}
