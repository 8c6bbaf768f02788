/*
 * Implements the drawing half of WindowBase on top of a retained display list. A drawing method
 * builds a record from the pane's current colours and font, and AppendAndDraw links it into the
 * list and draws it if the window draws at once. PaintArea later replays the records that meet the
 * damaged area, in the order they were added. Removing, clearing and scrolling must therefore keep
 * records and pixels in step. The focus frame stands outside the list: it is drawn by inverting
 * pixels, and focusFrame_ remembers where.
 */
#include "ui/window/window_base.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/ui_upcalls.h"

namespace {

// The one-character text that splits a line of a text block into columns.
constexpr int kTextColumnSeparator = 1450;
// Drawn where an icon id is missing from the icon store.
constexpr int32_t kIconMissing = 9029;

int32_t TextWidthOf(HDC dc, const char* text, int32_t length) {
    if (length <= 0) return 0;
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size.cx;
}

// Copies count characters into a new heap string that the caller owns. DrawColoredText passes it
// on to DrawTextOwned, whose record frees it through DisplayRecord::Unlink.
RcString* NewRunString(const char* characters, int32_t count) {
    RcString run;
    run.InitBuffer(characters, count);
    RcString* owned = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    *owned = run;
    return owned;
}

// Converts window coordinates to those of a child placed at dx, dy: a left edge of 50 in a child
// at x 40 becomes 10.
RECT MovedBy(const RECT& frame, int32_t dx, int32_t dy) {
    return RECT{frame.left - dx, frame.top - dy, frame.right - dx, frame.bottom - dy};
}

// A line of a text block split at the column separator.
struct BlockLine {
    const char* text;
    int32_t length;
    int32_t separator;     // index of the separator, -1 none
    int32_t rightStart;    // first character of the right part
    bool rightAligned;
};

// Splits at the first separator only; later ones stay in the right part. A '\r' straight after it
// asks for right alignment and is skipped. With '|' standing for the separator, "Name|\r12" has
// separator 4 and rightStart 6, which leaves the 2 characters "12".
BlockLine SplitBlockLine(const char* text, int32_t length) {
    const RcString& separatorText = GetText(kTextColumnSeparator);
    const char separator = separatorText.GetLength() > 0 ? separatorText.text[0] : '\0';
    BlockLine line = {text, length, -1, length, false};
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == separator) {
            line.separator = i;
            line.rightStart = i + 1;
            if (i + 1 < length && text[i + 1] == '\r') {
                line.rightAligned = true;
                line.rightStart = i + 2;
            }
            break;
        }
    return line;
}

// Calls visit(line) for every '\n'-separated line of the text.
template <typename Visit>
void ForEachLine(const RcString& text, Visit visit) {
    int32_t start = 0;
    // Running to the length itself also delivers the last line, which has no '\n' after it. An
    // empty text gives one empty line, and "a\n" gives "a" and an empty line.
    for (int32_t i = 0; i <= text.GetLength(); ++i)
        if (i == text.GetLength() || text.text[i] == '\n') {
            visit(SplitBlockLine(text.text + start, i - start));
            start = i + 1;
        }
}

struct BlockWidths {
    int32_t widestPlain;  // lines without separator
    int32_t widestLeft;   // -1 when no line has a separator
    int32_t widestRightAligned;
    int32_t widestRight;  // right parts, aligned or not
};

// Widths are taken in the font selected in dc, so the caller must have the drawing font selected.
// Empty lines add nothing. Even an empty left part raises widestLeft from -1 to 0, which marks the
// block as having columns.
BlockWidths MeasureBlock(HDC dc, const RcString& text) {
    BlockWidths widths = {0, -1, 0, 0};
    ForEachLine(text, [&](const BlockLine& line) {
        if (line.length == 0) return;
        if (line.separator < 0) {
            widths.widestPlain = std::max(widths.widestPlain, TextWidthOf(dc, line.text, line.length));
            return;
        }
        widths.widestLeft = std::max(widths.widestLeft, TextWidthOf(dc, line.text, line.separator));
        const int32_t right = TextWidthOf(dc, line.text + line.rightStart, line.length - line.rightStart);
        widths.widestRight = std::max(widths.widestRight, right);
        if (line.rightAligned) widths.widestRightAligned = std::max(widths.widestRightAligned, right);
    });
    return widths;
}

}  // namespace

// Returns null for a pane that does not exist; callers then keep the record but skip the drawing.
HDC WindowBase::PaneDc(int32_t pane) const {
    if (pane == kPaneWindow) return dc_;
    SubWindow* sub = GetSubWindow(pane);
    return sub ? sub->dc : nullptr;
}

// Gives pointers to the live state, so callers can change it as well as read it. For a missing
// pane they point to the window's own state and are therefore not null.
void WindowBase::PaneState(int32_t pane, int32_t** background, int32_t** foreground, int32_t** font) {
    SubWindow* sub = pane == kPaneWindow ? nullptr : GetSubWindow(pane);
    *background = sub ? &sub->background : &background_;
    *foreground = sub ? &sub->foreground : &foreground_;
    *font = sub ? &sub->font : &font_;
}

// kNoColour leaves a colour unchanged, so this call cannot set a transparent background.
void WindowBase::SetColors(int32_t background, int32_t foreground, int32_t pane) {
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    if (background != kNoColour) *bg = background;
    if (foreground != kNoColour) *fg = foreground;
}

// Selects the font and records its index together: DrawRecord skips the selection when the
// recorded index already matches.
void WindowBase::SelectFont(int32_t fontIndex, int32_t pane) {
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    HDC dc = PaneDc(pane);
    if (dc) SelectObject(dc, FontOfIndex(fontIndex));
    *font = fontIndex;
}

DisplayRecord* WindowBase::NewRecord(int32_t kind, int32_t pane, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) {
    // Value initialisation zeroes value4, so a text record without a text yet has nothing to free.
    // The links to itself let Unlink work even before the record joins a list.
    DisplayRecord* record = new DisplayRecord{};
    record->next = record->prev = record;
    record->kind = kind;
    record->pane = pane;
    record->left = left;
    record->top = top;
    record->right = right;
    record->bottom = bottom;
    return record;
}

// Hands the record over to the list. It is stored even if nothing can be drawn now, and PaintArea
// shows it later. Both steps share one no-switch region, so no other task meets the record between
// them.
void WindowBase::AppendAndDraw(DisplayRecord* record) {
    EnterNoSwitch();
    displayList_.Append(record);
    HDC dc = PaneDc(record->pane);
    if (DrawsAtOnce() && dc) DrawRecord(*record, dc, record->pane);
    LeaveNoSwitch();
}

// Draws at the record's own position and does not clip to the damaged area. Cells and icons are
// held by plain pointer and must outlive the records that name them, since each repaint uses them
// again.
void WindowBase::DrawRecord(const DisplayRecord& record, HDC dc, int32_t pane) {
    switch (record.kind) {
    case kDisplayFill:
        FillWithBrush(dc, record.left, record.top, record.right, record.bottom, static_cast<int32_t>(record.value1));
        break;
    case kDisplayText: {
        int32_t *bg, *fg, *font;
        PaneState(pane, &bg, &fg, &font);
        const int32_t wanted = static_cast<int32_t>(record.value3);
        // The recorded font describes only the pane's own device context. Any other context, such
        // as one passed to PaintArea, gets its font selected each time.
        if (*font != wanted || dc != PaneDc(pane)) {
            SelectObject(dc, FontOfIndex(wanted));
            *font = wanted;
        }
        const RcString* text = record.Text();
        TextOutColored(dc, record.left, record.top, text->CStr(), text->GetLength(),
                       static_cast<int32_t>(record.value1), static_cast<int32_t>(record.value2));
        break;
    }
    case kDisplayBitmapCell:
        g_UiUpcalls.drawBitmapCell(reinterpret_cast<const BitmapCell*>(record.value1), dc, record.left, record.top,
                                   record.value2);
        break;
    case kDisplayIcon:
        g_UiUpcalls.drawIconRecord(reinterpret_cast<const IconRecord*>(record.value1), dc, record.left, record.top,
                                   record.right - record.left + 1, record.bottom - record.top + 1);
        break;
    case kDisplayImageListIcon:
        if (HIMAGELIST list = g_UiUpcalls.smallImageList())
            ImageList_Draw(list, static_cast<int>(record.value1), dc, record.left, record.top, ILD_TRANSPARENT);
        break;
    default:
        break;
    }
}

void WindowBase::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane) {
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    DisplayRecord* record = NewRecord(kDisplayFill, pane, left, top, right, bottom);
    // Fills use the foreground colour, so callers choose it with SetColors beforehand.
    record->value1 = *fg;
    AppendAndDraw(record);
}

// Stores a copy of the text and, for a valid accelPosition, a second record that underlines that
// character. The line is a fill in the text colour, so it is repainted from the list like the text
// itself.
void WindowBase::DrawText(int32_t x, int32_t y, const RcString& text, int32_t accelPosition, int32_t pane) {
    if (text.IsEmpty()) return;
    DrawTextOwned(x, y, NewStringCopy(text), pane);
    if (accelPosition < 0 || accelPosition >= text.GetLength()) return;
    HDC dc = PaneDc(pane);
    if (!dc) return;
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    // The widths of the text before and through the character give the ends of the line. At
    // position 0 the first is 0 and the second is the width of the first character.
    const int32_t x0 = TextWidthOf(dc, text.CStr(), accelPosition);
    const int32_t x1 = TextWidthOf(dc, text.CStr(), accelPosition + 1);
    // Height minus descent is the baseline: with height 13 and descent 3 the line lies at y + 11.
    const int32_t underline = y + (metrics.tmHeight - metrics.tmDescent) + 1;
    FillRect(x + x0, underline, x + x1, underline, pane);
}

// Takes ownership of text in every case: an empty one is deleted at once, any other belongs to the
// new record. The current colours and font are copied into the record, so later changes to the
// pane do not alter it.
void WindowBase::DrawTextOwned(int32_t x, int32_t y, RcString* text, int32_t pane) {
    if (text->IsEmpty()) {
        DeleteString(text);
        return;
    }
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    HDC dc = PaneDc(pane);
    SIZE size = {0, 0};
    if (dc) {
        // The extent belongs to the record's font, which may not be selected yet.
        HGDIOBJ old = SelectObject(dc, FontOfIndex(*font));
        GetTextExtentPoint32A(dc, text->CStr(), text->GetLength(), &size);
        if (old) SelectObject(dc, old);
    }
    // Record edges are inclusive: a text 20 pixels wide at x 10 covers 10 to 29.
    DisplayRecord* record = NewRecord(kDisplayText, pane, x, y, x + size.cx - 1, y + size.cy - 1);
    record->value1 = *fg;
    record->value2 = *bg;
    record->value3 = *font;
    record->value4 = reinterpret_cast<intptr_t>(text);
    AppendAndDraw(record);
}

// Joins neighbouring characters of equal colours into runs and adds one text record for each. The
// pane keeps the fixed font and the last run's colours afterwards. Positions rely on all
// characters having fixedCharWidth.
void WindowBase::DrawColoredText(int32_t x, int32_t y, const char* characters, const uint8_t* textColours,
                                 const uint8_t* backgroundColours, int32_t pane) {
    SelectFont(kFontFixed, pane);
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    const int32_t length = static_cast<int32_t>(strlen(characters));
    int32_t start = 0;
    while (start < length) {
        const uint8_t background = backgroundColours[start];
        // A blank takes any text colour: the run's colour is its first
        // non-blank character's.
        int32_t colour = -1;
        int32_t end = start;
        // With one background, "ab cd" and text colour 1 for a, b and c but 3 for d gives the runs
        // "ab c" and "d"; the second is drawn 4 character widths to the right. The first character
        // always fits its own run, so each pass moves on.
        while (end < length && backgroundColours[end] == background) {
            if (characters[end] != ' ') {
                if (colour == -1)
                    colour = textColours[end];
                else if (textColours[end] != colour)
                    break;
            }
            ++end;
        }
        // A run of blanks alone has no colour of its own and keeps the pane's current one.
        SetColors(background, colour == -1 ? *fg : colour, pane);
        DrawTextOwned(x + start * g_FontMetrics.fixedCharWidth, y,
                      NewRunString(characters + start, end - start), pane);
        start = end;
    }
}

// Measures the whole block first, because the second column starts at the same x on every line
// that has one. Draws into the window itself, not a child pane.
void WindowBase::DrawTextBlock(int32_t x, int32_t y, const RcString& text, int32_t accelPosition) {
    const BlockWidths widths = MeasureBlock(dc_, text);
    const int32_t lineHeight = g_FontMetrics.lineHeight;
    // Used only when some line has a separator; otherwise widestLeft is -1 and each line is drawn
    // whole.
    const int32_t column2 = x + widths.widestLeft + g_FontMetrics.blankWidth;
    ForEachLine(text, [&](const BlockLine& line) {
        // An empty line takes half a line height, so it works as a small paragraph gap.
        if (line.length == 0) {
            y += lineHeight / 2;
            return;
        }
        if (widths.widestLeft < 0 || line.separator < 0) {
            DrawText(x, y, AutoString([&] {
                         RcString part;
                         part.InitBuffer(line.text, line.length);
                         return part;
                     }()),
                     accelPosition, kPaneWindow);
        } else {
            AutoString left(RcString{});
            left.Get().InitBuffer(line.text, line.separator);
            AutoString right(RcString{});
            right.Get().InitBuffer(line.text + line.rightStart, line.length - line.rightStart);
            DrawText(x, y, left, accelPosition, kPaneWindow);
            // Shorter right-aligned parts are pushed right by the difference. With column2 at 74
            // and a widest part of 40, a part 25 wide starts at 89, and both end at 113.
            int32_t rightX = column2;
            if (line.rightAligned)
                rightX += widths.widestRightAligned - TextWidthOf(dc_, right.CStr(), right->GetLength());
            DrawText(rightX, y, right, accelPosition, kPaneWindow);
        }
        y += lineHeight;
    });
}

// Measures on the screen in the window font, so it needs no window, but the fonts must exist. A
// left column of 60, a right one of 40 and a blank of 4 give 104, which wins over a plain line of
// 90.
int32_t GetTextBlockWidth(const RcString& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, g_WindowFont);
    const BlockWidths widths = MeasureBlock(dc, text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // widestLeft is -1 without columns and must not shorten the sum. The blank between columns is
    // added only when one of them has a width.
    int32_t columns = std::max<int32_t>(widths.widestLeft, 0) + widths.widestRight;
    if (columns != 0) columns += g_FontMetrics.blankWidth;
    return std::max(widths.widestPlain, columns);
}

void WindowBase::DrawImageListIcon(int32_t imageIndex, int32_t x, int32_t y, int32_t pane) {
    // The record's size follows the system's small-icon size, so that area tests match what the
    // image list draws.
    const int32_t width = GetSystemMetrics(SM_CXSMICON);
    const int32_t height = GetSystemMetrics(SM_CYSMICON);
    DisplayRecord* record = NewRecord(kDisplayImageListIcon, pane, x, y, x + width - 1, y + height - 1);
    record->value1 = imageIndex;
    AppendAndDraw(record);
}

void WindowBase::DrawBitmapCell(int32_t x, int32_t y, const BitmapCell* cell, int32_t pane, intptr_t rasterMode) {
    int32_t width = 0, height = 0;
    // The size is needed for the record's edges: a cell 7 pixels wide at x 10 covers 10 to 16. The
    // cell itself is not copied.
    g_UiUpcalls.getBitmapCellSize(cell, &width, &height);
    DisplayRecord* record = NewRecord(kDisplayBitmapCell, pane, x, y, x + width - 1, y + height - 1);
    record->value1 = reinterpret_cast<intptr_t>(cell);
    record->value2 = rasterMode;
    AppendAndDraw(record);
}

void WindowBase::DrawIconSized(int32_t x, int32_t y, int32_t width, int32_t height, const IconRecord* icon,
                               int32_t pane) {
    DisplayRecord* record = NewRecord(kDisplayIcon, pane, x, y, x + width - 1, y + height - 1);
    record->value1 = reinterpret_cast<intptr_t>(icon);
    AppendAndDraw(record);
}

bool WindowBase::CanDrawIconById(int32_t iconId) {
    return g_UiUpcalls.findIcon(iconId) != nullptr || g_UiUpcalls.findIcon(kIconMissing) != nullptr;
}

void WindowBase::DrawIconById(int32_t x, int32_t y, int32_t width, int32_t height, int32_t iconId, int32_t pane) {
    const IconRecord* icon = g_UiUpcalls.findIcon(iconId);
    if (!icon) icon = g_UiUpcalls.findIcon(kIconMissing);
    DrawIconSized(x, y, width, height, icon, pane);
}

// Removes records lying wholly inside the area and leaves the pixels alone. A record that reaches
// over an edge stays, because part of it is still needed.
void WindowBase::RemoveRecordsInside(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane) {
    EnterNoSwitch();
    for (DisplayRecord* record = displayList_.First(); record != displayList_.End();) {
        // Fetched before Free, which deletes the record.
        DisplayRecord* next = record->next;
        if (record->pane == pane && record->LiesInside(left, top, right, bottom)) DisplayList::Free(record);
        record = next;
    }
    LeaveNoSwitch();
}

// Drops records that touch the area but not the part to keep. A record touching both stays whole,
// even where it reaches out of the kept part.
void WindowBase::RemoveRecordsOutside(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t keepLeft,
                                      int32_t keepTop, int32_t keepRight, int32_t keepBottom, int32_t pane) {
    EnterNoSwitch();
    for (DisplayRecord* record = displayList_.First(); record != displayList_.End();) {
        DisplayRecord* next = record->next;
        if (record->pane == pane && record->Meets(left, top, right, bottom) &&
            !record->Meets(keepLeft, keepTop, keepRight, keepBottom))
            DisplayList::Free(record);
        record = next;
    }
    LeaveNoSwitch();
}

// Changes pixels only, so the records in the area will be painted again by the next PaintArea.
// Does nothing unless the window is shown normally.
void WindowBase::EraseArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane, int32_t colour) {
    if (showState_ != kShowNormal) return;
    HDC dc = PaneDc(pane);
    if (!dc) return;
    // kNoColour means the pane's own erase colour, or the button face for the window itself.
    if (colour == kNoColour) {
        SubWindow* sub = pane == kPaneWindow ? nullptr : GetSubWindow(pane);
        colour = sub ? sub->eraseColour : kColourButtonFace;
    }
    FillWithBrush(dc, left, top, right, bottom, colour);
}

void WindowBase::ClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane) {
    // With the records gone, a later repaint does not bring the cleared content back.
    RemoveRecordsInside(left, top, right, bottom, pane);
    EraseArea(left, top, right, bottom, pane, kNoColour);
}

// Moves the pixels and the records of an area by dy, where negative values move up. The caller
// then adds records for the strip that was uncovered.
void WindowBase::ScrollArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dy, int32_t pane) {
    EnterNoSwitch();
    HWND paneWindow = pane == kPaneWindow ? handle_ : (GetSubWindow(pane) ? GetSubWindow(pane)->handle : nullptr);
    if (showState_ == kShowNormal && paneWindow) {
        // Pending paint is done first, while pixels and records still agree on the old positions.
        UpdateWindow(paneWindow);
        // Takes only the rows that remain in the area, with exclusive right and bottom edges. For
        // rows 0 to 99 and dy -10 it covers 10 to 99, and for dy 10 it covers 0 to 89.
        RECT source = {left, dy > 0 ? top : top - dy, right + 1, (dy < 0 ? bottom : bottom - dy) + 1};
        ScrollWindow(paneWindow, 0, dy, &source, nullptr);
        // The caller draws the uncovered strip itself with new records.
        RECT strip = dy < 1 ? RECT{left, bottom + dy + 1, right + 1, bottom + 1} : RECT{left, top, right + 1, top + dy};
        // ScrollWindow marks the uncovered rows as invalid; validating them avoids an extra paint.
        // For rows 0 to 99 the strip is 90 to 99 with dy -10 and 0 to 9 with dy 10.
        ValidateRect(paneWindow, &strip);
    }
    for (DisplayRecord* record = displayList_.First(); record != displayList_.End();) {
        DisplayRecord* next = record->next;
        if (record->pane == pane && record->Meets(left, top, right, bottom)) {
            record->top += dy;
            record->bottom += dy;
            // Only records that have left the area entirely are freed. With rows 0 to 99 and dy
            // -10, a record at 0 to 8 moves to -10 to -2 and goes, while one at 5 to 17 moves to
            // -5 to 7 and stays.
            if (record->top > bottom || record->bottom < top) DisplayList::Free(record);
        }
        record = next;
    }
    LeaveNoSwitch();
}

// Replays the pane's records that meet the area. A null dc stands for the pane's own context. The
// no-switch region keeps the list from changing while it is walked.
void WindowBase::PaintArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane, HDC dc) {
    EnterNoSwitch();
    if (!dc) dc = PaneDc(pane);
    int32_t *bg, *fg, *font;
    PaneState(pane, &bg, &fg, &font);
    const int32_t fontBefore = *font;
    if (dc) {
        for (DisplayRecord* record = displayList_.First(); record != displayList_.End(); record = record->next) {
            if (record->pane != pane || !record->Meets(left, top, right, bottom)) continue;
            DrawRecord(*record, dc, pane);
        }
        // DrawRecord may have changed both the selected font and the recorded index. Both are put
        // back, or later drawing would use the wrong font.
        SelectObject(dc, FontOfIndex(fontBefore));
        *font = fontBefore;
        // A left edge of -1 means that no frame is shown; HideFocusFrame leaves it so.
        if (focusFrame_.left != -1) {
            SubWindow* sub = pane == kPaneWindow ? nullptr : GetSubWindow(pane);
            if (!sub) {
                DrawFocusFrame(dc_, focusFrame_);
            } else {
                const bool meetsX = (focusFrame_.left >= sub->x && focusFrame_.left <= sub->x + sub->width) ||
                                    (focusFrame_.right >= sub->x && focusFrame_.right <= sub->x + sub->width);
                const bool meetsY = (focusFrame_.top >= sub->y && focusFrame_.top <= sub->y + sub->height) ||
                                    (focusFrame_.bottom >= sub->y && focusFrame_.bottom <= sub->y + sub->height);
                if (meetsX || meetsY) DrawFocusFrame(sub->dc, MovedBy(focusFrame_, sub->x, sub->y));
            }
        }
    }
    LeaveNoSwitch();
}

// Inverts the frame in the window and in the child panes it may cross, each in its own
// coordinates. A second call with the same focusFrame_ takes it away again.
void WindowBase::XorFocusFrame() {
    if (dc_) DrawFocusFrame(dc_, focusFrame_);
    for (SubWindow* sub : subWindows_) {
        if (!sub || !sub->dc) continue;
        // One edge within the pane's range on either axis is enough, as parts outside the pane are
        // clipped. A frame that encloses the pane on both axes has no edge to show inside it.
        const bool meetsX = (focusFrame_.left >= sub->x && focusFrame_.left < sub->x + sub->width) ||
                            (focusFrame_.right >= sub->x && focusFrame_.right < sub->x + sub->width);
        const bool meetsY = (focusFrame_.top >= sub->y && focusFrame_.top < sub->y + sub->height) ||
                            (focusFrame_.bottom >= sub->y && focusFrame_.bottom < sub->y + sub->height);
        if (meetsX || meetsY) DrawFocusFrame(sub->dc, MovedBy(focusFrame_, sub->x, sub->y));
    }
}

void WindowBase::ShowFocusFrame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The parameters are inclusive while a RECT excludes its right and bottom edges, hence the +
    // 1.
    const RECT frame = {left, top, right + 1, bottom + 1};
    // Showing the same frame twice would invert it away. A frame at another place must be hidden
    // by the caller first, because its position is overwritten here.
    if (EqualRect(&frame, &focusFrame_)) return;
    focusFrame_ = frame;
    XorFocusFrame();
}

// The edges must be those given to ShowFocusFrame, since only inverting the same pixels restores
// them.
void WindowBase::HideFocusFrame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    focusFrame_ = {left, top, right + 1, bottom + 1};
    XorFocusFrame();
    // Set after the drawing, which still needs the real edge. It also makes a later ShowFocusFrame
    // with the same edges draw again.
    focusFrame_.left = -1;
}

// The horizontal bands own the corners, so no pixel is filled twice. For 0 to 9 both ways,
// sideWidth 2 and bandHeight 3, the bands take rows 0 to 2 and 7 to 9, and the sides take rows 3
// to 6.
void WindowBase::DrawFrameBands(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sideWidth,
                                int32_t bandHeight, int32_t pane) {
    FillRect(left, top, right, top + bandHeight - 1, pane);
    FillRect(left, bottom - bandHeight + 1, right, bottom, pane);
    FillRect(left, top + bandHeight, left + sideWidth - 1, bottom - bandHeight, pane);
    FillRect(right - sideWidth + 1, top + bandHeight, right, bottom - bandHeight, pane);
}

// The top right and bottom left corner pixels take the bottom-right colour. The pane's foreground
// stays at that colour afterwards, so callers must set their own before drawing on.
void WindowBase::DrawTwoToneFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t topLeftColour,
                                  int32_t bottomRightColour, int32_t pane) {
    SetColors(kNoColour, topLeftColour, pane);
    FillRect(left, top, right - 1, top, pane);
    FillRect(left, top + 1, left, bottom - 1, pane);
    SetColors(kNoColour, bottomRightColour, pane);
    FillRect(left, bottom, right, bottom, pane);
    FillRect(right, top, right, bottom - 1, pane);
}

// Light seems to fall from the top left: a raised edge is bright there and dark at the bottom
// right, and a sunken one is the reverse.
void WindowBase::DrawBevel(int32_t left, int32_t top, int32_t right, int32_t bottom, int sunken, int32_t pane) {
    if (sunken)
        DrawTwoToneFrame(left, top, right, bottom, kColourButtonShadow, kColourButtonHighlight, pane);
    else
        DrawTwoToneFrame(left, top, right, bottom, kColourButtonHighlight, kColourButtonShadow, pane);
}
