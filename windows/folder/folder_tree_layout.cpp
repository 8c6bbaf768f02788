/*
 * Computes the least size of a folder tree window and the place of each part from the current font
 * and the label and button texts. The tree takes the height left over by the block of field rows
 * and buttons, so both functions must count that block through FolderFieldBlockHeight.
 */
#include "windows/folder/folder_tree_layout.h"

#include <algorithm>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/controls/check_box.h"
#include "ui/drawing/ui_fonts.h"
#include "windows/filewindow/file_window_metrics.h"

namespace {

constexpr int32_t kMargin = 4;
// A field is at least this many average characters wide.
constexpr int32_t kLeastFieldChars = 24;
// The tree keeps at least this many text lines.
constexpr int32_t kLeastTreeLines = 4;
constexpr int kLabelTexts[] = {182, 183, 610, 315};
constexpr int kButtonTexts[] = {370, 2};

int32_t RowHeight() { return std::max(g_FontMetrics.controlHeight, CheckBoxRowHeight()) + kMargin; }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }

int32_t LabelColumnWidth() {
    int32_t widest = 0;
    for (int textId : kLabelTexts) widest = std::max(widest, TextWidth(GetText(textId)));
    return widest + 2 * kMargin;
}

int32_t ButtonWidth() {
    int32_t widest = 0;
    for (int textId : kButtonTexts) widest = std::max(widest, TextWidth(GetText(textId)));
    return widest + 2 * g_FontMetrics.blankWidthPlus8;
}

}  // namespace

// The three margins lie above the rows, between rows and buttons, and below the buttons. With rows
// and buttons 24 high this gives 4 * 24 + 24 + 12 = 132.
int32_t FolderFieldBlockHeight() { return kFolderFieldRows * RowHeight() + ButtonHeight() + 3 * kMargin; }

WindowSize FolderTreeLeastSize() {
    const DescriptionMetrics metrics = CurrentDescriptionMetrics();
    // The final 4 is the margin that LayOutFolderTreeRows takes off to the right of the field.
    const int32_t fields = LabelColumnWidth() + kLeastFieldChars * std::max(metrics.charWidth, 1) + 4;
    const int32_t width = std::max({metrics.treeMenuBarWidth, metrics.minimumTreeWidth, fields});
    // The extra line and the 9 are the space around the tree: one line plus 6 above it, 3 below.
    const int32_t height =
        std::max(metrics.folderTreeHeight, FolderFieldBlockHeight() + (kLeastTreeLines + 1) * TextLineHeight() + 9);
    return {width, height};
}

FolderTreeRows LayOutFolderTreeRows(int32_t width, int32_t height) {
    FolderTreeRows rows = {};
    const int32_t block = FolderFieldBlockHeight();
    rows.treeLeft = 2;
    rows.treeTop = 6 + TextLineHeight();
    rows.treeRight = width - 3;
    // A window that is too low still gets a tree one line high. With height 400 and a block of 132
    // the tree ends at 265 and the first row starts at 272.
    rows.treeBottom = std::max(rows.treeTop + TextLineHeight(), height - block - 3);
    rows.labelLeft = kMargin;
    rows.labelDrop = std::max(0, (g_FontMetrics.controlHeight - g_FontMetrics.lineHeight) / 2);
    rows.fieldLeft = LabelColumnWidth();
    rows.fieldWidth = std::max(width - rows.fieldLeft - kMargin, kMargin);
    int32_t top = rows.treeBottom + 3 + kMargin;
    for (int32_t row = 0; row < kFolderFieldRows; ++row, top += RowHeight()) rows.rowTop[row] = top;
    rows.buttonHeight = ButtonHeight();
    rows.buttonWidth = ButtonWidth();
    rows.buttonLeft = kMargin;
    rows.buttonTop = height - rows.buttonHeight - kMargin;
    return rows;
}
