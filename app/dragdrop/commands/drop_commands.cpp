/*
 * Builds Commands from dropped paths and hands them to the runner or back to the caller. A copy
 * joins the dropped paths into one operand and runs at once, while a menu entry passes through a
 * chain of tests that ends in a refusal, a directory Command, a program Command or a document
 * Command. Boxes, dialogs, shell queries and the runner are reached through one table,
 * g_DropCommandServices, read at each call, so a replaced entry takes effect at its next use. A
 * Command given to runCommand belongs to the runner.
 */
#include "app/dragdrop/commands/drop_commands.h"

#include <shellapi.h>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/icons/icon_store.h"
#include "app/programs/program_description.h"
#include "app/shell/shell_icon_extract.h"
#include "foundation/config/config_store.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "menus/context/context_menu.h"
#include "menus/file_types/file_types_dialog.h"
#include "menus/icon_chooser/choose_icon.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "ui/boxes/message_box.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextFileLeadIn = 78;
constexpr int kTextInsideArchive = 79;
constexpr int kTextNoAssociation = 80;
constexpr int kTextAssociateButton = 81;
constexpr int kTextUseAsItIsButton = 82;
constexpr int kTextCancel = 2;
constexpr int kTextOk = 1;
constexpr int kTextListSeparator = 157;
constexpr int kTextStartFlagsKey = 60;
constexpr int kTextDroppedProgramFlags = 83;
constexpr int kTextProgramKey = 77;
constexpr int kTextDirectoryKey = 84;
// A drive's container part: its letter and ':'.
constexpr int32_t kDrivePartLength = 2;
// FindExecutableA's results up to this one are errors.
constexpr uintptr_t kLastExecutableError = 32;
constexpr int kAllProgramExtensions = kProgramExtensions | kSmallProgramExtensions | kScriptExtensions;
constexpr int32_t kUsualIconPicture = 0;
constexpr int32_t kNoCurrentIcon = -1;
// The width, in pixels, a path may take in a box's text.
constexpr int32_t kMessagePathWidth = 400;

// The dropped paths as the copy's operand: one path, or several joined
// with the list separator, leaving out any that holds the separator.
RcString DroppedPathText(const DragItem& item) {
    // Anything but a file list is read as a single string, so callers must let only path payloads
    // through.
    if (item.kind != kDragFileList) {
        RcString path;
        path.InitCopy(*static_cast<const RcString*>(item.data));
        return path;
    }
    const RcString& separator = GetText(kTextListSeparator);
    const auto* paths = static_cast<const CountedList*>(item.data);
    RcString joined;
    joined.InitCopy(SharedEmptyText());
    for (int32_t i = 0; i < paths->Count(); ++i) {
        const RcString& path = *static_cast<const RcString*>(paths->GetAt(i));
        if (path.IsEmpty() || path.Find(0, separator) >= 0) continue;
        // The separator goes in only after something was joined: if the first of three paths is
        // skipped, the result is second, separator, third, with no separator in front.
        if (!joined.IsEmpty()) AppendStr(joined, separator);
        AppendStr(joined, path);
    }
    return joined;
}

int32_t ShowBox(const RcString& text, const RcString* const* buttons, int32_t count, HWND owner, int32_t x,
                int32_t y) {
    int32_t centreX = x, centreY = y;
    BoxPlace place = DefaultBoxPlace();
    place.owner = FindWindowObject(owner);
    place.centreX = &centreX;
    place.centreY = &centreY;
    return ShowMessageButtons(text, buttons, count, place);
}

RcString ShortenForBox(const RcString& path) { return ShortenPathText(path, kMessagePathWidth); }

Command* DirectoryCommand(const RcString& path, HWND owner) {
    return MakeDirectoryCommandForDrop(path, FindWindowObject(owner));
}

int32_t StoreProgramIcon(const RcString& path) {
    HICON large = nullptr, small = nullptr;
    // The pictures are fetched before the lock is taken, so a failed extraction returns -1 with no
    // lock to undo; only making and adding the record happens under the store's lock.
    if (!ExtractShellIcons(path.CStr(), &large, &small, kUsualIconPicture)) return -1;
    IconStoreLock().Lock();
    const int32_t id = AddIcon(NewIconRecord(large, small));
    IconStoreLock().Unlock();
    return id;
}

uintptr_t FindProgram(const RcString& directory, const RcString& name, RcString* program) {
    char found[MAX_PATH] = {};
    const uintptr_t result = uintptr_t(FindExecutableA(name.CStr(), directory.CStr(), found));
    program->InitCStr(result > kLastExecutableError ? found : "");
    return result;
}

void OpenTypes(const RcString& extension, HWND owner, const RcString& title, int32_t iconId) {
    OpenFileTypesDialog(extension, FindWindowObject(owner), title, iconId);
}

int32_t ChooseFileIcon(HWND owner, const RcString& file, RcString* name, int32_t x, int32_t y) {
    int32_t centreX = x, centreY = y;
    return ChooseIcon(FindWindowObject(owner), file, kNoCurrentIcon, name, &centreX, &centreY);
}

// Entries are matched to the fields by position. ShortenForBox and GetProgramDescription share one
// signature, as do GetPathKind and StoreProgramIcon, so swapping either pair would still compile.
const DropCommandServices kDefaultServices = {
    StartCommand, ShowBox,    ShortenForBox, GetPathKind,    DirectoryCommand, StoreProgramIcon,
    FindProgram,  OpenTypes, ChooseFileIcon, GetProgramDescription,
};

// Text 78, the shortened path, then the text after it.
RcString PathMessage(const RcString& path, int afterText) {
    AutoString shortened(g_DropCommandServices.shortenForMessage(path));
    RcString message = ConcatStr(GetText(kTextFileLeadIn), shortened);
    AppendStr(message, GetText(afterText));
    return message;
}

void RefuseArchivePath(const RcString& path, HWND owner, int32_t x, int32_t y) {
    AutoString message(PathMessage(path, kTextInsideArchive));
    const RcString* buttons[] = {&GetText(kTextOk)};
    g_DropCommandServices.showMessage(message, buttons, 1, owner, x, y);
}

int32_t AskAboutAssociation(const RcString& path, HWND owner, int32_t x, int32_t y) {
    AutoString message(PathMessage(path, kTextNoAssociation));
    // The order must follow AssociationAnswer: associate is 1, use as it is 2, cancel 3. Cancel
    // stands last because Esc gives the last button's number.
    const RcString* buttons[] = {&GetText(kTextAssociateButton), &GetText(kTextUseAsItIsButton), &GetText(kTextCancel)};
    return g_DropCommandServices.showMessage(message, buttons, 3, owner, x, y);
}

// The file-type dialog for the file's extension, named and pictured as the
// Registered File Types command is.
void OpenTypesForFile(const RcString& path, HWND owner) {
    // This Command is never run. It only lends its name and icon to the dialog, by reference for
    // the name, so it is deleted once the call has returned.
    Command* types = new Command(kCommandFileTypes, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                 CommandArguments{SharedEmptyText()});
    AutoString extension(GetExtension(path));
    g_DropCommandServices.openFileTypes(extension, owner, types->name, types->iconId);
    delete types;
}

// The program associated with a document, made full; empty when none.
RcString AssociatedProgram(const RcString& path) {
    AutoString directory(GetDirPart(path));
    // For a file in a drive's root the directory part is just "C:", which Windows takes as the
    // drive's current directory; the added backslash makes it the root.
    if (directory->GetLength() == kDrivePartLength) AppendCStr(directory.Get(), "\\");
    AutoString name(GetNamePart(path));
    RcString program;
    if (g_DropCommandServices.findExecutable(directory, name, &program) <= kLastExecutableError ||
        program.IsEmpty())
        return program;
    RcString full = NormalizeValidPath(program);
    program.Release();
    return full;
}

Command* NewProgramCommand() {
    return new Command(kCommandExecute, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                       CommandArguments{SharedEmptyText()});
}

// Name, icon and the run dialog's options: start at once, the dropped
// path as the program, its directory as the working directory.
void FinishProgramCommand(Command* command, const RcString& path, const RcString& name, int32_t iconId) {
    command->name.Assign(name);
    command->iconId = iconId;
    // Clearing comes first, so the Command ends up with just the pairs set below; an empty path or
    // directory part leaves its key out.
    ClearConfigPairVector(&command->parameters);
    SetConfigPair(&command->parameters, GetText(kTextStartFlagsKey), GetText(kTextDroppedProgramFlags));
    if (!path.IsEmpty()) SetConfigPair(&command->parameters, GetText(kTextProgramKey), path);
    AutoString directory(GetDirPart(path));
    if (!directory->IsEmpty()) SetConfigPair(&command->parameters, GetText(kTextDirectoryKey), directory);
}

Command* MakeProgramCommand(const RcString& path) {
    AutoString fileName(GetNamePart(path));
    AutoString extension(GetExtension(fileName));
    // The extension and its dot are cut off: EDIT.EXE has 8 characters, less 3 and 1, which leaves
    // the 4 of EDIT. With no extension the whole name stays.
    const int32_t nameLength = fileName->GetLength() - (extension->IsEmpty() ? 0 : extension->GetLength() + 1);
    AutoString name(fileName->Mid(0, nameLength));
    int32_t iconId = -1;
    {
        AutoString container(GetContainerPart(path));
        // The icon is asked for only when the container part is a bare drive such as C:; other
        // paths, and a -1 from the service, end with the plain icon.
        if (container->GetLength() == kDrivePartLength) iconId = g_DropCommandServices.programIcon(path);
    }
    if (iconId < 0) iconId = kPlainProgramIcon;
    Command* command = NewProgramCommand();
    FinishProgramCommand(command, path, name, iconId);
    return command;
}

Command* MakeDocumentCommand(const RcString& path, HWND owner, int32_t x, int32_t y) {
    AutoString program;
    // After the file type dialog the association is looked up again, so the question returns until
    // a program is found or the user adds the file without one or cancels. Any answer other than 1
    // or 2 counts as cancelling.
    for (;;) {
        program.Reset(AssociatedProgram(path));
        if (!program->IsEmpty()) break;
        const int32_t answer = AskAboutAssociation(path, owner, x, y);
        if (answer == kAssociateNow) {
            OpenTypesForFile(path, owner);
            continue;
        }
        if (answer == kAddWithoutAssociation) break;
        return nullptr;
    }
    AutoString name(g_DropCommandServices.describe(path));
    // The associated program only supplies the icons to choose from; the Command stores the
    // document's own path as its program.
    const RcString& iconFile = program->IsEmpty() ? path : program.Get();
    const int32_t iconId = g_DropCommandServices.chooseIcon(owner, iconFile, &name.Get(), x, y);
    // No Command has been made yet, so a cancelled choice leaves nothing to free.
    if (iconId < 0) return nullptr;
    Command* command = NewProgramCommand();
    FinishProgramCommand(command, path, name, iconId);
    return command;
}

}  // namespace

DropCommandServices g_DropCommandServices = kDefaultServices;

void ResetDropCommandServices() { g_DropCommandServices = kDefaultServices; }

void RunCopyForDrop(DragItem* item, const RcString& target) {
    if (!item || !item->data) return;
    AutoString paths(DroppedPathText(*item));
    if (paths->IsEmpty()) return;
    g_DropCommandServices.runCommand(
        new Command(kCommandCopy, CommandPath{paths}, CommandMode{item->mode}, CommandArguments{target}));
}

Command* MakeCommandForFile(const RcString& path, HWND owner, int32_t x, int32_t y) {
    {
        AutoString container(GetContainerPart(path));
        // The part "C:" has length 2 and passes; a longer one means the path lies inside an
        // archive. Testing this first keeps such paths out of the branches below.
        if (container->GetLength() > kDrivePartLength) {
            RefuseArchivePath(path, owner, x, y);
            return nullptr;
        }
    }
    // Tested before the path kind and the program extensions, so a container file is opened as a
    // directory: the added ':' makes a container C:\A.ZIP into C:\A.ZIP: for the directory
    // Command.
    if (IsContainerName(path, false)) {
        AutoString openable(ConcatStrCStr(path, ":"));
        return g_DropCommandServices.makeDirectoryCommand(openable, owner);
    }
    if (g_DropCommandServices.pathKind(path) == kPathDirectory)
        return g_DropCommandServices.makeDirectoryCommand(path, owner);
    // Files with a program extension skip the association question; whatever is left after this
    // test is treated as a document.
    if (IsProgramFile(path, kAllProgramExtensions)) return MakeProgramCommand(path);
    return MakeDocumentCommand(path, owner, x, y);
}
