// The menu editor's window: its three columns, the copies it restores on
// Cancel, OK, and the one open editor.
#include "menus/editor/menu_editor.h"

#include "app/tray/taskbar_icons.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/tree_rows.h"
#include "menus/trees/menu_definition.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/lists/list_geometry.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

namespace {

constexpr int kTextMenusLabel = 1300;
constexpr int kTextMasksLabel = 1299;
constexpr int kTextEntriesLabel = 1301;
constexpr int kTextFilesMenu = 467;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int32_t kMenuEditorHelpContext = 0x0A6F;
constexpr uint32_t kMenuEditorStyle = kStyleResizable | kStyleHelpItem | kStyleAllDesktops;
constexpr int32_t kAllDesktops = -1;
constexpr int32_t kMargin = 6;
constexpr int32_t kLabelGap = 2;
constexpr int32_t kRowGap = 0;
constexpr int32_t kColumns = 3;
// The standard size in lines of the window font.
constexpr int32_t kStandardWidthLines = 44;
constexpr int32_t kStandardHeightLines = 26;
constexpr int32_t kMinimumRows = 4;

// The right button's actions are the left button's bits moved up by kRightActionShift, so one mask
// can ask for both.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
// Clicks, double clicks, right clicks and right drags post before the input
// loop goes on, so that their handlers decide when it does.
constexpr uint32_t kTreeActions = kActionClick | kActionDoubleClick | kRightClick | kRightDrag |
                                  ((kActionClick | kActionDoubleClick | kRightClick | kRightDrag) << kPostFirstShift);
// Here the right click alone posts before the input loop goes on; the menu and mask lists have no
// handler for a plain click in this window.
constexpr uint32_t kListActions = kActionClick | kRightClick | (kRightClick << kPostFirstShift);

// Set in the constructor and cleared in the destructor, both inside a no-switch region, because
// other tasks look it up through OpenedMenuEditor.
MenuEditor* g_OpenEditor = nullptr;

// The taller of text and small icon decides, plus 2 pixels: a line height of 13 with an icon of 16
// gives rows of 18.
int32_t RowHeightOfLists() {
    const int32_t content = g_FontMetrics.lineHeight > g_SmallIconHeight ? g_FontMetrics.lineHeight : g_SmallIconHeight;
    return content + 2;
}
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t ButtonWidth() { return 6 * g_FontMetrics.lineHeight; }
// Room for the label line: with a line height of 16 the lists start at 6 + 16 + 2 = 24.
int32_t ListsTop() { return kMargin + g_FontMetrics.lineHeight + kLabelGap; }
// Below the lists: a field, then the buttons.
int32_t BelowLists() { return 3 * kMargin + g_FontMetrics.controlHeight + ButtonHeight(); }

// These arrays share one column order: 0 menus, 1 masks, 2 tree. states_, fields_ and the local
// lists arrays use it too, so a column moved in one must move in the others.
const int kLabels[kColumns] = {kTextMenusLabel, kTextMasksLabel, kTextEntriesLabel};
const int32_t kListIds[kColumns] = {kEditorMenuListId, kEditorMaskListId, kEditorTreeId};
const int32_t kFieldIds[kColumns] = {kEditorMenuFieldId, kEditorMaskFieldId, kEditorFolderFieldId};

MenuDefinition* DefinitionAt(int32_t index) { return static_cast<MenuDefinition*>(g_MenuDefinitions.GetAt(index)); }

}  // namespace

MenuEditor* OpenedMenuEditor() { return g_OpenEditor; }

// Takes the backup before the user can edit anything, then fills states_ and fields_ before
// Resize, since Layout reads both to build the controls. The focus can be set after that because
// the tree exists by then.
MenuEditor::MenuEditor(const RcString& title, int32_t iconId, const RcString& firstMenu)
    : WindowBase(kCentredPosition, kCentredPosition, kStandardWidthLines * g_FontMetrics.lineHeight,
                 kStandardHeightLines * g_FontMetrics.lineHeight, &title, kMenuEditorStyle, iconId,
                 kMenuEditorHelpContext, kAllDesktops),
      backup_(nullptr),
      firstIndex_(0),
      menus_(nullptr),
      masks_(nullptr),
      tree_(nullptr),
      loopReleased_(false) {
    // Still inside the constructor's no-switch region: a second request
    // already finds this editor.
    g_OpenEditor = this;
    for (int32_t column = 0; column < kColumns; ++column) {
        states_[column] = {0, 0, 0};
        fields_[column].InitCopy(SharedEmptyText());
    }
    TakeBackup();
    // An empty name means the Files menu. When no definition has the wanted name, firstIndex_
    // stays 0 and the first menu is shown.
    const RcString& wanted = firstMenu.IsEmpty() ? GetText(kTextFilesMenu) : firstMenu;
    for (int32_t index = 0; index < g_MenuDefinitions.Count(); ++index)
        if (DefinitionAt(index)->name.Equals(wanted)) firstIndex_ = index;
    states_[0].current = firstIndex_;
    states_[0].top = kCentreCurrent;
    // Cleared for this session, so that Accept marks the configuration as modified just for
    // changes noted from here on.
    g_MenuEditorModified = 0;
    // The work area goes in as a limit: GetPreferredSize lowers it to the standard size but does
    // not raise it on a small screen.
    int32_t width = g_WorkArea.width, height = g_WorkArea.height;
    GetPreferredSize(&width, &height);
    Resize(width, height, kResizeKeepCentre | kResizeEvenUnchanged);
    FocusControlById(kEditorTreeId);
    FinishConstruction();
}

// Leaves the definitions as they are. Putting them back is RestoreBackup's work and has to happen
// before the window goes; here the copies still held are just freed.
MenuEditor::~MenuEditor() {
    EnterNoSwitch();
    if (g_OpenEditor == this) g_OpenEditor = nullptr;
    LeaveNoSwitch();
    if (tree_) tree_->Attach(nullptr);
    FreeBackup();
    for (RcString& text : fields_) text.Release();
}

// Copies go in at the end, so backup_ keeps the order of g_MenuDefinitions.
void MenuEditor::TakeBackup() {
    backup_ = NewCountedList();
    for (int32_t index = 0; index < g_MenuDefinitions.Count(); ++index)
        backup_->InsertAt(MenuDefinition::NewCopy(*DefinitionAt(index)), backup_->Count());
}

// Destroys the copies as well as the list. A null backup_ means they were already given up, as
// after Accept, so the destructor may call this again.
void MenuEditor::FreeBackup() {
    if (!backup_) return;
    for (int32_t index = backup_->Count() - 1; index >= 0; --index)
        MenuDefinition::Destroy(static_cast<MenuDefinition*>(backup_->RemoveAt(index)));
    delete backup_;
    backup_ = nullptr;
}

// Moves the copies back instead of copying them again, which leaves backup_ an empty list for
// FreeBackup to delete. It must not follow FreeBackup: the definitions would go with nothing to
// replace them.
void MenuEditor::RestoreBackup() {
    // No control may keep showing a tree that goes.
    if (tree_) tree_->Attach(nullptr);
    // One lock spans both loops, so that no other holder of it finds the list empty or half
    // filled.
    LockMenuDefinitions();
    while (g_MenuDefinitions.Count() > 0) {
        MenuDefinition* definition = DefinitionAt(g_MenuDefinitions.LastIndex());
        // Out of the list before it is destroyed, so the list does not hold a pointer to a dead
        // definition.
        g_MenuDefinitions.RemoveAt(g_MenuDefinitions.LastIndex());
        MenuDefinition::Destroy(definition);
    }
    while (backup_ && backup_->Count() > 0) InsertMenuDefinition(static_cast<MenuDefinition*>(backup_->RemoveAt(0)));
    UnlockMenuDefinitions();
}

void MenuEditor::NoteChange() { g_MenuEditorModified = 1; }

// Without a current definition the mask list is emptied and the tree shows nothing. Pointers may
// be null between BeforeLayout and Layout, hence the tests.
void MenuEditor::ShowCurrentDefinition() {
    MenuDefinition* definition = menus_ ? menus_->Current() : nullptr;
    if (masks_) {
        // FindBuiltinMenuName gives 0 for a name that is not built in. Only such user menus show
        // masks; Layout applies the same test and the two must agree.
        const bool userMenu = definition && FindBuiltinMenuName(definition->name) == 0;
        masks_->SetItemCount(userMenu ? definition->masks.Count() : 0);
    }
    if (tree_) tree_->Attach(definition ? &definition->tree : nullptr);
}

void MenuEditor::GetPreferredSize(int32_t* width, int32_t* height) {
    const int32_t wanted = kStandardWidthLines * g_FontMetrics.lineHeight;
    const int32_t tall = kStandardHeightLines * g_FontMetrics.lineHeight;
    *width = wanted < *width ? wanted : *width;
    *height = tall < *height ? tall : *height;
}

// Uses the same helpers as Layout, so a change to the arrangement there belongs here too. Three
// columns need four margins: 4 * 6 = 24 pixels plus three times MinListWidth().
void MenuEditor::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = (kColumns + 1) * kMargin + kColumns * MinListWidth();
    *height = ListsTop() + ListHeightForRows(RowHeight(RowHeightOfLists()), RowGap(kRowGap), RowCount(kMinimumRows)) +
              BelowLists();
}

// Layout makes new controls each time, so scroll position, current row and typed text are saved
// here first. On the first layout the pointers are null and the constructor's values stand.
void MenuEditor::BeforeLayout() {
    ListBox* lists[kColumns] = {menus_, masks_, tree_};
    for (int32_t column = 0; column < kColumns; ++column) {
        if (!lists[column]) continue;
        states_[column] = {lists[column]->GetTopItem(), lists[column]->GetCurrent(), lists[column]->GetOffset()};
        AutoString text(GetEditTextById(kFieldIds[column]));
        fields_[column].Assign(text);
    }
    // Detached first, then the pointers are cleared, so that nothing here reaches for the old
    // controls until Layout sets new ones.
    if (tree_) tree_->Attach(nullptr);
    menus_ = nullptr;
    masks_ = nullptr;
    tree_ = nullptr;
}

void MenuEditor::Layout(int32_t width, int32_t height) {
    // The columns share what the four margins leave: a width of 624 gives (624 - 24) / 3 = 200,
    // with left edges at 6, 212 and 418.
    const int32_t columnWidth = (width - (kColumns + 1) * kMargin) / kColumns;
    const int32_t top = ListsTop();
    // List edges are inclusive: bottom is the last pixel row of the lists, hence the - 1 here and
    // the + 1 in fieldTop.
    const int32_t bottom = height - BelowLists() - 1;
    const int32_t fieldTop = bottom + 1 + kMargin;
    // What each list shows, so that each is configured with its rows.
    const int32_t menuCount = g_MenuDefinitions.Count();
    int32_t current = states_[0].current;
    // The menu list may have shrunk since the row was saved.
    if (current < 0 || current >= menuCount) current = 0;
    MenuDefinition* definition = DefinitionAt(current);
    const bool userMenu = definition && FindBuiltinMenuName(definition->name) == 0;
    const int32_t counts[kColumns] = {menuCount, userMenu ? definition->masks.Count() : 0,
                                      definition ? definition->tree.RowCount() : 0};
    for (int32_t column = 0; column < kColumns; ++column) {
        const int32_t left = kMargin + column * (columnWidth + kMargin);
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        SelectFont(kFontWindow, kPaneWindow);
        DrawText(left, kMargin, GetText(kLabels[column]), -1, kPaneWindow);
        const int32_t right = left + columnWidth - 1;
        ListBox* list = nullptr;
        uint32_t actions = kListActions;
        if (column == 0) {
            list = menus_ = new MenuDefinitionList(left, top, right, bottom, this, kListIds[column]);
        } else if (column == 1) {
            list = masks_ = new MenuMaskList(left, top, right, bottom, this, kListIds[column]);
        } else {
            list = tree_ = new MenuEditorTree(left, top, right, bottom, this, kListIds[column], GetHelpContext());
            actions = kTreeActions;
        }
        const ListState& state = states_[column];
        // A saved row beyond the new count falls back to 0: with 3 masks, row 5 becomes 0 and row
        // 2 stays. Column 0 was brought into range above. The saved top is treated alike, except
        // that column 0 passes it unchecked, since it may be kCentreCurrent.
        const int32_t shown = column == 0 ? current : state.current < counts[column] ? state.current : 0;
        list->SetTypeAheadMode(column == 2 ? kTypeAheadNoFirstItem : kTypeAheadOn);
        list->Configure(ListSetup{RowHeightOfLists(), kRowGap, counts[column], false, actions, shown,
                                  column == 0 ? state.top : state.top < counts[column] ? state.top : 0,
                                  state.offset});
        new EditField(left, fieldTop, columnWidth, g_FontMetrics.controlHeight, this, kFieldIds[column],
                      fields_[column], GetHelpContext(), kEnterKept, nullptr, nullptr, false);
    }
    tree_->Attach(definition ? &definition->tree : nullptr);
    const int32_t buttonTop = height - kMargin - ButtonHeight();
    const int32_t buttonWidth = ButtonWidth();
    // Both buttons are placed from the right edge: with a width of 600 and buttons of 96, OK
    // starts at 600 - 2 * 102 = 396 and Cancel at 498.
    new PushButton(width - 2 * (kMargin + buttonWidth), buttonTop, buttonWidth, ButtonHeight(), this, kEditorOkId,
                   GetText(kTextOk), kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kEditorCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
}

// Nothing here uses a member after Delete, and callers return straight after Close for the same
// reason.
void MenuEditor::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

void MenuEditor::Accept() {
    // The configuration is marked just when something was edited, while the taskbar icons and the
    // main menu are rebuilt in either case.
    if (g_MenuEditorModified) g_ConfigModified = 1;
    RebuildTaskbarMenuIcons();
    g_MenuEditorNeighbours.rebuildMainMenu();
    // The edits stay: nothing to restore.
    FreeBackup();
    Close();
}

// Releases the loop at most once per event: OnEvent clears loopReleased_ before it calls a
// handler, so nested handlers can each call this without counting.
void MenuEditor::LetInputGoOn() {
    if (loopReleased_) return;
    loopReleased_ = true;
    ReleaseInputLoop();
}

void MenuEditor::SetHighlights(bool on) {
    ListBox* lists[kColumns] = {menus_, masks_, tree_};
    for (ListBox* list : lists)
        if (list) list->SetCurrentHighlight(on);
}

void OpenMenuEditor(const RcString& title, int32_t iconId, const RcString& menuName) {
    // The copies are taken from a list nobody is changing.
    LockMenuDefinitions();
    // Task switches are held off from the test of g_OpenEditor until the new editor's id is known,
    // so two requests cannot both build one.
    EnterNoSwitch();
    // The serial id is carried on, not the pointer, because the editor may be gone once switches
    // are allowed again.
    WindowSerialId id = g_OpenEditor ? g_OpenEditor->GetId() : kNoWindow;
    const bool open = id != kNoWindow;
    if (!open) id = (new MenuEditor(title, iconId, menuName))->GetId();
    LeaveNoSwitch();
    UnlockMenuDefinitions();
    ActivateWindowBySerial(id, false);
}
