#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/file_filter.h"
#include "foundation/paths/layout_words.h"
#include "menus/settings_sets/settings_set_dialog.h"
// The column and sort layout dialog: the sort keys and the columns of a
// file window's layout, with named layouts. Directory windows (directory
// mode 1) edit the filter's first layout, lists from several directories
// (mode 2) the second. The dialog works on a copy of the filter and gives
// it back only when OK closes it.

class WindowBase;
class NativeComboBox;

constexpr int32_t kColumnLayoutCancelled = -1;
constexpr int32_t kColumnLayoutTaken = 1;

// Opens the dialog modally over the owner (whose lock the caller holds) for
// the filter's layout (directory mode 1 or 2) and returns when it closed;
// the filter takes the edited layout unless the result is
// kColumnLayoutCancelled. closeCode: close with task error 3001 on OK.
int32_t RunColumnLayoutDialog(FileFilter* filter, WindowBase* owner, bool closeCode);

void InstallColumnLayoutDialog();

// The popup menus of the dialog: the menu text and the chosen entry (-1 for
// none). Tests put a stand-in here; null restores the real menu.
typedef int32_t (*LayoutPopupFunction)(const RcString& lines);
void SetLayoutPopupFunctionForTesting(LayoutPopupFunction popup);

class ColumnLayoutDialog : public SettingsSetDialog {
public:
    // See RunColumnLayoutDialog.
    static int32_t Run(FileFilter* filter, WindowBase* owner, bool closeCode);
    ~ColumnLayoutDialog() override;

    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int OnEvent(const ControlEvent& event) override;
    void OnSettingsChanged(int32_t code, const RcString& section) override;

    // What the dialog shows (tests read it).
    const UnpackedLayout& GetLayout() const { return layout_; }
    const FileFilter& GetWorkingFilter() const { return work_; }
    int32_t GetPage() const { return page_; }
    // The named layouts of the combo box, and the one it shows (-1: none).
    int32_t SetListCount() const { return names_.Count(); }
    [[nodiscard]] RcString SetListName(int32_t index) const;
    int32_t SelectedSet() const;

private:
    ColumnLayoutDialog(FileFilter* filter, WindowBase* owner, bool closeCode, int32_t* result,
                       TaskLock* creatorLock);
    void DrawLabels();
    void LayOutSortPage(int32_t top);
    void LayOutColumnPage(int32_t top);
    // The page's captions and boxes from the unpacked layout.
    void FillPage();
    // After an edit: the layout is no named one any more.
    void Changed();
    void FillSetList();
    void ShowLayoutName();
    void ChooseKeyByPopup(int32_t entry);
    void ChooseColumnByPopup(int32_t position);
    void ChoosePlacementByPopup(bool containers);
    void LoadChosenSet();
    void SaveSet();
    void DeleteChosenSet();
    void Close(int32_t result);
    void PackIntoFilter();

    FileFilter work_;
    FileFilter* caller_;
    UnpackedLayout layout_;
    int32_t page_;
    int32_t comboRow_;
    NativeComboBox* combo_;
    SortedVector names_;  // owning RcString*, the set names without prefix
    int32_t* result_;
    bool closeCode_;
    TaskLock* creatorLock_;
};

// Control ids.
constexpr int32_t kLayoutCancelId = 0;
constexpr int32_t kLayoutSetListId = 1;
constexpr int32_t kLayoutSaveId = 2;
constexpr int32_t kLayoutDeleteId = 3;
constexpr int32_t kLayoutTabsId = 4;
constexpr int32_t kFirstSortKeyId = 21;       // one per sort entry
constexpr int32_t kDirectoryPlacementId = 28;  // layout 1
constexpr int32_t kContainerPlacementId = 29;  // layout 1
constexpr int32_t kFirstDescendingId = 30;     // one per sort entry
constexpr int32_t kFirstVisibleId = 42;        // one per column position
constexpr int32_t kFirstSwitchId = 54;         // three
constexpr int32_t kFirstColumnId = 61;         // one per column position
constexpr int32_t kLayoutOkId = 81;

// The pages.
constexpr int32_t kSortPage = 0;
constexpr int32_t kColumnPage = 1;

// Text ids.
constexpr int kTextMultiDirectoryLayouts = 1618;
constexpr int kTextDirectoryLayouts = 1619;
constexpr int kTextLayoutSetUnreadable = 1615;
constexpr int kTextDirectoryPlacementPopup = 1640;
constexpr int kTextContainerPlacementPopup = 1639;
constexpr int kTextDirectoryKeyPopup = 1641;
constexpr int kTextMultiDirectoryKeyPopup = 1642;
constexpr int kTextDirectoryColumnPopup = 1643;
constexpr int kTextMultiDirectoryColumnPopup = 1644;
