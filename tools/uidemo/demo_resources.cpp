// The strip window logs where it drew each glyph and cell (client
// coordinates), so that a check can sample the pixels the X server shows.
#include "tools/uidemo/demo_resources.h"

#include <windows.h>

#include <cstring>

#include "foundation/text/rc_string.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/window/window_base.h"

namespace {

// Set before the window is made, because the constructor already logs through it.
DemoLogger g_Log;

constexpr int32_t kMargin = 10;
constexpr int32_t kGlyphGap = 1;
constexpr char kSampleText[] = "VELWIN 1.0 IQ:#,";

struct ShownCell {
    StripCell cell;
    const char* name;
};
// Drawn from left to right in this order; the names go into the log lines.
const ShownCell kShownCells[] = {
    {kCellSmallArrowLeft, "small-left"},       {kCellCheckMark, "check"},
    {kCellLargeArrowDown, "large-down"},       {kCellScrollBackActive, "back-active"},
    {kCellScrollBackDimmed, "back-dimmed"},    {kCellScrollForwardActive, "forward-active"},
    {kCellHeaderSymbol, "header"},
};

class StripWindow : public WindowBase {
public:
    explicit StripWindow(const RcString& title)
        : WindowBase(680, 40, 300, 120, &title, 0, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    // Draws and logs the whole page each time. The constructor calls it once itself, so the strip
    // must be loaded before a window is created.
    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        COLORREF background = 0;
        GetColourOfIndex(kColourHighlight, &background);
        g_Log("strip %d client %ld %ld background %02x%02x%02x", GetId(), origin.x, origin.y, GetRValue(background),
              GetGValue(background), GetBValue(background));
        SetColors(kNoColour, kColourHighlight, kPaneWindow);
        // The corners are inclusive, so width - 1 and height - 1 are the last pixels.
        FillRect(0, 0, width - 1, height - 1, kPaneWindow);
        int32_t x = kMargin;
        for (const char* c = kSampleText; *c; ++c) {
            // The cast keeps the index from going negative where char is signed.
            const BitmapCell* glyph = g_BitmapFont[static_cast<uint8_t>(*c)];
            // A character without a glyph takes no space and gets no log line.
            if (!glyph) continue;
            DrawBitmapCell(x, kMargin, glyph, kPaneWindow, kDrawMaskAndImage);
            g_Log("glyph %d %d %d %d", static_cast<uint8_t>(*c), x, kMargin, glyph->width);
            // A glyph 6 pixels wide at x 10 puts the next one at 17.
            x += glyph->width + kGlyphGap;
        }
        x = kMargin;
        // One margin below the text row: a font height of 12 would give 10 + 12 + 10 = 32.
        const int32_t cellTop = kMargin + kBitmapFontHeight + kMargin;
        for (const ShownCell& shown : kShownCells) {
            const BitmapCell* cell = g_StripCells[shown.cell];
            DrawBitmapCell(x, cellTop, cell, kPaneWindow, kDrawMaskAndImage);
            g_Log("stripcell %s %d %d %d %d", shown.name, x, cellTop, cell->width, cell->height);
            // Cells differ in width, so each starts a margin after the one before: a 16 pixel cell
            // at 10 is followed by one at 36.
            x += cell->width + kMargin;
        }
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) delete this;
        return 0;
    }
};

}  // namespace

bool OpenBitmapStripWindow(DemoLogger log) {
    g_Log = log;
    // Fills the glyph and cell tables that the constructor draws from; on failure no window is
    // created.
    if (!LoadBitmapStrip(GetModuleHandleA(nullptr), nullptr)) return false;
    AutoString title(RcString{});
    title.Get().InitCStr("Velwin demo bitmap strip");
    // The pointer is not kept: the window deletes itself on a close request, or main deletes it
    // through the window list.
    new StripWindow(title);
    return true;
}

// main calls this after the last window is gone, whichever page was shown, since the strip window
// draws from these cells.
void CloseBitmapStrip() { FreeBitmapStrip(); }
