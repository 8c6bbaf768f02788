#pragma once
#include <cstdint>

#include "windows/description/description_sizes.h"
// Where the parts of a folder tree window go: the tree on top, below it
// three labelled fields and the labelled check box, one row each, and the
// two buttons at the bottom.

// The rows below the tree: three fields and the check box.
constexpr int32_t kFolderFieldRows = 4;

struct FolderTreeRows {
    int32_t treeLeft, treeTop, treeRight, treeBottom;
    int32_t labelLeft;
    int32_t labelDrop;  // a label stands this far below its row's top
    int32_t fieldLeft, fieldWidth;
    int32_t rowTop[kFolderFieldRows];
    int32_t buttonLeft, buttonTop, buttonWidth, buttonHeight;
};

// The smallest client size: wide enough for the menu bar, the tree and the
// labels with their fields, as high as the folder tree's metrics ask.
WindowSize FolderTreeLeastSize();
// The height of the rows and buttons below the tree.
int32_t FolderFieldBlockHeight();
FolderTreeRows LayOutFolderTreeRows(int32_t width, int32_t height);
