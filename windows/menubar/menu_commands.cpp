/*
 * Runs the command behind a chosen item of a file window's menu bar. The code is decoded for the
 * window's kind of bar, the menu number picks a function and the entry number picks the action
 * within it. Entries past a menu's fixed ones stand for named sets or layout choices and are
 * passed on as an offset from the first of them. The input loop is released before the action
 * runs, and whether that happened decides if the input is reported as handled at the end.
 */
#include "windows/menubar/menu_commands.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/recent_directories.h"
#include "ui/input/drag_item.h"
#include "ui/input/input_loop.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/info/window_information.h"
#include "windows/listing/listing_actions.h"
#include "windows/menubar/file_window_menus.h"
#include "windows/menubar/menu_actions.h"
#include "windows/menubar/path_menu.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

// The report flag of a window the user asked for.
constexpr int32_t kReportMissingPath = 1;

// A command takes the input loop over from the menu that posted it.
bool TakeInputLoop() {
    // The answer tells RunFileWindowMenuCommand whether a hold was released, and so whether to set
    // kErrHandled afterwards.
    if (g_InputLoopLock.count == 0) return false;
    ReleaseInputLoop();
    return true;
}

bool NothingMarked(const FileWindow& window) {
    // Directories and files count together, so a single marked directory is enough to answer
    // false.
    const EntryCounters& counters = window.GetCounters();
    return counters.markedDirectories + counters.markedFiles == 0;
}

void GoToPathMenuEntry(FileWindow& window, int32_t entry) {
    AutoString full(window.GetFullPath());
    AutoString path(PathForPathMenuEntry(full, entry));
    // Another drive opens where the user was last on it.
    if (IsBareDrive(path) && entry != 1) path.Reset(RecentDirectories::GetLatest(path));
    window.GoToPath(path);
}

void RunListMenu(FileWindow& window, int32_t entry) {
    switch (entry) {
    case kListToClipboard: PutListingOnClipboard(window, NothingMarked(window)); return;
    case kListToEditor: RunListingAsCommand(window, kCommandEditor, NothingMarked(window)); return;
    case kListToPrinter: RunListingAsCommand(window, kCommandPrint, NothingMarked(window)); return;
    case kListBrowse: window.BrowseDirectory(); return;
    case kListMarkAll: window.MarkAll(1); return;
    case kListUnmarkAll: window.MarkAll(0); return;
    case kListInvertMarks: window.MarkAll(kInvertMarks); return;
    case kListSelectByFileSet: SelectWithFileSet(window, nullptr); return;
    default:
        // Named selections are numbered from the first one's entry: entry 9 is index 0, entry 10
        // index 1. An entry of 0 matches nothing and does nothing.
        if (entry >= kListFirstSelection) MarkByNamedSelection(window, entry - kListFirstSelection);
        return;
    }
}

void SaveAsTypeDefaults(FileWindow& window) {
    AutoString section(ConcatStr(window.GetOptionsSection(), GetText(kTextDefaultSectionSuffix)));
    // The lock is held from the test for the section until the options are saved, so the section
    // is not seen cleared but unfilled by others that take the lock.
    LockConfig();
    if (ConfigSectionExists(section)) {
        // Clearing first keeps old settings that SaveOptions does not write from staying behind in
        // the section.
        ClearConfigSection(section);
    } else {
        CreateConfigSection(section);
    }
    window.SaveOptions(section);
    UnlockConfig();
    window.RebuildMenus();
}

void RunViewMenu(FileWindow& window, int32_t entry) {
    switch (entry) {
    case kViewSaveAsDefault: SaveAsTypeDefaults(window); return;
    case kViewInformation: ShowWindowInformation(window); return;
    case kViewUpdate: {
        AutoString full(window.GetFullPath());
        // The command must be told what the path is: a bare drive such as "C:" goes as a drive
        // root, anything longer as a directory.
        RunNewCommand(kCommandUpdateDirectory, full, IsBareDrive(full) ? kPathIsDriveRoot : kPathIsDirectory,
                      SharedEmptyText());
        return;
    }
    default:
        // Entry 4 becomes choice 0, the column layout dialog; entry 5 becomes choice 1, which is
        // the first named layout if there is one.
        if (entry >= kViewFirstLayoutMenuChoice) ApplyLayoutChoice(window, entry - kViewFirstLayoutMenuChoice);
        return;
    }
}

// The window replaced by one of another type on the same path, in its place
// and at its size.
void SwitchWindowType(FileWindow& window, int32_t type) {
    AutoString full(window.GetFullPath());
    // The place comes from the normal rectangle, while the size set below is that of the client
    // area.
    const RECT frame = window.GetNormalRect();
    auto* description = new WindowDescription(type, full, frame.left, frame.top, kReportMissingPath);
    description->width = window.GetClientWidth();
    description->height = window.GetClientHeight();
    description->doneFlag = nullptr;
    description->minimised = 0;
    description->keepGivenSize = 1;
    // The tree-with-directory window takes a second path as well, and both start at the current
    // one.
    if (type == kTreeDirectoryWindow) description->secondPath.Assign(full);
    // The description is handed over here and not deleted by this function. The id names the
    // window that the new one replaces.
    OpenFileWindowAndWait(description, window.GetId());
}

// The saved set is the one the window now uses.
void TakeSavedSetName(WindowBase& base, const RcString& chosenSection) {
    // The cast holds because RunWindowMenu passes a FileWindow along with this callback; any other
    // use of the callback must do the same.
    auto& window = static_cast<FileWindow&>(base);
    AutoString prefix(ConcatStr(window.GetOptionsSection(), GetText(kTextSetSeparator)));
    const int32_t prefixLength = prefix->GetLength();
    // Only a section longer than the prefix carries a set name: with a prefix of 8 characters, a
    // section of 12 gives a name of 4. Otherwise the names stay as they are, but the menus are
    // still rebuilt.
    if (chosenSection.GetLength() > prefixLength) {
        AutoString name(chosenSection.Mid(prefixLength, chosenSection.GetLength() - prefixLength));
        WindowDescription& description = window.EditDescription();
        description.setName.Assign(name);
        description.baseSetName.Assign(SharedEmptyText());
    }
    window.RebuildMenus();
}

void RunWindowMenu(FileWindow& window, int32_t entry) {
    if (entry >= 1 && entry <= kWindowTypeEntries) {
        SwitchWindowType(window, WindowTypeOfMenuEntry(entry));
    } else if (entry >= kWindowFirstSettingsSet) {
        // Entry 5 gives 0, the entry that saves under a new name; the existing sets follow from 1.
        ChooseSettingsSet(TakeSavedSetName, entry - kWindowFirstSettingsSet, window, window.GetDescription());
    }
}

void GoUp(FileWindow& window) {
    AutoString full(window.GetFullPath());
    // The inner AutoString keeps the stripped path alive until GetDirPart has made its result.
    AutoString parent(GetDirPart(AutoString(StripContainerColon(full))));
    // An empty parent means there is nowhere to go up to, and the window stays where it is.
    if (!parent->IsEmpty()) window.OpenPath(parent, kOpenHere, SharedEmptyText());
}

}  // namespace

void RunFileWindowMenuCommand(FileWindow& window, int32_t code) {
    // The kind of bar is read before anything runs, since the same code means different entries in
    // different bars.
    const MenuCommand command = DecodeMenuCommand(code, MenuBarKindOf(window));
    const bool taken = TakeInputLoop();
    switch (command.menu) {
    case kPathMenu: GoToPathMenuEntry(window, command.entry); break;
    case kListMenu: RunListMenu(window, command.entry); break;
    case kViewMenu: RunViewMenu(window, command.entry); break;
    case kWindowMenu: RunWindowMenu(window, command.entry); break;
    case kUpMenu: GoUp(window); break;
    default: break;
    }
    // Only the saved flag is used here, not the window, because a type switch may have replaced it
    // by now.
    if (taken) SetTaskError(kErrHandled);
}
