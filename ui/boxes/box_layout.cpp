#include "ui/boxes/box_layout.h"

#include <algorithm>

namespace {

// The height of a text block: an empty line counts half.
int32_t TextHeight(const BoxMetrics& metrics, const BoxText& text) {
    return text.lines * metrics.lineHeight - text.emptyLines * (metrics.lineHeight / 2);
}

}  // namespace

void LayOutMessageBox(const BoxMetrics& metrics, const BoxText& text, int32_t count, int32_t labelWidth,
                      MessageBoxLayout* layout) {
    count = std::clamp(count, 1, kMaxBoxButtons);
    const int32_t buttonWidth = labelWidth + metrics.blankWidth + 8;
    const int32_t width = std::max(text.width + (metrics.iconWidth / 2) * 5,
                                   std::max(count, 2) * (buttonWidth + 2) + 2);
    const int32_t height = metrics.buttonHeight + 2 * metrics.lineHeight + TextHeight(metrics, text) + 2;
    layout->width = width;
    layout->height = height;
    layout->count = count;
    layout->iconX = metrics.iconWidth / 2;
    layout->iconY = (height - metrics.buttonHeight - metrics.iconHeight) / 2;
    layout->textX = 2 * metrics.iconWidth;
    layout->textY = metrics.lineHeight;
    const int32_t freeSpace = width - count * buttonWidth - 4;
    for (int32_t i = 0; i < count; ++i) {
        BoxButtonPlace& button = layout->buttons[i];
        button.x = i * buttonWidth + (count == 1 ? freeSpace / 2 : i * freeSpace / (count - 1)) + 2;
        button.y = height - metrics.buttonHeight - 2;
        button.width = buttonWidth;
        button.height = metrics.buttonHeight;
        button.id = (i + 1) % count;
    }
}

int32_t ButtonNumberOfId(int32_t id, int32_t count) { return id == 0 ? count : id; }

void LayOutConfirmBox(const BoxMetrics& metrics, const BoxText& text, ConfirmBoxLayout* layout) {
    const int32_t width = std::max(text.width + 2 * metrics.iconWidth + 4, metrics.confirmMinWidth);
    const int32_t height = std::max(metrics.iconHeight, TextHeight(metrics, text)) + metrics.confirmExtraHeight;
    const int32_t buttonY = height - metrics.buttonHeight - 2;
    layout->width = width;
    layout->height = height;
    layout->iconX = metrics.iconWidth / 2;
    layout->iconY = (height - metrics.confirmExtraHeight - metrics.iconHeight) / 2 + metrics.lineHeight;
    layout->textX = 2 * metrics.iconWidth;
    layout->textY = metrics.lineHeight;
    layout->checkX = 2 * metrics.iconWidth;
    layout->checkY = height - metrics.lineHeight / 2 - metrics.buttonHeight - metrics.checkBoxRowHeight - 4;
    layout->yes = {2, buttonY, metrics.standardButtonWidth, metrics.buttonHeight, 2};
    layout->no = {width - metrics.standardButtonWidth - 2, buttonY, metrics.standardButtonWidth,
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
            empty += i == lineStart;
            lineStart = i + 1;
        }
    }
    return empty;
}
