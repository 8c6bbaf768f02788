/*
 * Shows centred lines of text in a small window that the creator keeps and deletes. Each window
 * gets its size and style from FrameOver and is then built by the private constructor, which draws
 * the lines and adds the button if asked. A press on Cancel or a request to close only sets a
 * flag; the creator has to poll IsCancelled and end its work itself.
 */
#include "ui/boxes/info_window.h"

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/label_widths.h"

namespace {

constexpr uint32_t kInfoStyle = kStyleNoSystemMenu | kStyleNoMinimizeBox;
constexpr uint32_t kBlockerStyle = kInfoStyle | kStyleCreatedHidden;
constexpr int32_t kInfoBackground = 10;
constexpr int32_t kInfoForeground = 9;
constexpr int32_t kCancelButtonId = 0;
constexpr int kTextCancel = 2;

int32_t ClientWidthOf(const RcString& lines) { return lines.MaxLineWidth() + 2 * g_FontMetrics.blankWidth; }

// The two extra lines are the margins above and below: three lines of text make a height of five,
// with the text starting at line heights 1 to 3.
int32_t LinesHeight(const RcString& lines) { return (lines.CountLines() + 2) * g_FontMetrics.lineHeight; }

// The button is lineHeight + 8 high and stands 2 pixels above the lower edge, as the constructor
// places it; the two have to change together.
int32_t ButtonRowHeight(bool withButton) { return withButton ? g_FontMetrics.lineHeight + 8 + 2 : 0; }

}  // namespace

InfoWindow::Frame InfoWindow::FrameOver(const RcString& lines, WindowBase* owner, bool withButton) {
    Frame frame = {kBoxDefaultCentre, kBoxDefaultCentre, ClientWidthOf(lines),
                   LinesHeight(lines) + ButtonRowHeight(withButton), withButton ? kInfoStyle : kBlockerStyle, -1};
    if (owner) {
        frame.x = owner->GetLeft() + (owner->GetClientWidth() - frame.width) / 2;
        frame.y = owner->GetTop() + (owner->GetClientHeight() - frame.height) / 2;
        frame.desktop = owner->GetDesktop();
    }
    return frame;
}

InfoWindow::InfoWindow(const RcString& lines, WindowBase* owner, bool withButton)
    : InfoWindow(lines, FrameOver(lines, owner, withButton), owner, withButton) {}

InfoWindow* InfoWindow::NewInRect(const RcString& lines, int32_t x, int32_t y, int32_t width, int32_t height) {
    Frame frame = FrameOver(lines, nullptr, false);
    frame.x = x + (width - frame.width) / 2;
    frame.y = y + (height - LinesHeight(lines)) / 2;
    // FrameOver gives a window without a button the hidden style, but this notice is meant to be
    // seen.
    frame.style = kInfoStyle;
    return new InfoWindow(lines, frame, nullptr, false);
}

InfoWindow::InfoWindow(const RcString& lines, const Frame& frame, WindowBase* owner, bool withButton)
    : WindowBase(frame.x, frame.y, frame.width, frame.height, &GetText(kTextBoxTitle), frame.style, kIconDialog,
                 kNoHelpContext, frame.desktop),
      lockReturned_(true),
      cancelled_(false) {
    SetModalOwner(owner);
    SetColors(kInfoBackground, kInfoForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    const int32_t count = lines.CountLines();
    for (int32_t i = 0; i < count; ++i) {
        AutoString line(lines.GetLine(i));
        DrawText((frame.width - TextWidth(line)) / 2, (i + 1) * g_FontMetrics.lineHeight, line, -1, kPaneWindow);
    }
    if (withButton) {
        const int32_t buttonHeight = g_FontMetrics.lineHeight + 8;
        const int32_t buttonWidth = g_LabelWidths[kCancelLabelGroup] + g_FontMetrics.blankWidth + 8;
        const BoxButtonPlace place = {(frame.width - buttonWidth) / 2, frame.height - buttonHeight - 2, buttonWidth,
                                      buttonHeight, kCancelButtonId};
        g_BoxControlMakers.pushButton(this, place, GetText(kTextCancel), kBoxButtonFlags);
    }
    // The button works while the creator goes on.
    FinishConstruction();
}

int InfoWindow::OnEvent(const ControlEvent& event) {
    if (event.id == kCancelButtonId || event.id == kEventCloseRequest) cancelled_ = true;
    return 0;
}

InfoWindow::~InfoWindow() {
    // The constructor leaves lockReturned_ true, so the lock is taken again here before the owner
    // is released.
    if (lockReturned_) Lock().LockRecursive();
    ReleaseModalOwner();
}
