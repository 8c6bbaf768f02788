/*
 * Adds tab settings and name checking to the general file selection. The constructor clamps the
 * caller's settings into members and reserves room for the extra rows, Layout builds the rows from
 * those members, and OnEvent keeps the members in step with the controls. AcceptSelection checks
 * the name and only then copies the members out through the caller's pointers.
 */
#include "editor/dialogs/file_name_dialog.h"

#include <algorithm>
#include <iterator>

#include "editor/dialogs/dialog_parts.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/error_box.h"
#include "ui/controls/check_box.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
// Indexed by TabFormat: box i stands for format i, so the order must follow the enum.
constexpr int kFormatTexts[] = {kTextNoTabs, kTextLeadingTabs, kTextTabsEverywhere};
constexpr int32_t kFormatCount = int32_t(std::size(kFormatTexts));
constexpr int32_t kSliderWidthChars = 24;

// A name to be written may be a container file at its end without asking.
constexpr uint32_t kReadNameFlags = kNormalizeAskContainers | kNormalizeLastNotAsked;
constexpr uint32_t kWriteNameFlags = kReadNameFlags | kNormalizeAskShortAlias;

constexpr int32_t kOpenHelpContext = static_cast<int32_t>(0xC3AF3E48u);
constexpr int32_t kSaveHelpContext = static_cast<int32_t>(0xF5FF9BB9u);
constexpr int32_t kReadBlockHelpContext = static_cast<int32_t>(0xEC32D1FCu);
constexpr int32_t kWriteBlockHelpContext = static_cast<int32_t>(0xE8F26899u);
// By FileNameDialogKind.
constexpr int32_t kHelpContexts[] = {kOpenHelpContext, kSaveHelpContext, kReadBlockHelpContext,
                                     kWriteBlockHelpContext};

// The kind indexes kHelpContexts, so an unknown one is forced into the table: 7 becomes 3,
// kFileNameWriteBlock.
int32_t ClampKind(int32_t kind) { return std::clamp<int32_t>(kind, kFileNameOpen, kFileNameWriteBlock); }

// The tab-width row, for save the format boxes below it, and a gap above
// the buttons.
int32_t ExtraHeightOf(int32_t kind) {
    // These sums must match the steps Layout takes down the extra area: one row and a margin of 8,
    // then for save three box rows and a gap of 4.
    const int32_t row = DialogRowHeight() + kDialogMargin;
    if (kind == kFileNameOpen) return row;
    if (kind == kFileNameSave) return row + kFormatCount * CheckBoxRowHeight() + kDialogMargin / 2;
    return 0;
}

// The request every file-name dialog makes: files, not directories only. The
// base writes the chosen kind back into it, so each dialog starts it anew.
int32_t* FileChoice() {
    // Static because the base keeps writing through the pointer after this function has returned.
    static int32_t choice;
    choice = kChooseFileKind;
    return &choice;
}

bool WritesName(int32_t kind) { return kind == kFileNameSave || kind == kFileNameWriteBlock; }

}  // namespace

// The base arguments clamp kind themselves, since kind_ is set only after the base has been
// constructed. A missing tab width starts at 1 and a missing format at kTabFormatNoTabs; a given
// width of 40 starts at 16.
FileNameDialog::FileNameDialog(RcString* path, int32_t kind, const RcString& caption, int32_t* tabWidth,
                               int32_t* confirmed, WindowBase* owner, int32_t* format)
    : FileSelectionDialog(path, FileChoice(), SharedEmptyText(), caption, confirmed, owner,
                          ExtraHeightOf(ClampKind(kind)), kHelpContexts[ClampKind(kind)]),
      tabWidthOut_(tabWidth),
      formatOut_(format),
      tabWidth_(std::clamp(tabWidth ? *tabWidth : kMinTabWidth, kMinTabWidth, kMaxTabWidth)),
      format_(std::clamp<int32_t>(format ? *format : kTabFormatNoTabs, kTabFormatNoTabs, kTabFormatEverywhere)),
      kind_(ClampKind(kind)) {
    // Called here and not by the base constructor: only now are the members set and do virtual
    // calls reach this class's overrides.
    Init();
}

void FileNameDialog::Layout(int32_t width, int32_t height) {
    FileSelectionDialog::Layout(width, height);
    if (!HasTabRow()) return;
    const int32_t top = ExtraAreaTop(height);
    const RcString& label = GetText(kTextTabWidthLabel);
    DrawRowLabel(this, kDialogMargin, top, label);
    const int32_t sliderX = 2 * kDialogMargin + TextWidth(label);
    // The bar takes the space right of the label, but no more than 24 digit widths in a wide
    // window.
    const int32_t sliderWidth = std::min(width - sliderX - kDialogMargin, kSliderWidthChars * g_FontMetrics.widestDigit);
    // Kept in a member because OnEvent needs the same geometry to redraw the value beside the bar.
    slider_ = TabWidthSlider{sliderX, top, sliderWidth, kFileNameTabBar};
    AddTabWidthSlider(this, slider_, tabWidth_, GetHelpContext());
    if (kind_ != kFileNameSave) return;
    int32_t y = top + DialogRowHeight() + kDialogMargin;
    for (int32_t i = 0; i < kFormatCount; ++i) {
        const CheckBoxSetup setup = {kDialogMargin, y, this, kFileNameFirstFormatBox + i, format_ == i,
                                     &GetText(kFormatTexts[i]), GetHelpContext()};
        new CheckBox(setup);
        y += CheckBoxRowHeight();
    }
}

void FileNameDialog::OnFormatBox(int32_t id) {
    const int32_t chosen = id - kFileNameFirstFormatBox;
    if (chosen == format_) {
        // The box that is on stays on: one format is always chosen.
        SetCheckById(id, 1);
        return;
    }
    // Only the old box is cleared; the clicked one has already switched itself on. Going from
    // format 0 to 2, id 25 gives chosen 2 and box 23 goes off.
    SetCheckById(kFileNameFirstFormatBox + format_, 0);
    format_ = chosen;
}

int FileNameDialog::OnEvent(const ControlEvent& event) {
    // The row test comes first so that in the block dialogs, which have no bar, an event with this
    // id still reaches the base.
    if (HasTabRow() && event.id == kFileNameTabBar) {
        if (event.code == kScrollChanging || event.code == kScrollFinal)
            tabWidth_ = TabWidthFromBar(this, slider_, event.value);
        return 0;
    }
    if (kind_ == kFileNameSave && event.id >= kFileNameFirstFormatBox &&
        event.id < kFileNameFirstFormatBox + kFormatCount) {
        OnFormatBox(event.id);
        return 0;
    }
    return FileSelectionDialog::OnEvent(event);
}

bool FileNameDialog::AcceptSelection() {
    AutoString name(GetEditTextById(kSelectionPathEditId));
    TrimBlanks(name.Get());
    if (!name->IsEmpty()) {
        // Normalising may put questions to the user, and the dialog may be gone afterwards. The
        // serial id finds that out without touching the object, and no member may be used before
        // the check.
        const WindowSerialId id = GetId();
        AutoString normal(NormalizePath(name, WritesName(kind_) ? kWriteNameFlags : kReadNameFlags, this));
        // Drops any error normalising left behind; the name is judged by the resulting path alone.
        SetTaskError(kErrNone);
        if (FindWindowBySerial(id) != this) return false;
        const int32_t length = normal->GetLength();
        // The length is tested before the last character is read. A bare "C:" ends in a colon and
        // is refused, which keeps the dialog open.
        if (!IsValidCompositePath(normal) || length == 0 || normal->CStr()[length - 1] == ':') {
            ShowErrorBox1(kTextFileNameRefused, kTextOk);
            return false;
        }
        SetEditTextById(kSelectionPathEditId, normal);
    }
    // Reached only after every refusal, so a rejected name leaves the caller's settings untouched.
    if (tabWidthOut_) *tabWidthOut_ = tabWidth_;
    if (formatOut_) *formatOut_ = format_;
    return true;
}
