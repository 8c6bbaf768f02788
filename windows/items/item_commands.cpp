/*
 * Turns a key pressed on an item into a Command and starts it as a task. The item is first
 * resolved to a path, mode and working directory, the facts drawn from that choose a rule in the
 * key table, and the rule says how to build the Command. Copies, moves and packing start through
 * entry functions that ask for the other window's path inside the task and only then run the
 * Command. The Command's extra value carries either the move flag or the window serial id to that
 * entry function. Calls outward go through a replaceable set of services.
 */
#include "windows/items/item_commands.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/drag_item.h"
#include "windows/items/cd_door.h"
#include "windows/items/item_command_services.h"
#include "windows/items/item_command_table.h"
#include "windows/other/other_window_path.h"

namespace {

// The names of the menus F2 opens in the menu editor.
constexpr int kTextDirectoriesMenu = 466;
constexpr int kTextFilesMenu = 467;
// The unpack and pack Commands: names, icon, the archive extension and
// their options (keys and values of the text table).
constexpr int kTextUnpackName = 468;
constexpr int kTextPackName = 470;
constexpr int32_t kPackIcon = 9004;
constexpr int kTextArchiveExtension = 193;
constexpr int kTextContentOnlyKey = 469;
constexpr int kTextAllFilesPattern = 184;
constexpr int kTextPatternKey = 198;
constexpr int kTextZeroValue = 479;
constexpr int kTextCountKey = 201;
struct PackOption {
    int keyTextId;
    int valueTextId;
};
// The options that packing and unpacking share; the content-only option differs between the two
// and is set separately in NewPackCommand.
constexpr PackOption kPackOptions[] = {
    {471, kTextFalseWord}, {472, kTextFalseWord}, {473, kTextFalseWord},        {474, kTextFalseWord},
    {475, kTextTrueWord},  {476, kTextFalseWord}, {477, kTextTrueWord},         {478, kTextFalseWord},
    {kTextPatternKey, kTextAllFilesPattern},      {kTextCountKey, kTextZeroValue},
};

constexpr int32_t kDriveLength = 2;

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

bool EndsWith(const RcString& text, char character) {
    const int32_t length = text.GetLength();
    // The length test comes first so that an empty text is not read at index -1.
    return length > 0 && text.CStr()[length - 1] == character;
}

// The item as the commands see it: a container root given as a directory
// ("...\P.ZIP:") stands for its container file.
struct ResolvedItem {
    AutoString path;
    AutoString directory;  // where new files and directories go
    int32_t kind;
    int32_t mode;
    bool isContainer;
};

// Fills every field of resolved. For the directory item "D:\A\P.ZIP:" without a current file, path
// becomes "D:\A\P.ZIP" with file kind and mode, while directory keeps "D:\A\P.ZIP:", so new files
// and directories are still aimed inside the container.
void Resolve(const ItemRef& item, ResolvedItem* resolved) {
    // The pointer may be null and the text may be empty; both mean there is no current file.
    const bool hasCurrentFile = item.currentFile && !item.currentFile->IsEmpty();
    if (hasCurrentFile)
        resolved->directory.Reset(GetDirPart(*item.currentFile));
    else if (item.mode == kPathIsFile)
        resolved->directory.Reset(GetDirPart(item.path));
    else
        resolved->directory.Reset(CopyOf(item.path));
    resolved->kind = item.kind;
    resolved->mode = item.mode;
    resolved->isContainer = IsContainerRootAsDirectory(item.path, item.kind, item.mode);
    if (resolved->isContainer) {
        // Drops the closing colon, which the container test has just confirmed is there.
        resolved->path.Reset(item.path.Mid(0, item.path.GetLength() - 1));
        resolved->kind = kItemIsFile;
        resolved->mode = kPathIsFile;
    } else {
        resolved->path.Reset(CopyOf(item.path));
    }
}

// The file fact comes from the resolved mode, not the given one, so a container root given as a
// directory counts as a file when the table chooses a rule.
ItemFacts FactsOf(const ResolvedItem& resolved, const ItemRef& item) {
    const bool hasCurrentFile = item.currentFile && !item.currentFile->IsEmpty();
    AutoString container(GetContainerPart(resolved.path));
    return ItemFacts{resolved.mode == kPathIsFile, hasCurrentFile, item.useItem != 0,
                     hasCurrentFile && IsProgramName(*item.currentFile), container->GetLength() == kDriveLength};
}

// Returns a string the caller must release, which DispatchItemCommand does by holding it in an
// AutoString.
RcString PathFor(ItemPathSource source, const ResolvedItem& resolved, const ItemRef& item) {
    switch (source) {
    case ItemPathSource::kItem: return CopyOf(resolved.path);
    case ItemPathSource::kDirectory: return CopyOf(resolved.directory);
    case ItemPathSource::kNewFileInDirectory: return ConcatStrCStr(resolved.directory, "\\");
    case ItemPathSource::kItemAsContainer: return ConcatStrCStr(resolved.path, ":");
    case ItemPathSource::kItemWithBackslash: return ConcatStrCStr(resolved.path, "\\");
    // The pointer is used without a test because the table names this source only in first rules
    // whose condition requires a current file. A new row must keep to that.
    case ItemPathSource::kCurrentFile: return CopyOf(*item.currentFile);
    case ItemPathSource::kMenuOfItemType:
        return CopyOf(GetText(resolved.mode == kPathIsFile ? kTextFilesMenu : kTextDirectoriesMenu));
    case ItemPathSource::kNone: break;
    }
    return CopyOf(SharedEmptyText());
}

int32_t ModeFor(ItemModeSource source, const ResolvedItem& resolved) {
    switch (source) {
    case ItemModeSource::kItemMode: return resolved.mode;
    case ItemModeSource::kFileMode: return kPathIsFile;
    case ItemModeSource::kNoMode: break;
    }
    return kNoMode;
}

Command* NewItemCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    return new Command(kind, CommandPath{path}, CommandMode{mode}, CommandArguments{arguments});
}

// The path without the extension of its last component.
RcString WithoutExtension(const RcString& path) {
    AutoString extension(GetExtension(path));
    if (extension->IsEmpty()) return CopyOf(path);
    // The extra 1 is the dot: "D:\A\P.ZIP" has 10 characters and its extension 3, so the first 6
    // remain, "D:\A\P".
    return path.Mid(0, path.GetLength() - extension->GetLength() - 1);
}

// F11: a container file is unpacked whole beside itself, anything else is
// packed into an archive named after it; the other window's path replaces
// the planned target's directory when the task runs.
Command* NewPackCommand(const ResolvedItem& resolved, WindowSerialId window) {
    // A resolved container root is unpacked whatever its name; any other file has to pass the
    // container name test. Directories are never unpacked.
    const bool unpack =
        resolved.mode == kPathIsFile && (resolved.isContainer || IsContainerName(resolved.path, false));
    Command* command;
    if (unpack) {
        AutoString source(ConcatStrCStr(resolved.path, ":"));
        AutoString target(WithoutExtension(resolved.path));
        command = NewItemCommand(kCommandCopy, source, kNoMode, target);
    } else {
        const bool isFile = resolved.mode == kPathIsFile;
        AutoString target(ConcatStr(isFile ? resolved.directory.Get() : resolved.path.Get(),
                                    GetText(kTextArchiveExtension)));
        command = NewItemCommand(kCommandCopy, resolved.path, resolved.mode, target);
    }
    command->name.Assign(GetText(unpack ? kTextUnpackName : kTextPackName));
    command->iconId = kPackIcon;
    // Emptied first so that the Command holds just the pairs set below.
    ClearConfigPairVector(&command->parameters);
    for (const PackOption& option : kPackOptions)
        SetConfigPair(&command->parameters, GetText(option.keyTextId), GetText(option.valueTextId));
    SetConfigPair(&command->parameters, GetText(kTextContentOnlyKey),
                  GetText(unpack ? kTextFalseWord : kTextTrueWord));
    // Only a ride for the serial id: RunPackWithOtherTarget takes it out and clears it before the
    // copy runs, because the same field set to 1 means a move.
    command->extra = window;
    return command;
}

// Kind 3's extra value that makes it a move.
constexpr intptr_t kCopyMoves = 1;

// Fits CreateTask to the two-argument service, fixing the task type.
void StartOrdinaryTask(void (*entry)(void*), Command* command) { CreateTask(entry, command, kTaskOrdinary); }

// Kept apart from the live set so that ResetItemCommandServices can bring it back after a
// replacement.
const ItemCommandServices kDefaultServices = {StartOrdinaryTask, GetOtherWindowPath, StartCdDoorThread};

}  // namespace

ItemCommandServices g_ItemCommandServices = kDefaultServices;

void ResetItemCommandServices() { g_ItemCommandServices = kDefaultServices; }

bool IsContainerRootAsDirectory(const RcString& path, int32_t kind, int32_t mode) {
    // The length test keeps a drive out: "C:" also ends in a colon but has only 2 characters,
    // while "D:\A\P.ZIP:" has 11.
    return path.GetLength() > kDriveLength && EndsWith(path, ':') && kind == kItemIsDirectory &&
           mode == kPathIsDirectory;
}

int DispatchItemCommand(WindowSerialId window, int32_t keyCode, const ItemRef& item) {
    // Plain typing leaves here, before any string is copied for resolving the item.
    if (keyCode >= kFirstTypedCharacter && keyCode <= kLastTypedCharacter) return 0;
    ResolvedItem resolved;
    Resolve(item, &resolved);
    const ItemRule rule = ChooseItemRule(keyCode, FactsOf(resolved, item));
    switch (rule.action) {
    case ItemAction::kNotItemCommand: return 0;
    // Leaves the switch and returns 1, so the caller does not handle the key itself.
    case ItemAction::kSwallow: break;
    case ItemAction::kCdDoor: g_ItemCommandServices.startCdDoor(); break;
    case ItemAction::kPackOrUnpack:
        g_ItemCommandServices.startCommandTask(RunPackWithOtherTarget, NewPackCommand(resolved, window));
        break;
    case ItemAction::kRun:
    case ItemAction::kCopyToOther:
    case ItemAction::kMoveToOther: {
        AutoString path(PathFor(rule.path, resolved, item));
        Command* command = NewItemCommand(rule.kind, path, ModeFor(rule.mode, resolved), SharedEmptyText());
        if (rule.action == ItemAction::kRun) {
            g_ItemCommandServices.startCommandTask(RunCommand, command);
        } else {
            // Set before the task is started, since from then on the Command is in the task's
            // hands.
            if (rule.action == ItemAction::kMoveToOther) command->extra = kCopyMoves;
            g_ItemCommandServices.startCommandTask(RunCopyWithOtherTarget, command);
        }
        break;
    }
    }
    return 1;
}

void RunCopyWithOtherTarget(void* argument) {
    Command* command = static_cast<Command*>(argument);
    // A file offers its own directory as the fallback, a directory offers itself: "D:\A\B.TXT"
    // gives "D:\A".
    AutoString fallback(command->mode == kPathIsFile ? GetDirPart(command->path) : CopyOf(command->path));
    // Asked when the task runs, not when the key is pressed, so the services in place at that
    // moment answer.
    AutoString target(g_ItemCommandServices.otherWindowPath(fallback, kNoStartingWindow));
    command->arguments.Assign(target);
    RunCommand(command);
}

void RunPackWithOtherTarget(void* argument) {
    Command* command = static_cast<Command*>(argument);
    // The window rode in the extra value; cleared, the copy does not move.
    const auto window = static_cast<WindowSerialId>(command->extra);
    command->extra = 0;
    AutoString other(g_ItemCommandServices.otherWindowPath(SharedEmptyText(), window));
    // With no other path the planned target stays as NewPackCommand made it.
    if (!other->IsEmpty()) {
        // A reference into the Command, so the new name must be complete before arguments is
        // assigned below.
        const RcString& planned = command->arguments;
        // A drive's archive is planned as "C:" and the extension: its name
        // in another directory loses the colon.
        AutoString name(planned.Find(0, '\\') >= 0
                            ? GetNamePart(planned)
                            : ConcatStr(AutoString(planned.Mid(0, 1)),
                                        AutoString(planned.Mid(kDriveLength, planned.GetLength()))));
        // With "E:\X" as the other path, the planned "D:\A\P" keeps only its name and becomes
        // "E:\X\P".
        AutoString target(ConcatStr(AutoString(ConcatStrCStr(other, "\\")), name));
        command->arguments.Assign(target);
    }
    RunCommand(command);
}
