/*
 * Hooks the menu editor into the program through two function pointers, one that opens it for a
 * Command and one that frees lists of dropped menu nodes. Neither is set until InstallMenuEditor
 * has run.
 */
#include "menus/editor/menu_editor_module.h"

#include "app/commands/command_runner.h"
#include "menus/editor/menu_editor.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/trees/menu_node.h"
#include "ui/ui_upcalls.h"

namespace {

// The title is the Command's name without its accelerator mark.
void OpenEditorForCommand(const CommandOperands& operands) {
    AutoString title(RcString{});
    title->InitCopy(operands.title);
    // The mark must become an ampersand first, or the next call would not strip it.
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    OpenMenuEditor(title, operands.iconId, operands.path);
}

}  // namespace

void InstallMenuEditor() {
    ResetMenuEditorNeighbours();
    g_CommandTargets.menuEditor = OpenEditorForCommand;
    g_UiUpcalls.freeDroppedCommands = DeleteMenuNodeList;
}
