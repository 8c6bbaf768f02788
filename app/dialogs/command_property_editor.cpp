/*
 * Opens the dialog that edits a command's options and reports whether the command came out
 * different. EditCommandProperties keeps a copy from before, lets OpenKindDialog choose the dialog
 * by kind, and compares afterwards. Directory, path and editor dialogs work on a copy that is
 * written back unless cancelled, while the operation dialogs are opened through the runner's
 * targets and waited for with WaitForModalChild.
 */
#include "app/dialogs/command_property_editor.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/dialogs/directory_command_dialog.h"
#include "app/dialogs/entry_dialogs.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

// Returning 0 makes EditEditorPath leave the command's path as it was.
int NoEditorFileDialog(RcString*, const RcString&, WindowBase*, int32_t) { return 0; }

const PropertyEditorTargets kDefaultTargets = {NoEditorFileDialog};

// While an operation dialog opened by a target is still open over the
// owner, the task shows the property editor's activity and waits for it.
void WaitForModalChild(WindowBase* owner) {
    if (!owner) return;
    // The owner may be destroyed while this task yields, so the loop looks it up anew by its
    // serial id on each round instead of keeping the pointer.
    const WindowSerialId id = owner->GetId();
    WindowBase* found = FindWindowBySerial(id);
    if (!found || !found->GetModalChild()) return;
    uint32_t kind = 0;
    int32_t activityOwner = 0;
    RcString* name = nullptr;
    // Saved here and put back after the wait, so that the task shows again what it was doing
    // before.
    GetTaskActivity(&kind, &activityOwner, &name);
    SetTaskActivity(kTaskOperation, id, NewStringCopy(GetText(kTextPropertiesActivity)));
    while ((found = FindWindowBySerial(id)) != nullptr && found->GetModalChild()) YieldTask();
    SetTaskActivity(TaskKind(kind), activityOwner, name);
}

void EditDirectoryCommand(WindowBase* owner, Command& command) {
    // The dialog writes straight into the command it gets, and Cancel overwrites the path with the
    // marker, so it is given a copy.
    Command* copy = Command::NewCopy(command);
    DirectoryCommandDialog::Run(*copy, owner, nullptr, nullptr);
    if (!IsCancelMarker(copy->path)) command.Assign(*copy);
    delete copy;
}

void EditPath(Command& command, WindowBase* owner) {
    RcString path;
    path.InitCopy(command.path);
    PathDialog::Run(&path, owner);
    // PathDialog empties the path on Cancel and refuses an empty one on OK, so empty means
    // cancelled here.
    if (!path.IsEmpty()) command.path.Assign(path);
    path.Release();
}

void EditEditorPath(Command& command, WindowBase* owner, const RcString& title) {
    RcString path;
    path.InitCopy(command.path);
    if (g_PropertyEditorTargets.editorFileDialog(&path, title, owner, command.iconId)) command.path.Assign(path);
    path.Release();
}

void EditExitMode(Command& command) {
    // Either answer is stored: true gives 0, false gives -1.
    command.mode = AskSetQuestion(kTextExitSavesQuestion, GetText(kTextExitSavesQuestion)) ? kExitSaving : kExitAsking;
}

// Opens the kind's dialog; false for kinds without properties.
bool OpenKindDialog(WindowBase* owner, Command& command, const RcString& section, const RcString& title) {
    const RcString& empty = SharedEmptyText();
    const int32_t mode = command.kind == kCommandExecute ? kRunProgramPropertiesMode : kPropertiesMode;
    const CommandOperands operands = {command.kind, empty, mode, section, owner, title, command.iconId};
    switch (command.kind) {
    case kCommandShowDirectory: EditDirectoryCommand(owner, command); return true;
    case kCommandCopy:
        // Copy has a case of its own because its target takes two arguments more than the standard
        // ones.
        g_CommandTargets.copyDialog(operands, empty, false);
        WaitForModalChild(owner);
        return true;
    case kCommandEditor: EditEditorPath(command, owner, title); return true;
    case kCommandUpdateDirectory: EditPath(command, owner); return true;
    case kCommandExit: EditExitMode(command); return true;
    case 4: case 7: case 8: case 9: case 10: case 11: case 14: case 15: case 16: case 21: case 22: case 23:
    case 26:
        (*StandardCommandTarget(command.kind))(operands);
        // The target may return while its dialog is still open; without the wait
        // EditCommandProperties would compare the command too early.
        WaitForModalChild(owner);
        return true;
    default: return false;
    }
}

}  // namespace

PropertyEditorTargets g_PropertyEditorTargets = kDefaultTargets;

void ResetPropertyEditorTargets() { g_PropertyEditorTargets = kDefaultTargets; }

int32_t EditCommandProperties(WindowBase* owner, Command& command) {
    AutoString section(MakeAnonymousSectionName(&command.parameters));
    if (owner) owner->SetOptionsSection(section);
    AutoString title(ConcatStr(GetText(kTextPropertiesTitle), command.name));
    // Tells a real change from a dialog that was confirmed with nothing altered.
    Command* before = Command::NewCopy(command);
    const bool opened = OpenKindDialog(owner, command, section, title);
    bool reset = false;
    if (opened && command.IsDefault()) {
        // A copy of the defaults becomes the marker again, so that it
        // follows later changes of the defaults.
        Command fresh(command.kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                      CommandArguments{SharedEmptyText()});
        // A command that already equals the fresh one is left alone and does not count as reset.
        if (!Command::Equals(fresh, command)) {
            command.Assign(fresh);
            reset = true;
        }
    }
    // A reset counts as a change by itself, whatever the comparison with the earlier copy says.
    const bool changed = reset || !Command::Equals(*before, command);
    delete before;
    return changed ? kPropertiesChanged : kPropertiesUnchanged;
}
