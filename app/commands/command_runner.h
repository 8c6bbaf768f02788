#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The one place where a Command turns into action: the runner looks at the
// kind and opens its window or dialog, starts its operation or posts its
// request, and frees the Command whatever happened. Every run is a task of
// its own. The runner reaches the windows and dialogs it opens through
// CommandTargets: replaceable entries, each with a default that does nothing
// harmful; the code that owns a window or dialog installs its entry.

struct Command;
struct CmdLineItem;
struct CountedList;
class WindowBase;

// What most option dialogs receive, in this order; the targets that the
// table gives fewer operands read only theirs.
struct CommandOperands {
    int32_t kind;  // the Command's kind, for targets that serve two kinds
    const RcString& path;
    int32_t mode;
    const RcString& section;  // the Command's anonymous section name
    WindowBase* owner;        // none when run as a command
    const RcString& title;    // the Command's name
    int32_t iconId;
};

// What a file window is opened with, until the file windows describe
// themselves. The window chooses its position, reports a missing path and
// opens not minimised.
constexpr int32_t kSettingsOfWindowType = 0;
constexpr int32_t kSettingsNamedSet = 1;
constexpr int32_t kSettingsShortcutTree = 3;
constexpr int32_t kFolderTreeWindowType = 4;
constexpr int32_t kTwoPathWindowType = 5;
struct FileWindowRequest {
    int32_t windowType;
    const RcString& path;
    const RcString& secondPath;  // window type 5 only
    int32_t settingsSource;
    const RcString& setName;
    intptr_t doneFlag;         // the starter's outcome word, or 0
    const CountedList* texts;  // the shortcut tree's seven texts, else null
};

// The runner's neighbours. Each entry has a default that harms nothing;
// the owning part replaces its entry when it starts.
struct CommandTargets {
    // Every Command the runner acts on, before its target is called.
    // Default: nothing.
    void (*accepted)(const Command& command);
    // Kinds 1 and 25: opens a file window within the running task.
    void (*openFileWindow)(const FileWindowRequest& request);
    void (*showProgramInfo)();
    // Kind 3; move is the Command's extra value 1.
    void (*copyDialog)(const CommandOperands& operands, const RcString& target, bool move);
    // The dialogs and windows of the other kinds, each given the operands.
    void (*deleteDialog)(const CommandOperands& operands);
    void (*editFile)(const CommandOperands& operands);
    void (*viewFileDialog)(const CommandOperands& operands);
    void (*renameDialog)(const CommandOperands& operands);
    void (*attributesDialog)(const CommandOperands& operands);
    void (*dateTimeDialog)(const CommandOperands& operands);
    void (*printFilesDialog)(const CommandOperands& operands);
    // Kind 12: the path operand holds the extension.
    void (*fileTypesDialog)(const CommandOperands& operands);
    void (*createDirectoryDialog)(const CommandOperands& operands);
    void (*runProgramDialog)(const CommandOperands& operands);
    void (*formatDialog)(const CommandOperands& operands);
    void (*diskCopyDialog)(const CommandOperands& operands);
    void (*optionsDialog)(const CommandOperands& operands);
    // Kind 18: the path operand names the menu to show first.
    void (*menuEditor)(const CommandOperands& operands);
    // Kind 20. Default: the contents of the help file.
    void (*helpContents)();
    void (*spanZipDialog)(const CommandOperands& operands);
    void (*joinZipDialog)(const CommandOperands& operands);
    void (*findFilesDialog)(const CommandOperands& operands);
    void (*sfxArchiveDialog)(const CommandOperands& operands);
    void (*compareDialog)(const CommandOperands& operands);
    void (*commandLineWindow)(const CommandOperands& operands);
    void (*shellProperties)(const CommandOperands& operands);
    void (*viewFile)(const CommandOperands& operands);
    // Kinds 30 and 31 hand their lines over: the target owns them.
    void (*printLinesDialog)(CountedList* lines, const CommandOperands& operands);
    void (*editLines)(CountedList* lines, const CommandOperands& operands);
    // Kind 32. Default: the drive table's label change.
    void (*volumeLabel)(const CommandOperands& operands);
    // Update Directory's refusal in a box with OK. Default: the message box.
    void (*showRefusal)(const RcString& text);
    // The popup of OpenDirectoryWithViewChoice: the chosen entry from 0, or
    // -1. Default: the text popup menu.
    int32_t (*trackViewChoice)(const RcString& lines);
    // The program-wide requests of the system menu that are no Commands.
    // The network drive and printer dialogs, by menu id. Default: nothing.
    void (*networkDialog)(int32_t menuId);
    // Starts a companion program beside Velwin, named by a text id.
    // Default: nothing.
    void (*startCompanionProgram)(int32_t nameTextId);
    // After the Mode menu changed the settings: the default window type of
    // directory Commands taken again from them, and the new placement mode
    // (0 to 3) applied to the windows. Defaults: nothing.
    void (*updateDefaultWindowType)();
    void (*setPlacementMode)(int32_t mode);
    // A new copy of the Command of an entry of the Taskbar menu (from 0),
    // null when the entry has none. Default: null.
    Command* (*taskbarMenuEntryCommand)(int32_t entry);
};
extern CommandTargets g_CommandTargets;
void ResetCommandTargets();
// The entry of a kind whose target takes the operands as they are (the
// option dialogs); null for the kinds handled apart.
typedef void (*CommandDialogTarget)(const CommandOperands& operands);
CommandDialogTarget* StandardCommandTarget(int32_t kind);

// Task entry: acts on the Command its argument points to, then destroys and
// frees it.
void RunCommand(void* command);
// Starts RunCommand as a task; the runner owns the Command from here.
void StartCommand(Command* command);
// A new Command (Command::Command's operands) started as a task.
void RunNewCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments);

// Closes the windows that show path or a directory below it and opens them
// again in their order on fresh listings. 1 when done or when there was
// nothing to do; 0 when the file system refused (after its message).
int UpdateDirectory(const RcString& path);
// The file system's reload hook: UpdateDirectory without its answer.
void ReloadWindowsOfPath(const RcString& path);

// Lets the user open a directory in one of four window types.
void OpenDirectoryWithViewChoice(const RcString& path);

// One command-line item of kind 1 to 3 run as a Command; other kinds are
// ignored. The item stays the caller's.
void RunCommandLineItem(const CmdLineItem& item);

// Connects the file system's reload hook to the runner (start-up does, once
// the file-system layer stands).
void ConnectCommandRunner();
