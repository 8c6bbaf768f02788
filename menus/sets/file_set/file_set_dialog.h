#pragma once
#include <cstdint>

#include "foundation/paths/file_filter.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "ui/lists/list_box.h"
// The file-set dialog: which files a window, an operation or the find
// dialog works on (name patterns to include and exclude, three date
// ranges, attribute conditions, a size range), with named sets. It edits a
// working copy of the caller's filter and hands it back only when accepted.

class WindowBase;
class NativeComboBox;
class FileSetDialog;
struct CountedList;
struct DragItem;

// Results of the dialog.
constexpr int32_t kFileSetCancelled = -1;
constexpr int32_t kFileSetAcceptedSecond = 0;
constexpr int32_t kFileSetAccepted = 1;

// Open modes.
constexpr int32_t kFileSetOpenNormal = 0;
constexpr int32_t kFileSetOpenWithDrop = 1;

// Opens the dialog modally over the owner (whose lock the caller holds; may
// be null) and returns when it closed; the filter takes the edited
// selection unless the result is kFileSetCancelled. A drop item given is
// applied to the include list as the dialog opens.
int32_t RunFileSetDialog(FileFilter* filter, WindowBase* owner, int32_t openMode, DragItem* drop);

void InstallFileSetDialog();

// The include or exclude patterns with the icon a file of each pattern's
// extension shows; after each redraw the list offers itself as a drop area
// under its own id.
class PatternList : public ListBox {
public:
    PatternList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileSetDialog* owner, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    void OnRowsRedrawn() override;

private:
    FileSetDialog* dialog_;
};

// Pages of the tab strip.
enum FileSetPage : int32_t {
    kFileSetNamesPage = 0,
    kFileSetDatesPage = 1,
    kFileSetAttributesPage = 2,
    kFileSetSizesPage = 3,
};

class FileSetDialog : public SettingsSetDialog {
public:
    static int32_t Run(FileFilter* filter, WindowBase* owner, int32_t openMode, DragItem* drop);
    ~FileSetDialog() override;

    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    // The empty section resets the selection to its defaults; 0 when the
    // set could not be read (the working filter unchanged). Releases the
    // configuration when configLocked is set.
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;
    void OnSettingsChanged(int32_t code, const RcString& section) override;

    // What the dialog edits and shows (tests and the pattern lists read it).
    const FileFilter& Working() const { return working_; }
    const SortedVector& Patterns(bool exclude) const {
        return exclude ? working_.nameLists.exclude : working_.nameLists.include;
    }
    int32_t GetPage() const { return page_; }
    // The set row the combo box shows selected, -1 for none.
    int32_t SelectedSetRow() const;
    // The texts of the combo box's rows, in order.
    int32_t SetRowCount() const;
    [[nodiscard]] RcString SetRowText(int32_t row) const;
    void OnPatternListRedrawn(int32_t id);

private:
    FileSetDialog(FileFilter* filter, WindowBase* owner, int32_t openMode, int32_t* result, TaskLock* creatorLock);

    void TakePageTexts();
    void BuildTexts();
    void LayOutNamesPage(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void LayOutDatesPage(int32_t left, int32_t top, int32_t right);
    void LayOutAttributesPage(int32_t left, int32_t top, int32_t right);
    void LayOutSizesPage(int32_t left, int32_t top, int32_t right);
    void FillSetCombo();
    void ShowSelectedSet();
    void ClearSelectionName();
    void SelectPage(int32_t page);
    // Lays out again with the texts just built from the working filter (not
    // those the fields show).
    void ShowFreshTexts();

    // Pattern editing.
    PatternList* ListOf(bool exclude) const { return lists_[exclude ? 1 : 0]; }
    void AddPattern(bool exclude, const RcString& pattern);
    void AddNames(bool exclude, const CountedList* names);
    // The typed pattern of a field: false when it is refused (its message
    // shown when withMessage).
    bool AddTypedPattern(bool exclude, bool withMessage);
    void DeleteCurrentPattern(bool exclude);
    void ClearPatterns(bool exclude);
    void ChooseMasks(bool exclude);
    void PasteFileNames(bool exclude);
    void OnPatternListEvent(const ControlEvent& event, bool exclude);
    void PatternPopup(bool exclude);

    // Attributes.
    void OnAttributeButton(int32_t id, int32_t code);
    void ShowAttributeLabels();
    void OnAnyConditionBox(int32_t id, int32_t checked);

    // Dates and sizes: false with the first faulty field's message shown
    // when withMessages.
    bool ParseDates(bool withMessages);
    bool ParseSizes(bool withMessages);

    // Sets.
    void LoadChosenSet();
    void SaveSet();
    void DeleteChosenSet();

    void Accept(int32_t result);
    void Close(int32_t result, int error);

    FileFilter working_;
    FileFilter* caller_;
    int32_t* result_;
    int32_t openMode_;
    RcString typed_[2];       // include, exclude
    RcString dateTexts_[kFilterDateCount];
    RcString sizeTexts_[2];   // minimum, maximum
    int32_t page_;
    NativeComboBox* combo_;
    PatternList* lists_[2];
    TaskLock* creatorLock_;
    int32_t requestedPage_;  // the page the next layout shows, -1: the strip's
    bool freshTexts_;
    bool firstDropToInclude_;
};

// Control ids.
constexpr int32_t kFileSetCancelId = 0;
constexpr int32_t kFileSetComboId = 1;
constexpr int32_t kFileSetSaveId = 2;
constexpr int32_t kFileSetDeleteId = 3;
constexpr int32_t kFileSetTabsId = 4;
constexpr int32_t kFileSetIncludeListId = 11;
constexpr int32_t kFileSetIncludeFieldId = 12;
constexpr int32_t kFileSetIncludeMasksId = 13;
constexpr int32_t kFileSetIncludeClearId = 14;
constexpr int32_t kFileSetExcludeListId = 15;
constexpr int32_t kFileSetExcludeFieldId = 16;
constexpr int32_t kFileSetExcludeMasksId = 17;
constexpr int32_t kFileSetExcludeClearId = 18;
// Date fields: from and until of the last-write, creation and last-access
// ranges.
constexpr int32_t kFileSetFirstDateId = 21;
constexpr int32_t kFileSetLastDateId = 26;
constexpr int32_t kFileSetReadOnlyId = 31;
constexpr int32_t kFileSetHiddenId = 32;
constexpr int32_t kFileSetSystemId = 33;
constexpr int32_t kFileSetArchiveId = 34;
constexpr int32_t kFileSetAllConditionsId = 35;
constexpr int32_t kFileSetNotAllConditionsId = 36;
constexpr int32_t kFileSetMinimumId = 41;
constexpr int32_t kFileSetMaximumId = 42;
constexpr int32_t kFileSetAcceptId = 51;
constexpr int32_t kFileSetAcceptSecondId = 52;

// The filter date a date field edits.
FilterDate DateOfField(int32_t id);

// Text ids.
constexpr int kTextFileSetFamily = 1592;
constexpr int kTextFileSetTitle = 1593;
constexpr int kTextFileSetActivity = 1594;
constexpr int kTextFileSetBadSize = 1614;
constexpr int kTextFileSetUnreadable = 1615;
constexpr int kTextFileSetSaveTitle = 1616;
constexpr int kTextFileSetAttributePopup = 1617;
