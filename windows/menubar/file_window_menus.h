#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "windows/menubar/menu_codes.h"
// The menu bar of a file window as menu-definition text: the path menu, the
// list and selection menu, the view menu with the named layouts and
// selections, the window menu with the window types and settings sets, and
// Up. The named sets are read from the configuration as the bar is built.

class FileWindow;

// What the bar of a window depends on.
struct MenuBarFacts {
    MenuBarKind kind;
    int32_t type;                   // WindowType
    const RcString* fullPath;
    const RcString* optionsSection;  // the window's settings family
    const RcString* setName;         // the settings set in use
    const RcString* layoutName;      // the display filter's layout
    const RcString* selectionName;   // the display filter's selection
};

MenuBarKind MenuBarKindOf(const FileWindow& window);

// The bar's menu-definition text. New string.
[[nodiscard]] RcString BuildFileWindowMenuText(const MenuBarFacts& facts);

// The prefix of the named column layouts a window type uses.
const RcString& LayoutSetPrefix(int32_t type);
// Whether a full path is a bare drive ("X:"), which has no parent.
bool IsBareDrive(const RcString& fullPath);

// Builds the bar and sets it on the window.
void RebuildFileWindowMenus(FileWindow& window);

// Text ids of the bar.
constexpr int kTextSelectionSetPrefix = 57;
constexpr int kTextMenuClose = 98;
constexpr int kTextMultiDirectoryLayoutPrefix = 510;
constexpr int kTextDirectoryLayoutPrefix = 511;
constexpr int kTextLayoutUnreadable = 512;
constexpr int kTextSelectionUnreadable = 513;
constexpr int kTextBarWithoutPathMenu = 514;
constexpr int kTextBarWithPathMenu = 515;
constexpr int kTextPaneListMenu = 516;
constexpr int kTextPaneListMenuRest = 517;
constexpr int kTextListMenu = 518;
constexpr int kTextBrowseEntry = 519;
constexpr int kTextMarkEntries = 520;
constexpr int kTextViewMenu = 521;
constexpr int kTextSaveAsDefaultEntry = 522;
constexpr int kTextInformationEntry = 523;
constexpr int kTextUpdateEntries = 524;
constexpr int kTextFileSetEntry = 525;
constexpr int kTextWindowMenu = 526;
constexpr int kTextGreyedFlag = 527;
constexpr int kTextTreeDirectoryEntry = 528;
constexpr int kTextMultiDirectoryEntry = 529;
constexpr int kTextDirectoryEntry = 530;
constexpr int kTextTreeEntry = 531;
constexpr int kTextUpEntry = 532;
