/*
 * Describes folder tree windows for the window probe and starts a Create Shortcut Command on
 * request. The two halves share no state: one reads the controls of an open window, the other
 * hands a new command to the runner and answers at once.
 */
#include "tests/app/folder_tree_probe.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/text/rc_string.h"
#include "tests/app/window_probe.h"
#include "ui/window/window_base.h"
#include "windows/folder/folder_tree_window.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

FolderTreeWindow* FolderTreeOf(WindowBase& window) {
    // The window is matched by address against the open tree windows, and the host type is checked
    // before the cast to the derived class.
    for (int32_t i = 0; i < TreeWindowCount(); ++i) {
        TreeWindow* tree = TreeWindowAt(i);
        if (tree == &window && tree->HostWindowType() == kFolderTreeType) return static_cast<FolderTreeWindow*>(tree);
    }
    return nullptr;
}

}  // namespace

// Lines (fields tab-separated):
//   field   ID TEXT      the source (95), target (96) and arguments (97)
//   check   98 STATE     all without asking
bool AddFolderTreeProbeLines(WindowBase& window, std::vector<std::string>* lines) {
    FolderTreeWindow* folderTree = FolderTreeOf(window);
    // The check box must exist too; without it nothing is added and the window counts as not
    // described.
    if (!folderTree || !folderTree->FindControlById(kFolderAllBox)) return false;
    for (int32_t id : {kFolderSourceField, kFolderTargetField, kFolderArgumentsField}) {
        AutoString text(folderTree->GetEditTextById(id));
        lines->push_back(ProbeLine({"field", std::to_string(id), ProbeField(text.CStr())}));
    }
    lines->push_back(ProbeLine({"check", std::to_string(kFolderAllBox),
                                std::to_string(folderTree->GetCheckById(kFolderAllBox))}));
    return true;
}

// The answer says only that the command was handed over, not how it ended.
std::string RunShortcutCommandProbe(const std::string& path, int32_t mode) {
    RcString text;
    text.InitBuffer(path.data(), int32_t(path.size()));
    auto* command = new Command(kCommandCreateShortcut, CommandPath{text}, CommandMode{mode},
                                CommandArguments{SharedEmptyText()});
    // Released only after the command has been built from the text.
    text.Release();
    // The folder tree may open a chooser at once: the probe does not wait
    // for the window.
    StartCommand(command);
    return "started\n";
}
