// The display list: what each drawing operation records, what repaints
// replay, and pixels sampled from real device contexts.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/text/text_table.h"
#include "ui/drawing/ui_fonts.h"

namespace {

// Counts cells really drawn, as opposed to recorded. Tests set it to 0 just before the step they
// measure.
int g_CellDraws = 0;
void CountCellDraw(const BitmapCell*, HDC, int32_t, int32_t, intptr_t) { ++g_CellDraws; }
// Gives a fixed size without looking at the cell, which lets the tests pass a null cell.
void CellSize(const BitmapCell*, int32_t* width, int32_t* height) { *width = *height = 16; }

struct RecordView {
    int32_t kind, pane, left, top, right, bottom;
    intptr_t value1;
    std::string text;
};

// Copies the list from First up to the End marker, in drawing order. The copies stay valid when
// the window's list changes, but they do not follow it, so a test must call this again after each
// change. Text is asked for on text records alone.
std::vector<RecordView> Records(WindowBase* window) {
    std::vector<RecordView> out;
    DisplayList& list = window->GetDisplayList();
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next)
        out.push_back({r->kind, r->pane, r->left, r->top, r->right, r->bottom, r->value1,
                       r->kind == kDisplayText ? r->Text()->CStr() : ""});
    return out;
}

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

class DisplayListTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_CellDraws = 0;
        g_UiUpcalls.drawBitmapCell = CountCellDraw;
        g_UiUpcalls.getBitmapCellSize = CellSize;
    }
    ProbeWindow* NewWindow(uint32_t style = 0) {
        auto* window = new ProbeWindow(50, 50, 200, 150, style);
        Settle();
        return window;
    }
};

TEST_F(DisplayListTest, TextRecordsCopyTheTextAndUnderlineOnlyInsideIt) {
    ProbeWindow* window = NewWindow();
    // The accelerator is a zero-based index into the text. "Open" has indexes 0 to 3, so 3 adds an
    // underline and 4 does not, and -1 asks for none. An empty text records nothing, even with
    // index 0.
    struct Case {
        const char* text;
        int32_t accel;
        size_t records;  // the text and, when underlined, one fill
    } cases[] = {{"", 0, 0}, {"Open", -1, 1}, {"Open", 0, 2}, {"Open", 3, 2}, {"Open", 4, 1}, {"Open", 9, 1}};
    for (const Case& c : cases) {
        // Empties the list between cases. Removal takes records lying wholly inside the area, so
        // the area reaches far beyond the window on each side.
        window->RemoveRecordsInside(-1000, -1000, 1000, 1000, kPaneWindow);
        window->DrawText(5, 7, AutoString(Text(c.text)), c.accel, kPaneWindow);
        const std::vector<RecordView> records = Records(window);
        ASSERT_EQ(records.size(), c.records) << c.text << " " << c.accel;
        if (records.empty()) continue;
        EXPECT_EQ(records[0].kind, kDisplayText);
        EXPECT_EQ(records[0].text, c.text);
        EXPECT_EQ(records[0].left, 5);
        EXPECT_EQ(records[0].top, 7);
        EXPECT_GT(records[0].right, 5);
        if (c.records == 2) {
            EXPECT_EQ(records[1].kind, kDisplayFill);
            // Edges are inclusive, so an equal top and bottom means a line one pixel high.
            EXPECT_EQ(records[1].top, records[1].bottom);
            EXPECT_GT(records[1].top, records[0].top);
        }
    }
}

TEST_F(DisplayListTest, RemovalKeepsRecordsThatCrossTheBorder) {
    ProbeWindow* window = NewWindow();
    window->FillRect(10, 10, 20, 20, kPaneWindow);   // inside
    window->FillRect(15, 15, 40, 40, kPaneWindow);   // crosses
    window->FillRect(100, 100, 110, 110, kPaneWindow);  // outside
    // The fill from 10 to 20 lies inside 0 to 30 and goes. The one from 15 to 40 crosses the
    // border and must stay, because a later repaint still needs its part outside the area.
    window->ClearArea(0, 0, 30, 30, kPaneWindow);
    std::vector<RecordView> records = Records(window);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].left, 15);
    EXPECT_EQ(records[1].left, 100);
    // ClearArea erased the whole area all the same.
    EXPECT_EQ(GetPixel(window->GetDc(), 12, 12), ColourOf(kColourButtonFace));

    // Records meeting the area but not the keep area go.
    window->RemoveRecordsOutside(0, 0, 200, 200, 95, 95, 120, 120, kPaneWindow);
    // The first four numbers are the area and the next four the part to keep. The fill at 15 to 40
    // meets the area but not 95 to 120, so it goes; the one at 100 to 110 lies in the kept part.
    records = Records(window);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].left, 100);
}

TEST_F(DisplayListTest, ScrollingUpByARowDropsTheTopRowAndMovesTheRest) {
    ProbeWindow* window = NewWindow();
    const int32_t rowHeight = 10;
    // With inclusive edges, row 0 covers 0 to 9 and row 1 covers 10 to 19, so the rows neither
    // overlap nor leave a gap.
    for (int row = 0; row < 4; ++row) window->FillRect(0, row * rowHeight, 50, row * rowHeight + rowHeight - 1, kPaneWindow);
    window->FillRect(150, 0, 160, 5, kPaneWindow);  // outside the scrolled area
    // Moving up by 10 would put row 0 at -10 to -1, outside the area, so its record is dropped.
    // Rows 1 to 3 move to 0 to 29, which makes three row records plus the one outside.
    window->ScrollArea(0, 0, 60, 4 * rowHeight - 1, -rowHeight, kPaneWindow);
    const std::vector<RecordView> records = Records(window);
    ASSERT_EQ(records.size(), 4u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(records[row].top, row * rowHeight) << row;
        EXPECT_EQ(records[row].bottom, row * rowHeight + rowHeight - 1) << row;
    }
    // The fill at 150 lies right of the area's edge at 60, so it keeps its place and its position
    // in the list.
    EXPECT_EQ(records[3].left, 150);
    EXPECT_EQ(records[3].top, 0);
}

TEST_F(DisplayListTest, ColouredTextRunsTreatBlanksAsAnyColour) {
    ProbeWindow* window = NewWindow();
    // A run ends where the background or the colour of a visible character changes. In "ab cd" the
    // blank's colour 5 is ignored and it joins "ab"; in "  x" the leading blanks take the 3 of the
    // x. The third case splits on the background alone, though both letters have text colour 1.
    struct Case {
        const char* characters;
        std::vector<uint8_t> text, background;
        std::vector<std::pair<std::string, int32_t>> runs;  // text, text colour
    } cases[] = {
        {"ab cd", {1, 1, 5, 2, 2}, {0, 0, 0, 0, 0}, {{"ab ", 1}, {"cd", 2}}},
        {"  x", {7, 7, 3}, {0, 0, 0}, {{"  x", 3}}},
        {"ab", {1, 1}, {0, 2}, {{"a", 1}, {"b", 1}}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        window->RemoveRecordsInside(-1000, -1000, 1000, 1000, kPaneWindow);
        window->DrawColoredText(4, 4, c.characters, c.text.data(), c.background.data(), kPaneWindow);
        const std::vector<RecordView> records = Records(window);
        ASSERT_EQ(records.size(), c.runs.size()) << c.characters;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].text, c.runs[i].first) << c.characters;
            EXPECT_EQ(records[i].value1, c.runs[i].second) << c.characters;
        }
        if (c.runs.size() == 2 && c.runs[0].first == "ab ") {
            // The first run is three characters long, blank included, so the second starts three
            // fixed character widths right of 4.
            EXPECT_EQ(records[1].left, 4 + 3 * g_FontMetrics.fixedCharWidth);
        }
    }
}

TEST_F(DisplayListTest, NothingIsDrawnWhileMinimisedHiddenOrAwaitingLayout) {
    // These states hold back the drawing but not the recording: each case expects one record
    // whatever its draw count, so that a later repaint can show the cell.
    struct Case {
        uint32_t style;
        bool layoutPending;
        int draws;
    } cases[] = {
        {0, false, 1},
        {kStyleCreatedMinimized, false, 0},
        {kStyleCreatedHidden, false, 0},
        {0, true, 0},
        {kStyleAllDesktops, false, 1},
    };
    for (const Case& c : cases) {
        ProbeWindow* window = NewWindow(c.style);
        window->layoutPending_ = c.layoutPending;
        g_CellDraws = 0;
        window->DrawBitmapCell(3, 3, nullptr, kPaneWindow, -1);
        EXPECT_EQ(g_CellDraws, c.draws) << c.style << " " << c.layoutPending;
        EXPECT_EQ(Records(window).size(), 1u);  // kept for the next repaint
        delete window;
    }
    // A window the user minimised draws again only after it was restored.
    ProbeWindow* window = NewWindow();
    // Sends the same system command as the window menu, so the minimised state is reached by the
    // message route and not by a creation style as in the table.
    SendMessageA(window->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Settle();
    g_CellDraws = 0;
    window->DrawBitmapCell(3, 3, nullptr, kPaneWindow, -1);
    EXPECT_EQ(g_CellDraws, 0);
    SendMessageA(window->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle();
    // The record made while minimised is replayed here. Restoring may paint more than once, so the
    // test sets just a lower limit, then resets the count for the exact check that follows.
    EXPECT_GE(g_CellDraws, 1) << "the restored window repaints its records";
    g_CellDraws = 0;
    window->DrawBitmapCell(30, 3, nullptr, kPaneWindow, -1);
    EXPECT_EQ(g_CellDraws, 1);
}

TEST_F(DisplayListTest, PaintAreaReplaysOnlyThePanesRecordsInOrder) {
    ProbeWindow* window = NewWindow();
    ASSERT_NE(window->CreateSubWindow(1, 0, 0, 60, 60, kColourWindow), nullptr);
    ASSERT_NE(window->CreateSubWindow(2, 70, 0, 60, 60, kColourWindow), nullptr);
    window->SetColors(kNoColour, kColourBlack, 2);
    window->FillRect(0, 0, 19, 19, 2);
    window->SetColors(kNoColour, kColourWhite, 2);
    window->FillRect(10, 10, 29, 29, 2);  // later: paints over the first
    // This fill in pane 1 covers 0 to 39, including the sample at 35,35. If the replay for pane 2
    // took in other panes' records, that sample would show the highlight colour instead of the
    // background.
    window->SetColors(kNoColour, kColourHighlight, 1);
    window->FillRect(0, 0, 39, 39, 1);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen and not the memory context, because a new memory
    // context holds a monochrome bitmap and a match to that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Gives the pixels that no record covers a known colour, so an untouched spot can be told from
    // a painted one.
    FillWithBrush(memory, 0, 0, 63, 63, kColourButtonFace);
    // Records are in pane coordinates: pane 2 starts at 70 in the window, yet its fill at 0 to 19
    // lands at 0 to 19 in the target.
    window->PaintArea(0, 0, 59, 59, 2, memory);
    struct Sample {
        int x, y;
        int32_t colour;
    } samples[] = {{5, 5, kColourBlack}, {15, 15, kColourWhite}, {25, 25, kColourWhite}, {35, 35, kColourButtonFace}};
    for (const Sample& s : samples)
        EXPECT_EQ(GetPixel(memory, s.x, s.y), ColourOf(s.colour)) << s.x << "," << s.y;
    // GDI does not delete a bitmap that is still selected into a device context, so the old one is
    // put back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST_F(DisplayListTest, APaintWalkRestoresThePanesFont) {
    ProbeWindow* window = NewWindow();
    window->SelectFont(kFontFixed, kPaneWindow);
    window->DrawText(2, 2, AutoString(Text("fixed")), -1, kPaneWindow);
    window->SelectFont(kFontWindow, kPaneWindow);
    window->DrawText(2, 30, AutoString(Text("window")), -1, kPaneWindow);
    // Makes the pane's font differ from that of the last record. A walk that left the last
    // record's font selected would end with the window font, and the check below would fail.
    window->SelectFont(kFontFixed, kPaneWindow);
    window->PaintArea(0, 0, 199, 149, kPaneWindow, nullptr);
    EXPECT_EQ(GetCurrentObject(window->GetDc(), OBJ_FONT), g_FixedFont);
}

TEST_F(DisplayListTest, TheFocusFrameIsDrawnOnceAndRemovedByHiding) {
    ProbeWindow* window = NewWindow();
    HDC dc = window->GetDc();
    FillWithBrush(dc, 0, 0, 199, 149, kColourButtonFace);
    // Read back from the context instead of computed, so the later comparisons are with the colour
    // as the display really holds it.
    const COLORREF face = GetPixel(dc, 20, 10);
    window->ShowFocusFrame(20, 10, 60, 30);
    // If the frame is drawn by inverting pixels, a second drawing would wipe it out. The changed
    // pixel below shows that the repeated call left it standing.
    window->ShowFocusFrame(20, 10, 60, 30);  // the same frame: nothing changes
    const COLORREF framed = GetPixel(dc, 20, 10);
    EXPECT_NE(framed, face);
    // The stored right edge is exclusive, one past the 60 that was passed in.
    EXPECT_EQ(window->GetFocusFrame().right, 61);
    window->HideFocusFrame(20, 10, 60, 30);
    EXPECT_EQ(GetPixel(dc, 20, 10), face);
    // A left edge of -1 marks that no frame is shown.
    EXPECT_EQ(window->GetFocusFrame().left, -1);
}

TEST_F(DisplayListTest, BevelsAndBandsAreFramesOfFills) {
    ProbeWindow* window = NewWindow();
    window->DrawBevel(10, 10, 50, 40, 1, kPaneWindow);
    window->SetColors(kNoColour, kColourBlack, kPaneWindow);
    window->DrawFrameBands(60, 10, 100, 40, 2, 3, kPaneWindow);
    const std::vector<RecordView> records = Records(window);
    // Each frame is recorded as four fills, one for each side, with the bevel's in front because
    // it was drawn first.
    ASSERT_EQ(records.size(), 8u);
    // Sunken: dark top and left, light bottom and right.
    EXPECT_EQ(records[0].value1, kColourButtonShadow);
    EXPECT_EQ(records[1].value1, kColourButtonShadow);
    EXPECT_EQ(records[2].value1, kColourButtonHighlight);
    EXPECT_EQ(records[3].value1, kColourButtonHighlight);
    HDC dc = window->GetDc();
    EXPECT_EQ(GetPixel(dc, 30, 10), ColourOf(kColourButtonShadow));
    EXPECT_EQ(GetPixel(dc, 50, 25), ColourOf(kColourButtonHighlight));
    // Bands: top 3 rows, sides 2 columns.
    EXPECT_EQ(GetPixel(dc, 80, 12), ColourOf(kColourBlack));
    EXPECT_EQ(GetPixel(dc, 61, 25), ColourOf(kColourBlack));
    // The left band takes columns 60 and 61, so 62 is the first column inside the frame and must
    // stay unpainted.
    EXPECT_NE(GetPixel(dc, 62, 25), ColourOf(kColourBlack));
}

TEST_F(DisplayListTest, APlusBoxBrushClosesAtAnyPosition) {
    ProbeWindow* window = NewWindow();
    HDC dc = window->GetDc();
    const COLORREF border = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
    // Neither origin is a multiple of 8. A pattern brush tiles from the context's brush origin, so
    // the box would appear shifted unless that origin follows the rectangle's corner.
    for (int origin : {13, 37}) {
        FillWithBrush(dc, origin, origin, origin + 8, origin + 8, kColourPlusBox);
        EXPECT_EQ(GetPixel(dc, origin, origin + 5), border) << origin;
        EXPECT_EQ(GetPixel(dc, origin + 8, origin + 8), border) << origin;  // the next cell's corner
        EXPECT_EQ(GetPixel(dc, origin + 4, origin + 2), mark) << origin;
        EXPECT_EQ(GetPixel(dc, origin + 2, origin + 4), mark) << origin;
    }
}

TEST_F(DisplayListTest, TextBlocksRightAlignSecondColumns) {
    ProbeWindow* window = NewWindow();
    const std::string separator = GetText(1450).CStr();
    // The text below is built on the separator being a single character, so a text table that says
    // otherwise stops the test.
    ASSERT_EQ(separator.size(), 1u);
    // Each of the two lines has a left part and, after the separator and \r, a right part. That
    // gives four records, with the right parts at indexes 1 and 3.
    const std::string text = "Name" + separator + "\rValue\nLonger name" + separator + "\rV";
    window->DrawTextBlock(10, 10, AutoString(Text(text.c_str())), -1);
    const std::vector<RecordView> records = Records(window);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].text, "Value");
    EXPECT_EQ(records[3].text, "V");
    // Both right parts end at the block's right edge.
    EXPECT_EQ(records[1].right, records[3].right);
    // The block starts at 10 and the right edge is inclusive, hence the added 1 to get a width.
    EXPECT_EQ(records[3].right - 10 + 1, GetTextBlockWidth(AutoString(Text(text.c_str()))));
}

}  // namespace
