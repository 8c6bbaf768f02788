/*
 * Computes the positions of the parts of a message box and a confirm box by integer arithmetic on
 * the caller's measures. Both layouts first place icon and text through LayOutContent, then widen
 * the box if the buttons need more room and stack the rows under the content. Nothing is kept
 * between calls; the results go into the caller's layout struct.
 */
#include "ui/boxes/box_layout.h"

#include <algorithm>

namespace {

// The height of a text block: an empty line counts half.
int32_t TextHeight(const BoxMetrics& metrics, const BoxText& text) {
    // With a line height of 16, three lines of which one is empty take 3 * 16 - 8 = 40.
    return text.lines * metrics.lineHeight - text.emptyLines * (metrics.lineHeight / 2);
}

// The icon and the text beside it, from the top left margin; the content's
// height is the taller of the two, each centred on it.
struct BoxContent {
    int32_t iconX, iconY, textX, textY;
    int32_t right, bottom;  // the content's right and bottom edge
};

BoxContent LayOutContent(const BoxMetrics& metrics, const BoxText& text) {
    const int32_t margin = metrics.lineHeight;
    const bool icon = metrics.iconWidth > 0 && metrics.iconHeight > 0;
    const int32_t textHeight = TextHeight(metrics, text);
    // The taller part fills the height and the other is centred in it: a 32 high icon beside 16
    // high text at margin 16 gives iconY 16 and textY 24.
    const int32_t height = std::max(textHeight, icon ? metrics.iconHeight : 0);
    BoxContent content;
    content.iconX = margin;
    content.iconY = margin + (height - metrics.iconHeight) / 2;
    content.textX = icon ? margin + metrics.iconWidth + BoxButtonSpacing(metrics) : margin;
    content.textY = margin + (height - textHeight) / 2;
    content.right = content.textX + text.width;
    content.bottom = margin + height;
    return content;
}

}  // namespace

int32_t BoxButtonSpacing(const BoxMetrics& metrics) { return std::max<int32_t>(metrics.lineHeight / 2, 4); }

void LayOutMessageBox(const BoxMetrics& metrics, const BoxText& text, int32_t count, int32_t labelWidth,
                      MessageBoxLayout* layout) {
    // The clamp keeps the loop inside the buttons array and the modulo below from dividing by
    // zero.
    count = std::clamp(count, 1, kMaxBoxButtons);
    const int32_t spacing = BoxButtonSpacing(metrics);
    const int32_t buttonWidth = labelWidth + metrics.blankWidth + 8;
    const int32_t rowWidth = count * buttonWidth + (count - 1) * spacing;
    const BoxContent content = LayOutContent(metrics, text);
    // A wide button row can set the width; the icon and text then stay at the left margin while
    // the row fills the box.
    const int32_t width = std::max(content.right + metrics.lineHeight, rowWidth + 2 * spacing);
    const int32_t height = content.bottom + metrics.lineHeight + metrics.buttonHeight + spacing;
    layout->width = width;
    layout->height = height;
    layout->count = count;
    layout->iconX = content.iconX;
    layout->iconY = content.iconY;
    layout->textX = content.textX;
    layout->textY = content.textY;
    const int32_t rowLeft = (width - rowWidth) / 2;
    for (int32_t i = 0; i < count; ++i) {
        BoxButtonPlace& button = layout->buttons[i];
        button.x = rowLeft + i * (buttonWidth + spacing);
        button.y = height - metrics.buttonHeight - spacing;
        button.width = buttonWidth;
        button.height = metrics.buttonHeight;
        // Three buttons get the ids 1, 2, 0.
        button.id = (i + 1) % count;
    }
}

// Undoes the id rule of LayOutMessageBox: of three buttons, id 0 is number 3.
int32_t ButtonNumberOfId(int32_t id, int32_t count) { return id == 0 ? count : id; }

void LayOutConfirmBox(const BoxMetrics& metrics, const BoxText& text, ConfirmBoxLayout* layout) {
    const int32_t spacing = BoxButtonSpacing(metrics);
    const BoxContent content = LayOutContent(metrics, text);
    // The widest of three needs wins: the text, the check box row, which starts at the text's left
    // edge, and two standard buttons with three gaps.
    const int32_t width = std::max({content.right + metrics.lineHeight,
                                    content.textX + metrics.confirmMinWidth + spacing,
                                    2 * metrics.standardButtonWidth + 3 * spacing});
    const int32_t checkY = content.bottom + metrics.lineHeight / 2;
    const int32_t buttonY = checkY + metrics.checkBoxRowHeight + metrics.lineHeight / 2;
    layout->width = width;
    layout->height = buttonY + metrics.buttonHeight + spacing;
    layout->iconX = content.iconX;
    layout->iconY = content.iconY;
    layout->textX = content.textX;
    layout->textY = content.textY;
    layout->checkX = content.textX;
    layout->checkY = checkY;
    layout->yes = {spacing, buttonY, metrics.standardButtonWidth, metrics.buttonHeight, 2};
    layout->no = {width - metrics.standardButtonWidth - spacing, buttonY, metrics.standardButtonWidth,
                  metrics.buttonHeight, 0};
}

void BoxCorner(int32_t centreX, int32_t centreY, int32_t width, int32_t height, int32_t* x, int32_t* y) {
    // The default centre is a marker, not a coordinate: half a width off it
    // would overflow.
    if (centreX == kBoxDefaultCentre || centreY == kBoxDefaultCentre) {
        *x = *y = kBoxDefaultCentre;
        return;
    }
    *x = centreX - width / 2;
    *y = centreY - height / 2;
}

int32_t CountEmptyLines(const char* text, size_t length) {
    int32_t empty = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            // The pass at i == length closes the last line, which has no '\n'. So "a\n\nb" has one
            // empty line, "a\n" has one after its end, and an empty text counts as one.
            empty += i == lineStart;
            lineStart = i + 1;
        }
    }
    return empty;
}
