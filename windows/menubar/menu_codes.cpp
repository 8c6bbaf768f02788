/*
 * Turns item codes into commands purely by position, undoing the shifts that left-out entries
 * cause.
 */
#include "windows/menubar/menu_codes.h"

#include "windows/description/description_sizes.h"

namespace {

constexpr int32_t kEntryFactor = 100;
constexpr int32_t kSubEntryFactor = 10000;

// The list menu's entries that a search-result bar lacks start here.
constexpr int32_t kFirstEntryAfterBrowse = kListBrowse;

}  // namespace

MenuCommand DecodeMenuCommand(int32_t code, MenuBarKind kind) {
    // Code 904 is menu 4, entry 9; 30102 is menu 2, entry 1, sub-entry 3.
    MenuCommand command = {code % kEntryFactor, (code / kEntryFactor) % kEntryFactor};
    const int32_t subEntry = code / kSubEntryFactor;
    if (kind == MenuBarKind::kSearchResult) {
        // The missing path menu and browse entry each shift what follows by one: 401 reads as menu
        // 1, entry 4 and becomes the list menu's entry 5, mark all.
        ++command.menu;
        if (command.menu == kListMenu && command.entry >= kFirstEntryAfterBrowse) ++command.entry;
    } else if (kind == MenuBarKind::kEmbeddedPane && command.menu == kListMenu) {
        if (command.entry == kListToClipboard && subEntry > 0) {
            command.entry = subEntry;
        } else if (command.entry >= 2) {
            ++command.entry;
        }
    }
    return command;
}

// With 3 layouts, choice 2 is layout index 1, choice 4 the file-set dialog and choice 5 selection
// index 0.
LayoutMenuChoice ClassifyLayoutMenuChoice(int32_t choice, int32_t layoutCount) {
    if (choice <= 0) return {LayoutMenuChoiceKind::kColumnDialog, 0};
    if (choice <= layoutCount) return {LayoutMenuChoiceKind::kNamedLayout, choice - 1};
    if (choice == layoutCount + 1) return {LayoutMenuChoiceKind::kFileSetDialog, 0};
    return {LayoutMenuChoiceKind::kNamedSelection, choice - layoutCount - 2};
}

// The cases follow the order of kWindowTypeEntryTable.
int32_t WindowTypeOfMenuEntry(int32_t entry) {
    switch (entry) {
    case 1: return kTreeDirectoryWindow;
    case 2: return kMultiDirectoryWindow;
    case 3: return kDirectoryWindow;
    case 4: return kTreeWindow;
    default: return 0;
    }
}
