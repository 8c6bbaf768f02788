/*
 * Opens a file window from a heap-allocated description that is used up on the way. The path is
 * checked first, then the options are loaded, the place is settled, the file system is opened and
 * the window is built on it. The description carries the state between these steps, and its
 * doneFlag takes the outcome back to whoever waits. OpenFileWindow does the work in the calling
 * task, while OpenFileWindowAndWait runs it in a new task and yields until the outcome is there.
 */
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_work.h"

#include "foundation/config/config_store.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/directory_window.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"

namespace {

constexpr int kTextPathNotOpened = 533;
constexpr int kTextOptionsUnreadable = 564;
constexpr int kTextDefaultSetName = 41;
constexpr int kTextReadingDirectory = 565;
constexpr int kTextOk = 1;

// A type without a section prefix has nowhere to load options from, so OpenFileWindow skips that
// step for it.
bool HasTypeName(int32_t type) { return !WindowSectionPrefix(type).IsEmpty(); }

// The section the description's options come from; empty for none.
RcString OptionsSection(const WindowDescription& description) {
    switch (description.settingsSource) {
    case kSettingsTypeDefault: return DefaultWindowSection(description.type);
    case kSettingsOfNamedSet: return NamedSetSection(description.type, description.setName);
    case kSettingsFromSection: {
        RcString copy;
        copy.InitCopy(description.settingsSection);
        return copy;
    }
    default: {
        RcString none;
        none.InitCopy(SharedEmptyText());
        return none;
    }
    }
}

// Step two: the options of the section, or the built-in ones.
void LoadOptionsOf(WindowDescription* description) {
    AutoString section(OptionsSection(*description));
    // The section has to be worked out before this line, because OptionsSection chooses by the old
    // settingsSource.
    description->settingsSource = kSettingsAlreadyLoaded;
    if (section->IsEmpty()) return;
    // Load can replace the size, so the given one is kept aside for keepGivenSize below.
    const WindowSize given = {description->width, description->height};
    LockConfig();
    AutoString defaultSection(DefaultWindowSection(description->type));
    // A default section that does not exist yet is no error: the built-in options are used without
    // a message. A section that exists but fails to load takes the other branch and is reported.
    if (section->Equals(defaultSection) && !ConfigSectionExists(section)) {
        description->Load(SharedEmptyText());
        description->setName.Assign(GetText(kTextDefaultSetName));
    } else if (!description->Load(section)) {
        SetTaskError(0);
        // The configuration is unlocked while the box waits for the user, so that other tasks are
        // not held up, and locked again for the second Load.
        UnlockConfig();
        ShowErrorBox1(kTextOptionsUnreadable, kTextOk);
        LockConfig();
        description->Load(SharedEmptyText());
    }
    UnlockConfig();
    SetTaskError(0);
    if (description->keepGivenSize) {
        // The given size wins over the loaded one but not over the minimum: given 200 by 500 with
        // a minimum of 300 by 150, the window gets 300 by 500.
        const WindowSize least = MinimumWindowSize(CurrentDescriptionMetrics(), description->type);
        description->width = given.width > least.width ? given.width : least.width;
        description->height = given.height > least.height ? given.height : least.height;
        description->keepGivenSize = 0;
    }
}

void DeleteNamedSection(const WindowDescription& description) {
    LockConfig();
    // Change tracking is a global switch, so it is turned off, and put back to its former value,
    // while the configuration is locked.
    const int32_t tracking = g_ConfigTrackChanges;
    g_ConfigTrackChanges = 0;
    DeleteConfigSection(description.settingsSection);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
    SetTaskError(0);
}

// Builds the window of the type inside one no-switch region; 1 when it
// stands.
int32_t BuildWindow(WindowDescription* description) {
    // Stands in when the caller wants no outcome, so that the result can be read in one way below.
    // The description outlives this function, so a pointer to this local must be cleared before
    // each return.
    int32_t localResult = 0;
    if (!description->doneFlag) description->doneFlag = &localResult;
    EnterNoSwitch();
    SetTaskError(0);
    WindowBase* window = g_FileWindowWork.createWindow(*description);
    // A window that was built took the description's list over.
    if (window) description->TakeEntries();
    if (!window) {
        LeaveNoSwitch();
        if (description->doneFlag == &localResult) description->doneFlag = nullptr;
        return kWindowOpenFailed;
    }
    // An error left by the construction counts as a failure even though a window exists. The
    // lookup by serial tells whether it is still there to be deleted.
    if (TakeTaskError(1) != 0) {
        // The window went with its own close when it deleted itself.
        if (FindWindowBySerial(window->GetId()) == window) window->Delete(1);
        description->ReportOutcome(kWindowOpenFailed);
    }
    const int32_t result = *description->doneFlag;
    if (description->doneFlag == &localResult) description->doneFlag = nullptr;
    return result;
}

}  // namespace

void OpenFileWindow(WindowDescription* description, int32_t createValue) {
    // LoadOptionsOf overwrites settingsSource, and two later steps depend on the original value:
    // the notice and the removal of the section.
    const int32_t sourceBefore = description->settingsSource;
    AutoString composite(ConcatStr(description->rootPart, description->innerPath));
    if (!IsValidCompositePath(composite)) {
        description->ReportOutcome(kWindowOpenFailed);
        description->ReleaseEntries();
        delete description;
        return;
    }
    if (HasTypeName(description->type)) LoadOptionsOf(description);
    if (description->x == kNoWindowPosition || description->y == kNoWindowPosition)
        g_FileWindowWork.placeNewWindow(*description);
    // If the placing left even one coordinate open, both are centred; a single given coordinate is
    // not kept.
    if (description->x == kNoWindowPosition || description->y == kNoWindowPosition) {
        description->x = kCentredPosition;
        description->y = kCentredPosition;
    }
    // A window that brings its own options opens at once: a notice shows
    // meanwhile where it will stand.
    InfoWindow* notice = nullptr;
    if (sourceBefore == kSettingsAlreadyLoaded) {
        const RcString& text = GetText(kTextReadingDirectory);
        notice = description->x == kCentredPosition
                     ? new InfoWindow(text, nullptr, false)
                     : InfoWindow::NewInRect(text, description->x, description->y, description->width,
                                             description->height);
    }
    FileSystem* fileSystem = OpenFileSystem(description->rootPart, createValue);
    // The notice goes before the error box or the new window can appear.
    if (notice) notice->Delete(1);
    if (!fileSystem) {
        SetTaskError(0);
        description->ReportOutcome(kWindowOpenFailed);
        if (description->reportMissing) ShowErrorBox1(kTextPathNotOpened, kTextOk);
    } else {
        fileSystem->Lock();
        description->rootPart.Assign(fileSystem->RootPath());
        FileNameString inner = InnerPathFor(fileSystem, description->innerPath);
        FileNameString normalized = fileSystem->NormalizePath(inner, 1, 0);
        inner.Release();
        // If normalizing fails, the inner path stays as it was given and the window is still tried
        // with it.
        if (TakeTaskError(1) == 0) description->innerPath.Assign(normalized);
        normalized.Release();
        fileSystem->Unlock();
        const int32_t result = BuildWindow(description);
        if (result != 1) description->ReportOutcome(kWindowOpenFailed);
        fileSystem->Lock();
        fileSystem->Release(1);
    }
    // A section named by the description serves for one opening, and it goes whether the window
    // was built or not.
    if (sourceBefore == kSettingsFromSection) DeleteNamedSection(*description);
    SetTaskError(0);
    description->ReleaseEntries();
    delete description;
}

void OpenFileWindowTask(void* description) {
    OpenFileWindow(static_cast<WindowDescription*>(description), kCreateNever);
}

// The task writes into result on this stack, so the function must not return before the value is
// other than 0. The description belongs to the task from CreateTask on and is not touched here
// again.
void OpenFileWindowAndWait(WindowDescription* description, WindowSerialId caller) {
    int32_t result = 0;
    description->doneFlag = &result;
    WindowBase* callerWindow = FindWindowBySerial(caller);
    InfoWindow* info = callerWindow ? new InfoWindow(SharedEmptyText(), callerWindow, false) : nullptr;
    CreateTask(OpenFileWindowTask, description, kTaskOrdinary);
    while (result == 0) YieldWaiting();
    if (info) info->Delete(1);
    // The caller may be a tree window, which is no file window.
    WindowBase* window = FindWindowBySerial(caller);
    // The caller is looked up again because it may have closed during the wait. A failed opening,
    // with result 2, leaves it open.
    if (!window || window->AfterNestedDialog(0) || result != 1) return;
    window->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
}
