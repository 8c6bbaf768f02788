#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/lists/list_box.h"
#include "ui/lists/multi_select_list.h"
// The options dialog's list controls: a drive-set list marks the drives of
// one of the settings words 4-7 (and, for words 4-6, the second-list bit);
// the recent-directory list shows the remembered directories of one drive
// and takes dropped files and directories.

class OptionsDialog;

class DriveSetList : public MultiSelectListBox {
public:
    DriveSetList(int32_t left, int32_t top, int32_t right, int32_t bottom, OptionsDialog* owner, int32_t word);

    void GetItem(int32_t item, ListItem* out) override;
    bool IsMarked(int32_t item) override;
    void SetMarks(int32_t first, int32_t last, bool state) override;
    void OnMarksChanged(int32_t first, int32_t last, bool state) override;
    int32_t GetWord() const { return word_; }

private:
    OptionsDialog* dialog_;
    int32_t word_;
};

class RecentDirectoryList : public ListBox {
public:
    RecentDirectoryList(int32_t left, int32_t top, int32_t right, int32_t bottom, OptionsDialog* owner);

    void GetItem(int32_t item, ListItem* out) override;
    // A left or right click on the rows, below the last entry too, goes to
    // the dialog, which makes the row current and pops up the list's menu.
    void OnEvent(const ControlEvent& event) override;
    // The list's drop area again after each redraw.
    void OnRowsRedrawn() override;
    // The item a drop at y (relative to the list's area) lands on.
    int32_t ItemAtDropOffset(int32_t y) const;

private:
    OptionsDialog* dialog_;
};

// What the recent-directory list reaches beyond the dialog, replaceable:
// dragging a directory out (default: nothing, until dragging out of the
// program's lists exists), its popup of text lines (default:
// TrackTextPopupMenu) and the path entry of a new row (default: the small
// path dialog over the options dialog; an empty path inserts nothing).
class WindowBase;
struct RecentListServices {
    void (*startDrag)(const RcString& directory);
    int32_t (*trackPopup)(const RcString& lines, bool bringForward);
    void (*askPath)(RcString* path, WindowBase* owner);
};
extern RecentListServices g_RecentListServices;
void ResetRecentListServices();

// Control ids of pages 4 to 6.
constexpr int32_t kDriveSetListIds[] = {101, 102, 103, 104};
constexpr int32_t kLetterIconsBoxId = 105;
constexpr int32_t kLatestDirectoryBoxId = 106;
constexpr int32_t kNoDriveBarBoxId = 107;
constexpr int32_t kTemporaryDriveListId = 121;
constexpr int32_t kCompressedSizesBoxId = 128;
constexpr int32_t kRecentDriveListId = 129;
constexpr int32_t kRecentListId = 130;
constexpr int32_t kFirstColourButtonId = 141;
constexpr int32_t kWindowFontButtonId = 145;
constexpr int32_t kFixedFontButtonId = 146;
constexpr int32_t kStandardFontsBoxId = 147;
constexpr int32_t kMenuIconsBoxId = 148;
// The key table's code of Ins, which inserts a new entry at the current row.
constexpr int32_t kRecentListInsertCode = 316;
// Icons of the rows.
constexpr int32_t kSecondListIconId = 9073;
constexpr int32_t kRecentFolderIconId = 9038;
