#include "windows/info/window_information.h"

#include "app/drives/drive_information.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/message_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/info/window_info_text.h"

namespace {

constexpr int kTextOk = 1;

void ShowBusyInErrorBox(const RcString& text) { ShowErrorBox(text.CStr(), 1, GetText(kTextOk).CStr()); }
void ShowInMessageBox(const RcString& text) { ShowMessage1(text, GetText(kTextOk), DefaultBoxPlace()); }

const WindowInformationServices kDefaultServices = {ShowBusyInErrorBox, ShowInMessageBox};

// One space figure; a query that fails (an archive has none) leaves it
// unknown and its error cleared.
void AskSpace(FileSystem* fileSystem, int which, bool* known, uint64_t* value) {
    SetTaskError(kErrNone);
    *value = fileSystem->GetSpace(which);
    *known = TakeTaskError(1) == kErrNone;
}

// The figures of a file system the caller has locked; none while a disk
// operation has the drive reserved, whose message is shown first.
DriveSpaceFigures AskSpaceFigures(FileSystem* fileSystem) {
    if (RcString* busy = fileSystem->GetBusyText()) {
        g_WindowInformationServices.showBusy(*busy);
        DeleteString(busy);
        return kNoSpaceFigures;
    }
    // Nobody is asked about a failed query: the text says the figure is
    // unknown.
    const int32_t savedMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    DriveSpaceFigures figures = kNoSpaceFigures;
    AskSpace(fileSystem, kSpaceFree, &figures.freeKnown, &figures.freeSpace);
    AskSpace(fileSystem, kSpaceTotal, &figures.totalKnown, &figures.totalSpace);
    fileSystem->SetErrorReportMode(savedMode);
    return figures;
}

}  // namespace

WindowInformationServices g_WindowInformationServices = kDefaultServices;

void ResetWindowInformationServices() { g_WindowInformationServices = kDefaultServices; }

void WindowInfoText(int32_t windowType, bool incomplete, FileSystem* fileSystem, const SortedVector* entries,
                    const RcString& innerPath) {
    auto* request = new DriveSpaceMessageRequest;
    EnterNoSwitch();
    AutoString full(ConcatStr(fileSystem->RootPath(), innerPath));
    AutoString shown(ShortenPathText(full, kInfoPathWidth));
    WindowInfoTotals totals = {};
    if (entries) totals = SumInfoEntries(*entries);
    request->text = BuildWindowInfoText(windowType, incomplete, shown, entries ? &totals : nullptr);
    fileSystem->AddRef();
    request->fileSystem = fileSystem;
    LeaveNoSwitch();
    CreateTask(ShowDriveSpaceMessageTask, request, kTaskOrdinary);
}

void ShowDriveSpaceMessageTask(void* argument) {
    auto* request = static_cast<DriveSpaceMessageRequest*>(argument);
    RcString text = request->text;
    FileSystem* fileSystem = request->fileSystem;
    delete request;
    fileSystem->Lock();
    const DriveSpaceFigures figures = AskSpaceFigures(fileSystem);
    fileSystem->Release(1);
    AppendSpaceFigures(text, figures);
    if (g_DriveInformationServices.showsFreeResources()) AppendOwned(text, GetFreeResourcesText());
    g_WindowInformationServices.showMessage(text);
    text.Release();
}

void ShowWindowInformation(FileWindow& window) {
    FileSystem* fileSystem = window.GetFileSystem();
    if (!fileSystem) return;
    // Entries the display filter keeps out of the list make it incomplete.
    const bool incomplete = window.GetHiddenCount() > 0;
    AutoString inner(window.GetInnerPath());
    // The directory pane of a tree window tells itself apart from a window
    // of its own.
    const int32_t type = window.GetPaneInset() != 0 ? int32_t(kTreeDirectoryWindow) : window.GetType();
    WindowInfoText(type, incomplete, fileSystem, window.GetEntries(), inner);
}
