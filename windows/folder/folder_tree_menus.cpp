/*
 * Builds the menu bar text of a folder tree window and turns a chosen item's code back into a
 * folder path. The two functions depend on each other: the order in which the first menu's entries
 * are added fixes the numbers that the decoding expects.
 */
#include "windows/folder/folder_tree_menus.h"

#include "foundation/text/text_table.h"
#include "ui/startup/shell_services.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_text_builder.h"
#include "windows/menubar/path_menu.h"
#include "windows/tree/window/tree_menus.h"

namespace {

constexpr int kTextDesktopEntry = 616;
constexpr int kTextStartMenuEntry = 617;
constexpr int kTextDrivesPath = 618;
constexpr int kTextUpdateEntry = 619;
constexpr int32_t kDesktopIcon = 9034;
constexpr int32_t kStartMenuIcon = 9095;
constexpr int32_t kInformationIcon = 9091;
constexpr int32_t kUpdateIcon = 9024;

// Item codes: menu k, entry j as k + 100 j.
constexpr int32_t kCodeEntryStep = 100;
constexpr int32_t kFoldersMenu = 1;
constexpr int32_t kDesktopEntry = 1;
constexpr int32_t kStartMenuEntry = 2;
// The drives' path menu follows the two shell folders.
constexpr int32_t kFirstDriveEntry = 3;

}  // namespace

RcString BuildFolderTreeMenuText() {
    MenuTextBuilder out;
    out.Add(kTextTreeMenuBar);
    out.AddIcon(kDesktopIcon);
    out.Add(kTextDesktopEntry);
    out.AddIcon(kStartMenuIcon);
    out.Add(kTextStartMenuEntry);
    // The drives must come right after the two shell folders and use the same text as
    // FolderOfMenuCode, or the entry numbers no longer match.
    out.AddOwned(BuildPathMenuText(GetText(kTextDrivesPath)));
    out.Add(kTextMenuClose);
    out.Add(kTextListMenu);
    out.Add(kTextViewMenu);
    out.AddIconLine(kInformationIcon, kTextInformationEntry);
    out.AddIconLine(kUpdateIcon, kTextUpdateEntry);
    out.Add(kTextMenuLineEnd);
    return out.Detach();
}

RcString FolderOfMenuCode(int32_t code) {
    RcString path;
    // The remainder is the menu and the quotient the entry: 201 is entry 2 of menu 1, the Start
    // Menu, while 102 belongs to menu 2 and gives the empty text.
    if (code % kCodeEntryStep != kFoldersMenu) {
        path.InitCopy(SharedEmptyText());
        return path;
    }
    const int32_t entry = code / kCodeEntryStep;
    if (entry == kDesktopEntry || entry == kStartMenuEntry) {
        const RcString& folder = entry == kDesktopEntry ? g_DesktopDirectory : g_StartMenuDirectory;
        // Not known (the shell did not say): no folder.
        path.InitCopy(folder.text ? folder : SharedEmptyText());
        return path;
    }
    if (entry < kFirstDriveEntry) {
        path.InitCopy(SharedEmptyText());
        return path;
    }
    // Path menu entries count from 1, so code 301 (entry 3) asks for entry 1.
    return PathForPathMenuEntry(GetText(kTextDrivesPath), entry - kFirstDriveEntry + 1);
}
