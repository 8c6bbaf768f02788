#include "app/commands/command_runner.h"
#include "menus/file_types/file_types_dialog.h"

namespace {

// Kind 12: the path operand holds the extension; the title is the
// Command's name without its accelerator mark.
void OpenForCommand(const CommandOperands& operands) {
    AutoString title(RcString{});
    title->InitCopy(operands.title);
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    OpenFileTypesDialog(operands.path, operands.owner, title, operands.iconId);
}

}  // namespace

void InstallFileTypesDialog() {
    // The neighbours keep what the program services put in before.
    g_CommandTargets.fileTypesDialog = OpenForCommand;
}
