/*
 * Composes a window's menu bar as one definition text, appended strictly from front to back.
 * RebuildFileWindowMenus gathers the window's state into facts, and the Add functions turn these
 * into menus, leaving out or swapping what a kind of bar lacks. A chosen item comes back as a code
 * that counts menus and entries by position, so adding, removing or moving an entry here needs the
 * same change in DecodeMenuCommand and the entry constants.
 */
#include "windows/menubar/file_window_menus.h"

#include "foundation/text/text_table.h"
#include "ui/menus/menu_build.h"
#include "windows/filewindow/file_window.h"
#include "windows/menubar/menu_text_builder.h"
#include "windows/menubar/path_menu.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

constexpr int32_t kSaveAsDefaultIcon = 9021;
constexpr int32_t kInformationIcon = 9091;
constexpr int32_t kUpdateIcon = 9024;

// The window menu's type entries: icon, text, and the type whose window
// shows its own entry greyed.
struct WindowTypeEntry {
    int32_t iconId;
    int textId;
    int32_t greyedFor;  // a WindowType, or 0
};
// The embedded directory pane stands for the tree-with-directory window.
constexpr int32_t kEmbeddedPaneMark = -1;
// The order here is the order of entries 1 to 4 in the menu, and WindowTypeOfMenuEntry must list
// the same types in the same order.
constexpr WindowTypeEntry kWindowTypeEntryTable[kWindowTypeEntries] = {
    {9035, kTextTreeDirectoryEntry, kEmbeddedPaneMark},
    {9036, kTextMultiDirectoryEntry, kMultiDirectoryWindow},
    {9034, kTextDirectoryEntry, kDirectoryWindow},
    {9033, kTextTreeEntry, 0},
};

void AddListMenu(const MenuBarFacts& facts, MenuTextBuilder& out) {
    if (facts.kind == MenuBarKind::kEmbeddedPane) {
        out.Add(kTextPaneListMenu);
        out.Add(kTextPaneListMenuRest);
    } else {
        out.Add(kTextListMenu);
    }
    // Without this entry the later ones move up one place in a search-result bar;
    // DecodeMenuCommand adds that place back.
    if (facts.kind != MenuBarKind::kSearchResult) out.Add(kTextBrowseEntry);
    out.Add(kTextMarkEntries);
    out.AddOwned(BuildSettingsSetMenuText(GetText(kTextSelectionSetPrefix), SharedEmptyText(), false));
}

void AddViewMenu(const MenuBarFacts& facts, MenuTextBuilder& out) {
    out.Add(kTextViewMenu);
    out.AddIcon(kSaveAsDefaultIcon);
    out.Add(kTextSaveAsDefaultEntry);
    out.AddIconLine(kInformationIcon, kTextInformationEntry);
    out.AddIcon(kUpdateIcon);
    out.Add(kTextUpdateEntries);
    // Layouts, the file-set entry and selections must follow in this order, because
    // ClassifyLayoutMenuChoice tells them apart by counting the layouts.
    out.AddOwned(BuildSettingsSetMenuText(LayoutSetPrefix(facts.type), *facts.layoutName, false));
    out.Add(kTextFileSetEntry);
    out.AddOwned(BuildSettingsSetMenuText(GetText(kTextSelectionSetPrefix), *facts.selectionName, false));
}

void AddWindowMenu(const MenuBarFacts& facts, MenuTextBuilder& out) {
    out.Add(kTextWindowMenu);
    // A pane's own type would grey the entry of that type; the mark makes the tree-with-directory
    // entry the greyed one instead.
    const int32_t shownAs = facts.kind == MenuBarKind::kEmbeddedPane ? kEmbeddedPaneMark : facts.type;
    for (const WindowTypeEntry& entry : kWindowTypeEntryTable) {
        // The flag goes before the entry's icon and text. The tree entry's 0 matches no window, so
        // it is never greyed.
        if (entry.greyedFor != 0 && entry.greyedFor == shownAs) out.Add(kTextGreyedFlag);
        // The last entry's text goes on with the entry that saves the
        // settings under a new name.
        if (entry.textId == kTextTreeEntry) {
            out.AddIcon(entry.iconId);
            out.Add(entry.textId);
        } else {
            out.AddIconLine(entry.iconId, entry.textId);
        }
    }
    // TakeSavedSetName builds the same prefix to cut the set's name out of a section name, so both
    // must change together.
    AutoString prefix(ConcatStr(*facts.optionsSection, GetText(kTextSetSeparator)));
    out.AddOwned(BuildSettingsSetMenuText(prefix, *facts.setName, true));
    out.Add(kTextMenuClose);
}

}  // namespace

// The search-result type is tested first and wins whatever the pane inset is.
MenuBarKind MenuBarKindOf(const FileWindow& window) {
    if (window.GetType() == kSearchResultWindow) return MenuBarKind::kSearchResult;
    if (window.GetPaneInset() != 0) return MenuBarKind::kEmbeddedPane;
    return MenuBarKind::kFull;
}

const RcString& LayoutSetPrefix(int32_t type) {
    return GetText(type == kMultiDirectoryWindow ? kTextMultiDirectoryLayoutPrefix : kTextDirectoryLayoutPrefix);
}

// Only the length is looked at: "C:" has 2 characters and counts, "C:\" has 3 and does not.
bool IsBareDrive(const RcString& fullPath) { return fullPath.GetLength() == 2; }

RcString BuildFileWindowMenuText(const MenuBarFacts& facts) {
    MenuTextBuilder out;
    if (facts.kind == MenuBarKind::kSearchResult) {
        out.Add(kTextBarWithoutPathMenu);
    } else {
        out.Add(kTextBarWithPathMenu);
        out.AddOwned(BuildPathMenuText(*facts.fullPath));
        out.Add(kTextMenuClose);
    }
    AddListMenu(facts, out);
    AddViewMenu(facts, out);
    AddWindowMenu(facts, out);
    if (facts.kind == MenuBarKind::kSearchResult) {
        out.Add(kTextMenuClose);
    } else {
        // A drive has no parent to go up to, so the flag is put before the Up entry.
        if (IsBareDrive(*facts.fullPath)) out.Add(kTextGreyedFlag);
        out.Add(kTextUpEntry);
    }
    return out.Detach();
}

void RebuildFileWindowMenus(FileWindow& window) {
    AutoString full(window.GetFullPath());
    const WindowDescription& description = window.GetDescription();
    // The facts hold only pointers, so the path string and the window's description must stay
    // alive and unchanged until the text is built.
    const MenuBarFacts facts = {MenuBarKindOf(window),          window.GetType(),
                                &full.Get(),                    &window.GetOptionsSection(),
                                &description.setName,           &description.filter.layoutText,
                                &description.filter.selectionText};
    AutoString text(BuildFileWindowMenuText(facts));
    window.SetMenuBar(text);
}
