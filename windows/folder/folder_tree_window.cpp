// The folder tree window is built from its seven texts, lays its fields out
// below the tree, keeps and saves its options, and writes the tree's
// current folder into the target field.
#include "windows/folder/folder_tree_window.h"

#include <algorithm>
#include <cstdlib>

#include "app/startup/saved_window_lists.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_metrics.h"
#include "windows/filewindow/saved_state_section.h"
#include "windows/folder/folder_tree_layout.h"
#include "windows/folder/folder_tree_menus.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

// Width and height resizable, menu bar, created hidden, Help.
constexpr uint32_t kFolderTreeStyle = 1174;
constexpr int32_t kFolderTreeHelp = int32_t(0xCBAFA05D);
constexpr int32_t kAllBoxHelp = int32_t(0xF509EAD2);
constexpr int32_t kTreeListHelp = int32_t(0xBC3BEEB5);
// The target field chooses a directory.
constexpr int32_t kChooseDirectoryKind = -9037;

// Numbers for GetText. Those named Key are looked up as configuration keys, the others are shown
// or compared.
constexpr int kTextNoText = 23;
constexpr int kTextOn = 123;
constexpr int kTextSourceLabel = 182;
constexpr int kTextTargetLabel = 183;
constexpr int kTextArgumentsLabel = 610;
constexpr int kTextConfirmationLabel = 315;
constexpr int kTextAllBox = 620;
constexpr int kTextCreate = 370;
constexpr int kTextCancel = 2;
constexpr int kTextSourceKey = 199;
constexpr int kTextTargetKey = 200;
// The label's text doubles as the configuration key, so changing text 610 also changes where saved
// arguments are looked for.
constexpr int kTextArgumentsKey = kTextArgumentsLabel;
constexpr int kTextWidthKey = 455;
constexpr int kTextHeightKey = 456;
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextMinimisedKey = 73;
constexpr int kTextDesktopKey = 567;
constexpr int kTextPathKey = 74;
constexpr int kTextListKey = 573;

// The whole window, the list and the fields take drops.
constexpr int32_t kWindowDropArea = 1;
// Lies outside the field ids 95 to 97, so OnDrop passes a drop on the tree to TreeWindow.
constexpr int32_t kTreeListDropArea = 5;
constexpr uint32_t kTreeDropKinds = 0x33;
constexpr uint32_t kFieldDropKinds = kDropFile | kDropDirectory;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
// Numbers in the kept texts stand right-aligned in this many characters.
constexpr int32_t kKeptNumberWidth = 11;

// A null list, an index past the end and a null entry all give the shared empty text, so callers
// need no checks. A negative index is not caught. The reference points into the list and is valid
// only until the list is released.
const RcString& TextAt(const CountedList* texts, int32_t index) {
    if (!texts || index >= texts->Count()) return SharedEmptyText();
    const auto* text = static_cast<const RcString*>(texts->GetAt(index));
    return text ? *text : SharedEmptyText();
}

// Text without a leading number gives 0, as does a missing entry. strtol skips leading blanks,
// which the right-aligned numbers from AppendNumber rely on.
int32_t NumberAt(const CountedList* texts, int32_t index) {
    return int32_t(std::strtol(TextAt(texts, index).CStr(), nullptr, 10));
}

// The frame the window base is built with.
TreeWindow::Frame FrameOf(const WindowDescription& description, const CountedList* texts, const RcString* title) {
    // The window starts at its least size; the constructor sets the wanted size later, through
    // LoadOptions or Resize.
    const WindowSize least = FolderTreeLeastSize();
    return {description.x,     description.y, least.width,         least.height,
            title,             kFolderTreeStyle, NumberAt(texts, kFolderIconText), kFolderTreeHelp,
            description.desktop};
}

// Inserting at Count() appends. The list gets its own copy, so callers may pass a temporary.
void AppendText(CountedList* list, const RcString& text) { list->InsertAt(NewStringCopy(text), list->Count()); }

void AppendNumber(CountedList* list, int32_t value) {
    RcString number;
    number.InitNumber(value, kKeptNumberWidth);
    list->InsertAt(NewStringCopy(number), list->Count());
    number.Release();
}

}  // namespace

// The base and the members read the texts first, so the list has to stay alive until the body has
// copied the remaining ones.
FolderTreeWindow::FolderTreeWindow(const WindowDescription& description, CountedList* texts)
    : TreeWindow(description, FrameOf(description, texts, &TextAt(texts, kFolderTitleText))),
      sourceKind_(NumberAt(texts, kFolderSourceKindText)),
      targetKind_(kChooseDirectoryKind),
      allWithoutAsking_(TextAt(texts, kFolderAllText).Equals(GetText(kTextOn)) ? 1 : 0) {
    const RcString& source = TextAt(texts, kFolderSourceText);
    // An empty source and text 23 differ: empty opens the browse dialog once the tree is loaded,
    // while text 23 stands for a source left empty earlier and only shows an empty field.
    const bool browseAtOnce = source.IsEmpty();
    sourcePath_.InitCopy(source.Equals(GetText(kTextNoText)) ? SharedEmptyText() : source);
    targetFolder_.InitCopy(TextAt(texts, kFolderTargetText));
    arguments_.InitCopy(TextAt(texts, kFolderArgumentsText));
    // The source reference dangles from here on. Whatever is needed later was copied or turned
    // into a number above.
    if (texts && description.entriesRelease) description.entriesRelease(texts);

    // These are set before Relayout because Layout hands this TreePart to the new list control.
    // Relayout in turn precedes the options, since LoadOptions fills only fields that already
    // exist.
    TreePart& tree = Tree();
    tree.showContainers = 0;
    tree.folderTreeMode = 1;
    tree.description.type = kFolderTreeType;
    Relayout();
    // The default case passes an empty section, which gives the least size and leaves the field
    // texts alone.
    switch (description.settingsSource) {
    case kSettingsFromSection: LoadOptionsFromSection(description.settingsSection); break;
    case kSettingsAlreadyLoaded: Resize(description.width, description.height, kResizeMoveTo); break;
    default: LoadOptions(SharedEmptyText(), 0); break;
    }
    // A window opened later from this description takes the already-loaded case above and uses the
    // width and height that Layout stores in it.
    tree.description.settingsSource = kSettingsAlreadyLoaded;
    tree.description.settingsSection.Assign(SharedEmptyText());
    if (description.minimised)
        Minimize(0);
    else
        Restore();
    if (!LoadOwnTree()) return;
    if (browseAtOnce) BrowseEditById(kFolderSourceField);
    Lock().Unlock();
}

FolderTreeWindow::~FolderTreeWindow() {
    // Pairs with the three InitCopy calls in the constructor.
    sourcePath_.Release();
    targetFolder_.Release();
    arguments_.Release();
}

void FolderTreeWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    // The same least size serves FrameOf and the lower bound in LoadOptions, so the three agree.
    const WindowSize least = FolderTreeLeastSize();
    *width = least.width;
    *height = least.height;
}

void FolderTreeWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    int32_t leastWidth = 0, leastHeight = 0;
    GetMinimumSize(&leastWidth, &leastHeight);
    TreePart& tree = Tree();
    // Before the first layout there is no list to measure with, and the caller's width and height
    // stay as they are.
    if (!tree.list) return;
    tree.list->AdjustWindowSize(width, height, 4, FolderFieldBlockHeight() + TextLineHeight() + 9, leastWidth,
                                leastHeight);
}

void FolderTreeWindow::BeforeLayout() {
    TreeWindow::BeforeLayout();
    // Layout builds new controls from the members, so what the user typed or ticked is fetched
    // first. On the first layout no field exists yet, and reading then would replace the
    // constructor's texts with nothing.
    if (!FindControlById(kFolderSourceField)) return;
    sourcePath_.Assign(AutoString(GetEditTextById(kFolderSourceField)));
    targetFolder_.Assign(AutoString(GetEditTextById(kFolderTargetField)));
    arguments_.Assign(AutoString(GetEditTextById(kFolderArgumentsField)));
    allWithoutAsking_ = GetCheckById(kFolderAllBox);
}

void FolderTreeWindow::Layout(int32_t width, int32_t height) {
    TreePart& tree = Tree();
    tree.description.width = width;
    tree.description.height = height;
    AddControlDropArea(-1, kTreeDropKinds, -1);
    // The right and bottom edges are inclusive: a width of 400 covers 0 to 399.
    AddDropArea(kWindowDropArea, kTreeDropKinds, 0, 0, width - 1, height - 1);

    const FolderTreeRows rows = LayOutFolderTreeRows(width, height);
    // The saved current, top and offset values let a rebuilt list take up the former position. The
    // window keeps no pointers to the controls made below; they are found again by id.
    tree.list = new TreeListControl(rows.treeLeft, rows.treeTop, rows.treeRight, rows.treeBottom, &tree, kTreeListId,
                                    tree.savedCurrent, tree.savedTop, tree.savedOffset, kTreeListHelp);
    AddControlDropArea(kTreeListDropArea, kTreeDropKinds, kTreeListId);

    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    // Array order is row order: rowTop[0] is the source, then target, arguments and, in rowTop[3],
    // the check box. The controls below use the same indexes.
    const int textIds[] = {kTextSourceLabel, kTextTargetLabel, kTextArgumentsLabel, kTextConfirmationLabel};
    for (int32_t row = 0; row < kFolderFieldRows; ++row)
        DrawText(rows.labelLeft, rows.rowTop[row] + rows.labelDrop, GetText(textIds[row]), -1, kPaneWindow);

    const int32_t fieldHeight = g_FontMetrics.controlHeight;
    const EditBrowseTexts sourceBrowse = {BrowseTitle{&GetText(kTextSourceLabel)},
                                          BrowseFilter{&GetText(kTextSourceLabel)}};
    new EditField(rows.fieldLeft, rows.rowTop[0], rows.fieldWidth, fieldHeight, this, kFolderSourceField,
                  sourcePath_, kFolderTreeHelp, kEnterToWindow, &sourceKind_, &sourceBrowse, false);
    const EditBrowseTexts targetBrowse = {BrowseTitle{&GetText(kTextTargetLabel)},
                                          BrowseFilter{&GetText(kTextTargetLabel)}};
    new EditField(rows.fieldLeft, rows.rowTop[1], rows.fieldWidth, fieldHeight, this, kFolderTargetField,
                  targetFolder_, kFolderTreeHelp, kEnterToWindow, &targetKind_, &targetBrowse, false);
    // Arguments are not a path, so this field gets neither a path kind nor browse texts.
    new EditField(rows.fieldLeft, rows.rowTop[2], rows.fieldWidth, fieldHeight, this, kFolderArgumentsField,
                  arguments_, kFolderTreeHelp, kEnterToWindow, nullptr, nullptr, false);
    new CheckBox(CheckBoxSetup{rows.fieldLeft, rows.rowTop[3], this, kFolderAllBox, allWithoutAsking_ != 0,
                               &GetText(kTextAllBox), kAllBoxHelp});
    new PushButton(rows.buttonLeft, rows.buttonTop, rows.buttonWidth, rows.buttonHeight, this, kFolderOkButton,
                   GetText(kTextCreate), kButtonTakesFocus, kFolderTreeHelp);
    // Mirrors the OK button: with width 400, buttonLeft 10 and buttonWidth 80, Cancel starts at
    // 310 and ends 10 short of the right edge.
    new PushButton(width - rows.buttonLeft - rows.buttonWidth, rows.buttonTop, rows.buttonWidth, rows.buttonHeight,
                   this, kFolderCancelButton, GetText(kTextCancel), kButtonTakesFocus, kFolderTreeHelp);
    // Needs the three field ids to be consecutive. Each area carries its field's id, which OnDrop
    // then finds in the item's target.
    for (int32_t id = kFolderSourceField; id <= kFolderArgumentsField; ++id) AddControlDropArea(id, kFieldDropKinds, id);
    SetFocusControl(tree.list);
}

// An unreadable width or height ends the load with 0 before anything is resized or filled in. An
// empty section skips the reading and succeeds with the least size.
int FolderTreeWindow::LoadOptions(const RcString& section, int configLocked) {
    const WindowSize least = FolderTreeLeastSize();
    int32_t width = least.width;
    int32_t height = least.height;
    AutoString texts[kFolderFieldTexts];
    if (!section.IsEmpty()) {
        SetTaskError(0);
        width = ReadConfigInt(section, GetText(kTextWidthKey), 0, INT32_MAX);
        if (TakeTaskError(1) != 0) return 0;
        height = ReadConfigInt(section, GetText(kTextHeightKey), 0, INT32_MAX);
        if (TakeTaskError(1) != 0) return 0;
        // A stored size may come from a smaller layout: 50 against a least width of 300 becomes
        // 300.
        width = std::max(width, least.width);
        height = std::max(height, least.height);
        const int keys[] = {kTextSourceKey, kTextTargetKey, kTextArgumentsKey};
        for (int32_t i = 0; i < kFolderFieldTexts; ++i) {
            texts[i].Reset(ReadConfigString(section, GetText(keys[i])));
            // The result is ignored on purpose: a text that cannot be read does not stop the load,
            // unlike a size.
            TakeTaskError(1);
        }
    }
    // All configuration values are in locals by now, so the lock is given up before the controls
    // are touched.
    if (configLocked) UnlockConfig();
    const int32_t fields[] = {kFolderSourceField, kFolderTargetField, kFolderArgumentsField};
    for (int32_t i = 0; i < kFolderFieldTexts; ++i) {
        // Saved texts only fill empty fields. A window opened with target C:\A keeps it even when
        // the section holds D:\B.
        if (texts[i]->IsEmpty() || !FindControlById(fields[i])) continue;
        if (AutoString(GetEditTextById(fields[i]))->IsEmpty()) SetEditTextById(fields[i], texts[i]);
    }
    Resize(width, height, kResizeMoveTo);
    return 1;
}

void FolderTreeWindow::SaveOptions(const RcString& section) {
    // Writes the keys LoadOptions reads. The check box state is not among them.
    WriteConfigInt(section, GetText(kTextWidthKey), GetClientWidth());
    WriteConfigInt(section, GetText(kTextHeightKey), GetClientHeight());
    WriteConfigString(section, GetText(kTextSourceKey), AutoString(GetEditTextById(kFolderSourceField)));
    WriteConfigString(section, GetText(kTextTargetKey), AutoString(GetEditTextById(kFolderTargetField)));
    WriteConfigString(section, GetText(kTextArgumentsKey), AutoString(GetEditTextById(kFolderArgumentsField)));
}

CountedList* FolderTreeWindow::NewKeptTexts() const {
    // The order must follow the FolderTreeText indexes, because the constructor reads the list by
    // them. The caller owns the result.
    CountedList* texts = NewCountedList();
    AutoString source(GetEditTextById(kFolderSourceField));
    // Storing text 23 for an empty source keeps the reopened window from browsing at once.
    AppendText(texts, source->IsEmpty() ? GetText(kTextNoText) : source.Get());
    AppendText(texts, AutoString(GetEditTextById(kFolderTargetField)));
    AppendText(texts, AutoString(GetEditTextById(kFolderArgumentsField)));
    AppendText(texts, GetTitle());
    AppendNumber(texts, GetIconId());
    AppendText(texts, AutoString(DecimalText(GetCheckById(kFolderAllBox))));
    AppendNumber(texts, sourceKind_);
    return texts;
}

int FolderTreeWindow::SaveState(const RcString& section) {
    // The end saves windows for the next start, where no kept list exists.
    if (g_UserInterfaceEnding) return 0;
    const SavedStateSection saving(section);
    WriteConfigInt(section, GetText(kTextWidthKey), GetClientWidth());
    WriteConfigInt(section, GetText(kTextHeightKey), GetClientHeight());
    WriteConfigInt(section, GetText(kTextWindowTypeKey), kFolderTreeType);
    // Every show state other than normal is saved as minimised.
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() != kShowNormal);
    WriteConfigInt(section, GetText(kTextDesktopKey), GetDesktop());
    SavePosition(section);
    const WindowDescription& shown = Tree().description;
    // This is the folder the tree is opened on, not the content of the target field.
    WriteConfigString(section, GetText(kTextPathKey), AutoString(ConcatStr(shown.rootPart, shown.innerPath)));
    // The section receives only the id of the kept list; the texts themselves are not written to
    // it.
    const uint32_t id = KeepSavedWindowList(kFolderTreeType, NewKeptTexts(), DeleteLineListTask);
    WriteConfigString(section, GetText(kTextListKey), AutoString(FormatSavedWindowListId(id)));
    return 1;
}

void FolderTreeWindow::RebuildMenus() {
    HostHolder().settingsGeneration = g_SettingsGeneration;
    SetMenuBar(AutoString(BuildFolderTreeMenuText()));
    TreePart& tree = Tree();
    // Only a list whose first item is at the top is redrawn; before the first layout there is
    // none.
    if (tree.list && tree.list->GetTopItem() == 0) tree.list->DrawRows(0, 0);
}

void FolderTreeWindow::OpenPath(const RcString& path, int32_t, const RcString&) { OnTreePath(path); }

void FolderTreeWindow::OnTreePath(const RcString& path) {
    // The path may arrive before Layout has made the field. Once it exists, each call replaces its
    // content, including anything typed there.
    if (FindControlById(kFolderTargetField)) SetEditTextById(kFolderTargetField, path);
}

void FolderTreeWindow::OnDrop(DragItem* item) {
    if (!item) return;
    // Relies on the drop area ids set in Layout: target 96 goes into the target field, while 5,
    // the tree, goes on to TreeWindow.
    if (item->target >= kFolderSourceField && item->target <= kFolderArgumentsField) {
        DropIntoEditById(item->target, *item);
        return;
    }
    TreeWindow::OnDrop(item);
}
