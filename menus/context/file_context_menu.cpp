/*
 * Builds the node list of an item's context menu, points its commands at the item, and shows it or
 * starts one command at once. ShowFileContextMenu makes the root list and passes it to
 * ShowFileMenu or ShowFolderMenu, which then either delete it or hand it to ShowCommandPopup,
 * which frees it. Single commands and separators go in at index 1, right after the root, so the
 * filling code reads from the bottom of the menu upwards. The menu definitions stay locked while a
 * list is filled.
 */
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/file_types.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "menus/context/context_entries.h"
#include "menus/context/context_menu.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"

namespace {

constexpr int32_t kCommandProperties = 28;
constexpr int32_t kProgramIconId = 9039;
constexpr int32_t kFirstEntryIndex = 1;
constexpr int32_t kFirstLevel = 1;
constexpr int32_t kDriveContainerLength = 2;  // "C:"
constexpr int kProgramFlags = kProgramExtensions | kSmallProgramExtensions | kScriptExtensions;

constexpr int kTextOpenTypePrefix = 1555;
constexpr int kTextClosingBracket = 654;
constexpr int kTextOpenWith = 1556;
// Descriptions too general to name the entry that opens a file.
constexpr int kGenericTypeTexts[] = {1541, 1542, 1543, 1544, 1545, 1546, 1547, 1548,
                                     1549, 1550, 1551, 875,  1552, 1553, 1554, 954};

Command* NewPlainCommand(int32_t kind) {
    return new Command(kind, CommandPath{SharedEmptyText()}, CommandMode{kNoMode}, CommandArguments{SharedEmptyText()});
}

// Callers hold the menu definitions' lock. A number without a definition adds nothing.
void InsertBuiltinEntries(CountedList* nodes, int32_t builtinNumber) {
    if (const MenuDefinition* definition = FindBuiltinMenuDefinition(builtinNumber))
        definition->AppendEntriesTo(nodes);
}

bool IsGenericDescription(const RcString& description) {
    // The whole description must equal one of the texts; one that merely contains such a text
    // still names its entry.
    for (int text : kGenericTypeTexts)
        if (description.Equals(GetText(text))) return true;
    return false;
}

// The program's own icon in the icon store, else the plain program icon.
int32_t ProgramIcon(const RcString& path) {
    if (!LiesOnDrive(path)) return kProgramIconId;
    HICON large = nullptr;
    HICON small = nullptr;
    if (!g_FileTypeServices.extractShellIcons(path, &large, &small, -1)) return kProgramIconId;
    const int32_t id = g_FileTypeServices.addIcon(large, small);
    // A negative id means the store did not take the icon.
    return id >= 0 ? id : kProgramIconId;
}

// The entry that runs the file itself: a program by its description, any
// other file by its type.
Command* NewDefaultEntry(const RcString& path) {
    if (IsProgramFile(path, kProgramFlags)) {
        AutoString name(g_FileTypeServices.getProgramDescription(path));
        // A program without a description goes by its file name.
        if (name->IsEmpty()) name.Reset(GetNamePart(path));
        return NewExecuteCommand(name, ProgramIcon(path), kTextRunItemLetters);
    }
    AutoString extension(GetExtension(path));
    g_FileTypesLock.Lock();
    const int32_t icon = GetFileTypeIcon(extension);
    AutoString description(GetFileTypeDescription(extension));
    g_FileTypesLock.Unlock();
    // Without a telling description the entry becomes the one that lets the user choose a program,
    // with other option letters but still the type's icon.
    if (description->IsEmpty() || IsGenericDescription(description))
        return NewExecuteCommand(GetText(kTextOpenWith), icon, kTextOpenWithLetters);
    AutoString name(ConcatStr(GetText(kTextOpenTypePrefix), description));
    AppendStr(name.Get(), GetText(kTextClosingBracket));
    return NewExecuteCommand(name, icon, kTextRunItemLetters);
}

// The user menus whose masks match the file's name, each in front of the
// previous ones, so that they read in name order.
void InsertMatchingUserMenus(CountedList* nodes, const RcString& path, int32_t caseMode) {
    FileNameString name;
    name.Init(AutoString(GetNamePart(path)), caseMode);
    // Runs backwards because later inserts land on top: of definitions 0, 1 and 2, number 2 goes
    // in first and number 0 ends up above the others.
    for (int32_t i = g_MenuDefinitions.Count() - 1; i >= 0; --i) {
        const auto* definition = static_cast<const MenuDefinition*>(g_MenuDefinitions.GetAt(i));
        if (definition->BuiltinNumber() == kNotBuiltinMenu) definition->AppendIfMatch(nodes, name);
    }
    name.Release();
}

// Separators carry a Command as well and pass this test; entries inside submenus do not.
bool IsFirstLevelCommand(const CountedList* nodes, int32_t index) {
    const MenuNode* node = MenuNodeAt(nodes, index);
    return node->depth == kFirstLevel && node->command;
}

// Among the first entries (the default entry and the user menus' ones), a
// first-level command equal to one above it goes.
void RemoveRepeatedCommands(CountedList* nodes, int32_t regionEnd) {
    // The region is 1 to regionEnd, both included. Going upwards, a deletion shifts only entries
    // already checked. With A, B, A at 1 to 3, entry 3 matches entry 1 and goes, then B is
    // compared with A and stays.
    for (int32_t i = regionEnd; i > kFirstEntryIndex; --i) {
        if (!IsFirstLevelCommand(nodes, i)) continue;
        for (int32_t above = kFirstEntryIndex; above < i; ++above) {
            if (IsFirstLevelCommand(nodes, above) &&
                Command::Equals(*MenuNodeAt(nodes, above)->command, *MenuNodeAt(nodes, i)->command)) {
                DeleteMenuNodeAt(nodes, i);
                // After the deletion index i no longer names the entry being compared, so the
                // search must stop here.
                break;
            }
        }
    }
}

// Takes the Command out of the entry at an index (the node keeps none).
Command* TakeCommand(CountedList* nodes, int32_t index) {
    MenuNode* node = MenuNodeAt(nodes, index);
    Command* command = node->command;
    // Clearing the pointer lets the Command outlive the list, which callers delete before they
    // start it.
    node->command = nullptr;
    return command;
}

// The single runnable entry's index.
int32_t FirstCommandIndex(const CountedList* nodes) {
    for (int32_t i = kFirstEntryIndex; i < nodes->Count(); ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        if (node->command && node->command->kind != kCommandSeparator) return i;
    }
    // Not reached from ShowFolderMenu, which asks only when exactly one runnable entry was
    // counted.
    return -1;
}

int ShowFileMenu(CountedList* nodes, const RcString& path, int32_t mode, int show, int32_t caseMode) {
    LockMenuDefinitions();
    // The first insert ends up lowest: the properties entry is pushed down by everything that
    // follows.
    if (LiesOnDrive(path)) InsertCommandEntry(nodes, kFirstEntryIndex, NewPlainCommand(kCommandProperties));
    if (Command* viewer = MakeExternalViewerCommand(path)) InsertCommandEntry(nodes, kFirstEntryIndex, viewer);
    AppendShellVerbs(path, nodes);
    InsertSeparatorEntry(nodes);
    InsertBuiltinEntries(nodes, kBuiltinFiles);
    InsertSeparatorEntry(nodes);
    // Counts the root and all entries so far, so that the later difference gives the size of the
    // region on top. With 9 here and 13 after three user menu entries and the default entry,
    // regionEnd is 4 and the region is entries 1 to 4.
    const int32_t below = nodes->Count();
    InsertMatchingUserMenus(nodes, path, caseMode);
    // Inserted last, so the default entry is at index 1, where the run-at-once branch below takes
    // it from.
    InsertCommandEntry(nodes, kFirstEntryIndex, NewDefaultEntry(path));
    const int32_t regionEnd = nodes->Count() - below;
    UnlockMenuDefinitions();
    // Must come before the branch below, since the default command needs its target even when no
    // menu is shown.
    TargetCommands(nodes, path, kItemIsFile, mode);
    if (show == kContextRunDefault) {
        Command* command = TakeCommand(nodes, kFirstEntryIndex);
        DeleteMenuNodeList(nodes);
        StartCommand(command);
        return 1;
    }
    // Works on targeted commands, and only after the default entry was ruled out as the sole
    // action, so the topmost of equal entries is the one kept.
    RemoveRepeatedCommands(nodes, regionEnd);
    if (CountCommands(nodes) == 0) {
        DeleteMenuNodeList(nodes);
        return 0;
    }
    ShowCommandPopup(nodes);
    return 1;
}

int ShowFolderMenu(CountedList* nodes, const RcString& path, int32_t type, int32_t mode) {
    LockMenuDefinitions();
    if (type == kContextDirectory) {
        const int32_t before = nodes->Count();
        if (LiesOnDrive(path)) InsertCommandEntry(nodes, kFirstEntryIndex, NewPlainCommand(kCommandProperties));
        // A negative mode leaves the viewer out. The empty path skips the file type lookup, so the
        // viewer needs no registered type here.
        if (mode >= 0) {
            if (Command* viewer = MakeExternalViewerCommand(SharedEmptyText()))
                InsertCommandEntry(nodes, kFirstEntryIndex, viewer);
        }
        // The separator is added only when a properties or viewer entry went in below it.
        if (nodes->Count() > before) InsertSeparatorEntry(nodes);
        InsertBuiltinEntries(nodes, kBuiltinDirectories);
    } else {
        InsertBuiltinEntries(nodes, kBuiltinSixthMenu);
    }
    UnlockMenuDefinitions();
    TargetCommands(nodes, path, kItemIsDirectory, mode);
    const int32_t commands = CountCommands(nodes);
    if (commands <= 0) {
        DeleteMenuNodeList(nodes);
        return 0;
    }
    // A tree item with a single runnable command starts it without a popup; a directory shows its
    // popup even for one entry.
    if (type == kContextTreeItem && commands == 1) {
        Command* command = TakeCommand(nodes, FirstCommandIndex(nodes));
        DeleteMenuNodeList(nodes);
        StartCommand(command);
        return 1;
    }
    ShowCommandPopup(nodes);
    return 1;
}

}  // namespace

bool LiesOnDrive(const RcString& path) {
    AutoString container(GetContainerPart(path));
    // Only the length is tested: a container part of "C:" has 2 characters, while a longer one
    // such as "C:\DIR" fails.
    return container->GetLength() == kDriveContainerLength;
}

int ShowFileContextMenu(const RcString& path, int32_t type, int32_t mode, int show, int32_t caseMode) {
    CountedList* nodes = NewRootNodeList();
    if (type == kContextFile) return ShowFileMenu(nodes, path, mode, show, caseMode);
    return ShowFolderMenu(nodes, path, type, mode);
}

void ShowCommandMenuTask(void* argument) {
    auto* nodes = static_cast<CountedList*>(argument);
    if (nodes) {
        // A count of 1 is the root alone, so there is nothing to show.
        if (nodes->Count() > 1)
            ShowCommandPopup(nodes);
        else
            DeleteMenuNodeList(nodes);
        return;
    }
    // The Main Menu stays locked while its popup is up; nothing switches
    // tasks meanwhile.
    LockMenuDefinitions();
    // Entered after the lock is taken and left before it is released, so no task switch happens
    // between the two while the popup is open.
    EnterNoSwitch();
    CountedList* mainMenu = NewRootNodeList();
    InsertBuiltinEntries(mainMenu, kBuiltinMainMenu);
    if (mainMenu->Count() > 1)
        ShowCommandPopup(mainMenu);
    else
        DeleteMenuNodeList(mainMenu);
    LeaveNoSwitch();
    UnlockMenuDefinitions();
}
