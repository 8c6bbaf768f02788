/*
 * Carries out Commands, each in a task: RunNewCommand builds one, StartCommand hands it to a new
 * task, and RunCommand checks it, acts on it and deletes it. Many kinds go through
 * StandardCommandTarget to an entry of g_CommandTargets that takes the operands unchanged; the
 * others that do something have a case in RunKind. The operands refer to strings of the Command,
 * so they hold only until the target returns. UpdateDirectory closes and reopens the windows on a
 * directory, both for its own kind and as the file system's reload hook.
 */
#include "app/commands/command_runner.h"

#include <windows.h>

#include "app/commands/command.h"
#include "app/startup/command_line.h"
#include "app/startup/start_entries.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/help_context.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"
#include "ui/startup/shell_services.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextMemoryLow = 669;
constexpr int kTextSavedWindowKey = 765;
constexpr int kTextCannotUpdate = 1722;
constexpr int32_t kHelpContents = -1;
// Kind 3's extra value that makes it a move.
constexpr intptr_t kCopyMoves = 1;
// The exit request: its first parameter, and the second's save bit.
constexpr WPARAM kExitFromCommand = 1;
constexpr LPARAM kExitSaving = 1;
// The shortcut tree shows the path itself for these modes.
constexpr int32_t kShortcutAtPathFirst = -2;
constexpr int32_t kShortcutAtPathLast = -1;
constexpr int32_t kShortcutNumberWidth = 11;
// The view-choice popup: icon, text and window type of each entry.
struct ViewChoice {
    int32_t iconId;
    int textId;
    int32_t windowType;
};
// The row number doubles as the popup's answer, since OpenDirectoryWithViewChoice fills the popup
// from this table and indexes it with the result: answer 1 is the row with text 529 and opens
// window type 2.
constexpr ViewChoice kViewChoices[] = {{9035, 528, 5}, {9036, 529, 2}, {9034, 530, 1}, {9033, 1703, 3}};

void Nothing() {}
void NoCommandSeen(const Command&) {}
void NoWindow(const FileWindowRequest&) {}
void NoDialog(const CommandOperands&) {}
void NoCopyDialog(const CommandOperands&, const RcString&, bool) {}
// The target owns the lines it is handed, so even a default that shows nothing has to free them.
void DropLines(CountedList* lines, const CommandOperands&) { DeleteLineListIfAny(lines); }
void HelpContents() { ShowHelpContext(kHelpContents); }
void LabelOfDrive(const CommandOperands& operands) { ChangeVolumeLabel(operands.path, nullptr); }
void MessageWithOk(const RcString& text) { ShowMessage1(text, GetText(kTextOk), DefaultBoxPlace()); }
int32_t TextPopup(const RcString& lines) { return TrackTextPopupMenu(lines, true); }
void NoRequest(int32_t) {}
Command* NoEntryCommand(int32_t) { return nullptr; }

// The entries are matched to the fields of CommandTargets by position. Many fields share one
// function type, so an entry in the wrong place still compiles; a field added in the middle of the
// struct needs its default at the same place here.
const CommandTargets kDefaultTargets = {
    NoCommandSeen, NoWindow,     Nothing,      NoCopyDialog, NoDialog,     NoDialog,     NoDialog,
    NoDialog,      NoDialog,     NoDialog,     NoDialog,     NoDialog,     NoDialog,     NoDialog,
    NoDialog,      NoDialog,     NoDialog,     NoDialog,     HelpContents, NoDialog,     NoDialog,
    NoDialog,      NoDialog,     NoDialog,     NoDialog,     NoDialog,     NoDialog,     DropLines,
    DropLines,     LabelOfDrive, MessageWithOk, TextPopup, NoRequest, NoRequest, Nothing, NoRequest,
    NoEntryCommand,
};

// The file window of a Show Directory Command, within this task.
void OpenDirectoryWindow(Command& command) {
    // A set name makes the window take its settings from that named set; without one they come
    // from the window type.
    const bool named = !command.setName.IsEmpty();
    const bool twoPaths = command.mode == kTwoPathWindowType;
    // Only window type 5 shows two paths. When the Command brings no second one, both sides show
    // the first path.
    const RcString& second = twoPaths && !command.arguments.IsEmpty() ? command.arguments : command.path;
    // For this kind the mode is the window type, and extra travels on as the address of the
    // starter's outcome word, 0 when there is none.
    const FileWindowRequest request = {command.mode,
                                       command.path,
                                       twoPaths ? second : SharedEmptyText(),
                                       named ? kSettingsNamedSet : kSettingsOfWindowType,
                                       command.setName,
                                       command.extra,
                                       nullptr};
    g_CommandTargets.openFileWindow(request);
}

// The list receives a copy of its own, which is why AppendNumberText can release its number
// straight after the call.
void AppendLine(CountedList* texts, const RcString& line) { texts->InsertAt(NewStringCopy(line), texts->Count()); }

void AppendNumberText(CountedList* texts, int32_t value) {
    RcString number;
    number.InitNumber(value, kShortcutNumberWidth);
    AppendLine(texts, number);
    number.Release();
}

// The folder tree that makes a shortcut: at the path for modes -1 and -2,
// else at the Start Menu folder with the path as the first text.
void OpenShortcutTree(const Command& command) {
    // Mode -1 with path C:\Work gives a tree at C:\Work and an empty first text. Mode -3, or an
    // empty path, gives a tree at the Start Menu folder and puts the path in the first text.
    const bool atPath = command.mode >= kShortcutAtPathFirst && command.mode <= kShortcutAtPathLast &&
                        !command.path.IsEmpty();
    const RcString& shown = atPath ? command.path : g_StartMenuDirectory;
    CountedList* texts = NewCountedList();
    // The order of the seven texts is part of the request: path or empty, shown folder, empty,
    // name, icon number, "1", mode. Both numbers travel as decimal text.
    AppendLine(texts, atPath ? SharedEmptyText() : command.path);
    AppendLine(texts, shown);
    AppendLine(texts, SharedEmptyText());
    AppendLine(texts, command.name);
    AppendNumberText(texts, command.iconId);
    AutoString one(DecimalText(1));
    AppendLine(texts, one);
    AppendNumberText(texts, command.mode);
    const FileWindowRequest request = {kFolderTreeWindowType, shown, SharedEmptyText(), kSettingsShortcutTree,
                                       SharedEmptyText(), 0, texts};
    g_CommandTargets.openFileWindow(request);
    // The request only lends the texts. They are freed here as soon as the window call returns, so
    // the target has to copy what it wants to keep.
    DeleteLineListIfAny(texts);
}

void PostExitRequest(const Command& command) {
    // Mode 0 asks for saving, any other mode, kNoMode included, does not. The request is posted,
    // so this task goes on to delete its Command without waiting for the exit.
    const LPARAM flags = command.mode == 0 ? kExitSaving : 0;
    PostMessageA(g_MainWindow, ExitRequestMessage, kExitFromCommand, flags);
}

// Kinds 30 and 31 hand their lines to the target.
void HandOverLines(Command& command, void (*target)(CountedList*, const CommandOperands&),
                   const CommandOperands& operands) {
    if (!command.lines) return;
    CountedList* lines = command.lines;
    // Ownership moves to the target with the call. The Command lets go of the list first, so that
    // its deletion in RunCommand cannot touch lines the target may already have freed.
    command.lines = nullptr;
    target(lines, operands);
}

}  // namespace

// Returns the address of the table entry, not the function in it, so a caller sees whatever is
// installed at the moment it calls through the pointer.
CommandDialogTarget* StandardCommandTarget(int32_t kind) {
    CommandTargets& t = g_CommandTargets;
    switch (kind) {
    case 4: return &t.deleteDialog;
    case 5: return &t.editFile;
    case 7: return &t.viewFileDialog;
    case 8: return &t.renameDialog;
    case 9: return &t.attributesDialog;
    case 10: return &t.dateTimeDialog;
    case 11: return &t.printFilesDialog;
    case 13: return &t.createDirectoryDialog;
    case 14: return &t.runProgramDialog;
    case 15: return &t.formatDialog;
    case 16: return &t.diskCopyDialog;
    case 17: return &t.optionsDialog;
    case 18: return &t.menuEditor;
    case 21: return &t.spanZipDialog;
    case 22: return &t.joinZipDialog;
    case 23: return &t.findFilesDialog;
    case 24: return &t.sfxArchiveDialog;
    case 26: return &t.compareDialog;
    case 27: return &t.commandLineWindow;
    case 28: return &t.shellProperties;
    default: return nullptr;
    }
}

namespace {

void RunKind(Command& command) {
    // The section name stands for the parameters inside this Command, so a target can use it only
    // while the Command lives, that is, during the call.
    AutoString section(MakeAnonymousSectionName(&command.parameters));
    const CommandOperands operands = {command.kind, command.path,  command.mode,  section,
                                      nullptr,      command.name,  command.iconId};
    if (CommandDialogTarget* target = StandardCommandTarget(command.kind)) {
        (*target)(operands);
        return;
    }
    switch (command.kind) {
    case kCommandShowDirectory: OpenDirectoryWindow(command); break;
    case kCommandInfo: g_CommandTargets.showProgramInfo(); break;
    case kCommandCopy:
        g_CommandTargets.copyDialog(operands, command.arguments, command.extra == kCopyMoves);
        // The move flag counts for a single run and is cleared once the dialog has returned.
        command.extra = 0;
        break;
    case kCommandUpdateDirectory:
        // The answer can be dropped because UpdateDirectory has already shown any refusal itself.
        if (IsValidCompositePath(command.path)) UpdateDirectory(command.path);
        break;
    case kCommandFileTypes: {
        // The operands hold references and cannot be changed afterwards, so this kind builds a
        // second set with the extension in place of the path. The braces keep the extension alive
        // until the dialog returns.
        AutoString extension(GetExtension(command.path));
        const CommandOperands types = {command.kind, extension, command.mode, section,
                                       nullptr,      command.name, command.iconId};
        g_CommandTargets.fileTypesDialog(types);
        break;
    }
    case kCommandExit: PostExitRequest(command); break;
    case kCommandHelpContents: g_CommandTargets.helpContents(); break;
    case kCommandCreateShortcut: OpenShortcutTree(command); break;
    case kCommandViewFile:
        if (!command.path.IsEmpty()) g_CommandTargets.viewFile(operands);
        break;
    case kCommandPrintLines: HandOverLines(command, g_CommandTargets.printLinesDialog, operands); break;
    case kCommandEditLines: HandOverLines(command, g_CommandTargets.editLines, operands); break;
    case kCommandVolumeLabel:
        if (!command.path.IsEmpty()) g_CommandTargets.volumeLabel(operands);
        break;
    default: break;  // the separator and unknown kinds do nothing
    }
}

bool RunsWhileMemoryIsLow(int32_t kind) { return kind == kCommandInfo || kind == kCommandExit; }

void RunAccepted(Command& command) {
    if (g_UserInterfaceEnding) return;
    // With memory short, only the program information and the exit still run; every other kind
    // ends in an error box.
    if (IsMemoryLow() && !RunsWhileMemoryIsLow(command.kind)) {
        ShowErrorBox1(kTextMemoryLow, kTextOk);
        return;
    }
    // Kinds 1 to 32 pass. The separator, negative values and 33 upwards stop here, before the
    // accepted entry hears of them.
    if (command.kind <= kCommandSeparator || command.kind >= kCommandKindCount) return;
    g_CommandTargets.accepted(command);
    RunKind(command);
}

// Opens the windows that ReleaseSubtree saved under the numbers, in order.
void RestoreClosedWindows(const SortedVector& numbers) {
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        // The vector's pointer slots carry plain numbers, not addresses. Number 12 becomes the
        // section name made of text 765 followed by "12".
        const auto number = static_cast<int64_t>(reinterpret_cast<INT_PTR>(numbers.GetAt(i)));
        AutoString section(ConcatStr(GetText(kTextSavedWindowKey), AutoString(DecimalText(number))));
        g_AppStartEntries.restoreSavedWindow(section, false);
    }
}


}  // namespace

CommandTargets g_CommandTargets = kDefaultTargets;

void ResetCommandTargets() { g_CommandTargets = kDefaultTargets; }

void RunCommand(void* argument) {
    Command* command = static_cast<Command*>(argument);
    // RunAccepted can return early at several points; deleting the Command out here covers all of
    // them.
    RunAccepted(*command);
    delete command;
}

void StartCommand(Command* command) { CreateTask(RunCommand, command, kTaskOrdinary); }

void RunNewCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    StartCommand(new Command(kind, CommandPath{path}, CommandMode{mode}, CommandArguments{arguments}));
}

int UpdateDirectory(const RcString& path) {
    FileSystem* fileSystem;
    {
        AutoString container(GetContainerPart(path));
        fileSystem = OpenFileSystem(container, kCreateNever);
    }
    // Without a file system there is nothing to refresh, which counts as done. The error is reset
    // so that the failed opening does not stay behind in the task.
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return 1;
    }
    AutoString innerText(GetInnerPart(path));
    FileNameString inner;
    // The inner path takes over the file system's case mode, so that names are compared by its
    // rules.
    inner.Init(innerText, fileSystem->GetCaseMode());
    SortedVector closedWindows;
    // The entries are window numbers, so the vector must not try to free them; FreeArray later
    // gives back just the array.
    closedWindows.Init(kVectorNotOwning);
    RcString* refusal = fileSystem->ReleaseSubtree(inner, &closedWindows, 0);
    inner.Release();
    // This comes before the refusal is looked at, so windows that were closed before a refusal are
    // opened again too.
    RestoreClosedWindows(closedWindows);
    closedWindows.FreeArray();
    fileSystem->Lock();
    fileSystem->InvalidateVolumeInfo();
    SetTaskError(kErrNone);
    fileSystem->Release(1);
    // Null means success. Otherwise the refusal is a string owned here, deleted once it has been
    // joined into the message.
    if (!refusal) return 1;
    AutoString text(ConcatStr(GetText(kTextCannotUpdate), *refusal));
    DeleteString(refusal);
    g_CommandTargets.showRefusal(text);
    return 0;
}

void ReloadWindowsOfPath(const RcString& path) { UpdateDirectory(path); }

void OpenDirectoryWithViewChoice(const RcString& path) {
    AutoString lines;
    for (const ViewChoice& choice : kViewChoices) {
        AppendOwned(lines.Get(), MakeMenuIconPrefix(choice.iconId));
        AppendStr(lines.Get(), GetText(choice.textId));
        AppendStr(lines.Get(), GetText(kTextEntryEnd));
    }
    const int32_t chosen = g_CommandTargets.trackViewChoice(lines);
    // A popup closed without a choice answers -1 and starts nothing.
    if (chosen < 0 || chosen >= static_cast<int32_t>(sizeof(kViewChoices) / sizeof(kViewChoices[0]))) return;
    RunNewCommand(kCommandShowDirectory, path, kViewChoices[chosen].windowType, SharedEmptyText());
}

void RunCommandLineItem(const CmdLineItem& item) {
    switch (item.kind) {
    case kCmdLineOpenDirectory: {
        // A file is opened as a container: C:\a.zip becomes C:\a.zip: with no arguments. Any other
        // path is used as it stands, with its container part as the arguments, which a window of
        // type 5 takes as its second path.
        if (GetPathKind(item.text) == kPathFile) {
            AutoString container(ConcatStrCStr(item.text, ":"));
            RunNewCommand(kCommandShowDirectory, container, g_DefaultWindowType, SharedEmptyText());
        } else {
            AutoString container(GetContainerPart(item.text));
            RunNewCommand(kCommandShowDirectory, item.text, g_DefaultWindowType, container);
        }
        break;
    }
    case kCmdLineView: RunNewCommand(kCommandViewFile, item.text, kNoMode, SharedEmptyText()); break;
    case kCmdLineEdit: RunNewCommand(kCommandEditor, item.text, kNoMode, SharedEmptyText()); break;
    default: break;
    }
}

void ConnectCommandRunner() { g_FactoryHooks.reloadWindowsOfPath = ReloadWindowsOfPath; }
