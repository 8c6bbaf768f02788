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

// Pixels a directory-list row is indented per level.
constexpr int32_t kDirectoryRowIndent = 19;

class DirectoryRowList : public ListBox {
public:
    DirectoryRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog, int32_t id,
                     int32_t current, int32_t topRow, int32_t offset);

    void OnEvent(const ControlEvent& event) override;
    void OnGotFocus() override;
    void DrawItem(int32_t item, int32_t y) override;
    void GetItem(int32_t item, ListItem* out) override;
    // Writes the path edit from the current row.
    void OnCurrentChanged() override;
    void OnRowsRedrawn() override;
    int32_t ItemWidth(int32_t item) override;

private:
    FileSelectionDialog* dialog_;
};

class FileRowList : public ListBox {
public:
    FileRowList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSelectionDialog* dialog, int32_t id,
                int32_t current, int32_t topRow, int32_t offset);

    void OnEvent(const ControlEvent& event) override;
    void OnGotFocus() override;
    void GetItem(int32_t item, ListItem* out) override;
    // Writes the path edit from the current file.
    void OnCurrentChanged() override;
    void OnRowsRedrawn() override;
    int32_t ItemWidth(int32_t item) override;

private:
    FileSelectionDialog* dialog_;
};

// The row count of the directory list: the drive, the levels and the
// entries.
int32_t DirectoryRowCount(const FileSelectionDialog& dialog);
// The file entries of the shown listing that the mask admits, in the
// listing's order; with a name, that entry is made current and scrolled
// into view and the file list gets the focus. The row count is set unless
// a relayout follows.
void FillFileList(FileSelectionDialog& dialog, bool layoutFollows, const RcString& name);
// The path edit written from the current row of each list.
void ApplyDirectoryRow(FileSelectionDialog& dialog);
void ApplyFileRow(FileSelectionDialog& dialog);
