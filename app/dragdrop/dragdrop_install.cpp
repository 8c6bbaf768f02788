/*
 * Runs the installers of the drag-and-drop parts in a fixed order, the formats first, so they are
 * registered before the later installers run.
 */
#include "app/dragdrop/dragdrop_install.h"

#include "app/dragdrop/commands/commands_install.h"
#include "app/dragdrop/formats/formats_install.h"
#include "app/dragdrop/start/start_install.h"
#include "app/dragdrop/target/target_install.h"
#include "app/dragdrop/windows/window_drags_install.h"

void InstallDragAndDrop() {
    InstallDragFormats();
    InstallDragStart();
    InstallDropTargets();
    InstallDropCommands();
    InstallWindowDrags();
}
