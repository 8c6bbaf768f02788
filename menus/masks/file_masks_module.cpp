/*
 * Registers the list's start and exit functions as module 11 and routes requests to choose masks
 * to the mask dialog.
 */
#include "menus/masks/file_masks_module.h"

#include "app/startup/start_entries.h"
#include "menus/masks/file_mask_list.h"
#include "menus/masks/mask_list_dialog.h"
#include "ui/ui_upcalls.h"

namespace {

constexpr int kFileMasksModule = 11;

}  // namespace

void InstallFileMasks() {
    g_AppModules[kFileMasksModule] = AppModule{"file masks", InitFileMaskList, SaveFileMaskList};
    g_UiUpcalls.chooseFileMasks = ChooseFileMasks;
}
