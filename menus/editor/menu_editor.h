#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "menus/editor/menu_tree_list.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"
// The menu editor: every menu definition in the left list, the file masks
// of the chosen user menu in the middle, its entries on the right. It edits
// the definitions in place; Cancel, the close box and the program's end
// put back the copies taken when it opened, OK keeps the changes.

class MenuEditor;
struct MenuDefinition;
struct CountedList;

// The menu list: built-in menus with their own icons in the dimmed colour,
// user menus with the icon of their first mask.
class MenuDefinitionList : public ListBox {
public:
    MenuDefinitionList(int32_t left, int32_t top, int32_t right, int32_t bottom, MenuEditor* editor, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    void DrawItem(int32_t item, int32_t y) override;
    void OnCurrentChanged() override;

    // A new user menu (its tree's root named the same) made current; false
    // with a message when the name is refused: cancelled (text 23), empty,
    // longer than 64 characters, with control characters, a built-in name
    // or one already used.
    bool NewMenu(const RcString& name);
    // Through the menu-name dialog; the list re-sorted with the menu kept
    // current. Built-in menus keep their names.
    void RenameMenu();
    void DeleteMenu();
    bool IsBuiltinCurrent();
    // The current definition, or null.
    MenuDefinition* Current();

private:
    MenuEditor* editor_;
};

// The drop area of the mask list and the kinds it takes: files,
// directories, text lines and file lists.
constexpr int32_t kMaskDropArea = 1;
constexpr uint32_t kMaskDropKinds = 39;

// The masks of the current user menu, each with its file icon.
class MenuMaskList : public ListBox {
public:
    MenuMaskList(int32_t left, int32_t top, int32_t right, int32_t bottom, MenuEditor* editor, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    bool WantsKey(int32_t key) override;
    void OnRowsRedrawn() override;
    void OnLayoutChanged() override;

    // Adds each text of the list (not taken over) as a mask, trimmed and
    // checked as a file name with wildcards; those refused or present
    // already are left out. The number added.
    int32_t AddMasks(const CountedList* texts);
    // A typed mask: a refusal shows its message; false then.
    bool AddTypedMask(const RcString& text);
    void DeleteCurrent();
    void DeleteAll();

private:
    void RegisterDropArea();
    bool AddOne(const RcString& text, RcString* refusal);

    MenuEditor* editor_;
};

// Control ids.
constexpr int32_t kEditorMenuListId = 1;
constexpr int32_t kEditorMenuFieldId = 2;
constexpr int32_t kEditorMaskListId = 3;
constexpr int32_t kEditorMaskFieldId = 4;
constexpr int32_t kEditorTreeId = 5;
constexpr int32_t kEditorFolderFieldId = 6;
constexpr int32_t kEditorOkId = 7;
constexpr int32_t kEditorCancelId = 0;

class MenuEditor : public WindowBase {
public:
    MenuEditor(const RcString& title, int32_t iconId, const RcString& firstMenu);
    ~MenuEditor() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    MenuDefinitionList* GetMenuList() const { return menus_; }
    MenuMaskList* GetMaskList() const { return masks_; }
    MenuEditorTree* GetTree() const { return tree_; }
    // The masks and the tree follow the menu list's current row.
    void ShowCurrentDefinition();
    // Every change: the editor's modified flag.
    void NoteChange();

private:
    struct ListState {
        int32_t top, current, offset;
    };

    void TakeBackup();
    void RestoreBackup();
    void FreeBackup();
    void Close();
    void Accept();
    int OnMenuListEvent(const ControlEvent& event);
    int OnMaskListEvent(const ControlEvent& event);
    int OnTreeEvent(const ControlEvent& event);
    void OnFieldEnter(int32_t id);
    void ShowMenuPopup();
    void ShowMaskPopup(bool onRow);
    void ShowTreePopup(bool belowRows);
    void AddMasksFromDialog();
    void Paste();
    void Cut();
    void RunEntry();
    void ChooseEntryIcon();
    void ClickTreeRow(int32_t row);
    void DropOnMasks(DragItem* item);
    void DropOnTree(DragItem* item);
    void SetHighlights(bool on);
    void LetInputGoOn();

    CountedList* backup_;
    int32_t firstIndex_;
    MenuDefinitionList* menus_;
    MenuMaskList* masks_;
    MenuEditorTree* tree_;
    ListState states_[3];
    RcString fields_[3];
    bool loopReleased_;
};

// The tree's popup: kind 0 below the rows, 1 the root row, 2 another
// folder row, 3 a command row (command: its Command). A new string.
enum TreePopupKind : int32_t {
    kTreePopupBelowRows = 0,
    kTreePopupRoot = 1,
    kTreePopupFolder = 2,
    kTreePopupEntry = 3,
};
[[nodiscard]] RcString BuildTreePopup(int32_t kind, const struct Command* command, bool clipboardEmpty);

// Opens the editor with a title and icon on the named menu (empty: the
// built-in Files menu), or brings the open one forward.
void OpenMenuEditor(const RcString& title, int32_t iconId, const RcString& menuName);
// The open editor, or null. Read it inside a no-switch region.
MenuEditor* OpenedMenuEditor();
