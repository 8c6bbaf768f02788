#pragma once
#include <cstdint>

#include "ui/lists/list_box.h"
// The two lists of the file-selection dialog. Their rows are not stored:
// they are worked out from the dialog's shown directory, its levels, its
// directory entries and its file entries.
//
// The directory list: row 0 the drive, rows 1 to the level count the
// levels of the shown path, then the subdirectories and container files of
// the shown directory ("NAME.ZIP:"), indented one step per level.
// The file list: the files of the shown directory that the mask admits.

class FileSelectionDialog;
struct DirEntry;

// Pixels a directory-list row is indented per level.
constexpr int32_t kDirectoryRowIndent = 19;

// What both lists share: their dialog, a click (or right click) that goes
// straight to the dialog, even below the rows, and the drop area of their
// rows (the list's id), registered anew whenever the rows were redrawn.
class SelectionRowList : public ListBox {
public:
    SelectionRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog,
                     int32_t id);

    void OnEvent(const ControlEvent& event) override;
    void OnRowsRedrawn() override;

protected:
    FileSelectionDialog* dialog_;
};

class DirectoryRowList : public SelectionRowList {
public:
    DirectoryRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog, int32_t id,
                     int32_t current, int32_t topRow, int32_t offset);

    // Writes the path edit from the current row before the focus shows.
    void OnGotFocus() override;
    void DrawItem(int32_t item, int32_t y) override;
    void GetItem(int32_t item, ListItem* out) override;
    // Writes the path edit from the current row.
    void OnCurrentChanged() override;
    int32_t ItemWidth(int32_t item) override;
};

class FileRowList : public SelectionRowList {
public:
    FileRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog, int32_t id,
                int32_t current, int32_t topRow, int32_t offset);

    void OnGotFocus() override;
    void GetItem(int32_t item, ListItem* out) override;
    // Writes the path edit from the current file.
    void OnCurrentChanged() override;
    int32_t ItemWidth(int32_t item) override;

    // The rows anew from the dialog's file entries: the current and top
    // row, and the count unless a relayout follows (which builds the list
    // anew from the current and top row kept here).
    void ShowRows(int32_t current, int32_t top, bool setCount);
};

// The orders of the dialog's entry vectors (CompareEntriesDirsFirst modes):
// the directory rows directories first, then container files, each by name
// without case; the file rows in the listing's order.
constexpr uint32_t kDirectoryRowOrder = 4;
constexpr uint32_t kFileRowOrder = 0;
// Which entries of the shown listing are rows: directories and container
// files in the directory list, the files the mask admits in the file list.
bool IsDirectoryRowEntry(const DirEntry& entry);
bool IsFileRowEntry(const FileSelectionDialog& dialog, const DirEntry& entry);
// The directory entries taken from the shown listing (the caller holds its
// lock), in their order; empty without a listing.
void FillDirectoryEntries(FileSelectionDialog& dialog);

// The row count of the directory list: the drive, the levels and the
// entries.
int32_t DirectoryRowCount(const FileSelectionDialog& dialog);
// The file entries of the shown listing that the mask admits, in the
// listing's order; with a name, that entry is made current and scrolled
// into view and the file list gets the focus. The row count is set unless
// a relayout follows.
void FillFileList(FileSelectionDialog& dialog, bool layoutFollows, const RcString& name);
// Both lists without rows, while the dialog shows no directory.
void EmptySelectionLists(FileSelectionDialog& dialog);
// The path edit written from the current row of each list.
void ApplyDirectoryRow(FileSelectionDialog& dialog);
void ApplyFileRow(FileSelectionDialog& dialog);
