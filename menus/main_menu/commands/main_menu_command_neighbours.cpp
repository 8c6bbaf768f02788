/*
 * Supplies the default answers for what the main menu's commands reach outside their window.
 * Callers go through the global table of function pointers, which starts as a copy of the constant
 * defaults; replaced entries last until the reset copies the defaults back.
 */
#include "menus/main_menu/commands/main_menu_command_neighbours.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/dialogs/command_property_editor.h"
#include "app/drives/drive_popup.h"
#include "app/palette/command_palette.h"
#include "foundation/text/text_table.h"
#include "fs/recent_directories.h"
#include "menus/icon_chooser/choose_icon.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kYesButton = 1;
constexpr int32_t kDriveKindMask = 0;

void NoDriveDrag(const RcString&, WindowBase*) {}
bool NoEntryDrag(DragItem*, WindowBase*) { return false; }
// The entry takes over the Command, so even this default has to delete it or it would leak.
void FreeDroppedCommand(Command* command, const RcString&, int32_t) { delete command; }
void NoCopy(DragItem*, const RcString&) {}
CountedList* NoLines(void*) { return nullptr; }
int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }
bool AskYesNo(int textId) {
    const int buttons[] = {kTextYes, kTextNo};
    // Any answer other than the first button counts as No.
    return ShowComposedErrorBox(textId, GetText(textId).CStr(), buttons, 2) == kYesButton;
}
int32_t ChooseFileIcon(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name) {
    return ChooseIcon(owner, file, currentIcon, name, nullptr, nullptr);
}
void DrivePopup(const RcString& drive) { ShowDrivePopup(drive, kDriveKindMask); }
RcString Latest(const RcString& drive) { return RecentDirectories::GetLatest(drive); }

// Filled by position, so the order must match the struct's fields. chooseDrive and
// chooseRecentDirectory have the same signature: swapping them would still compile.
const MainMenuCommandNeighbours kDefaultNeighbours = {
    NoDriveDrag,        NoEntryDrag, FreeDroppedCommand,  NoCopy,   NoLines,
    StartCommand,       TrackPopup,  AskYesNo,            ChooseFileIcon,
    EditCommandProperties, ShowCommandPalette, DrivePopup, ChooseDriveFromMenu,
    ChooseRecentDirectoryFromMenu, Latest, MakeMenuNodesForDrop};

}  // namespace

MainMenuCommandNeighbours g_MainMenuCommandNeighbours = kDefaultNeighbours;

void ResetMainMenuCommandNeighbours() { g_MainMenuCommandNeighbours = kDefaultNeighbours; }
