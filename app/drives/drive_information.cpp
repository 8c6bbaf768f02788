/*
 * Opens the file system behind a path and shows either its description or the reason there is
 * none. The task entry ShowDriveInformation hands the path to ShowInformationOf, which chooses
 * between error box and message box. Boxes and resource figures are reached through
 * g_DriveInformationServices, so replaced entries take effect at the next call. The file system is
 * locked while it is questioned and unlocked before a box appears.
 */
#include "app/drives/drive_information.h"

#include <windows.h>

#include "app/startup/platform_binding.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/drives/floppy_reservation.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCannotOpen = 752;
constexpr int kTextCannotOpenEnd = 753;
constexpr int kTextBusy = 1708;
constexpr int kTextInformation = 1709;
constexpr int kTextResourcesSystem = 1704;
constexpr int kTextResourcesGdi = 1705;
constexpr int kTextResourcesUser = 1706;
constexpr int kTextResourcesEnd = 1707;
constexpr int kGetFreeResourcesSlot = 1;  // in kVelwin95FunctionNames
constexpr int32_t kResourceCount = 3;

typedef int (*GetFreeResourcesFunction)(int32_t* percentages);

void ShowInErrorBox(const RcString& text) { ShowErrorBox(text.CStr(), 1, GetText(kTextOk).CStr()); }
void ShowInMessageBox(const RcString& text) { ShowMessage1(text, GetText(kTextOk), DefaultBoxPlace()); }
bool OnWindows95() { return g_Platform.windows95; }

int BoundFreeResources(int32_t* percentages) {
    FARPROC bound = g_Platform.velwin95[kGetFreeResourcesSlot];
    // Without the bound function the array is left as the caller filled it.
    if (!bound) return 0;
    return reinterpret_cast<GetFreeResourcesFunction>(reinterpret_cast<void*>(bound))(percentages);
}

bool IsHeldFloppy(const RcString& path) {
    const int drive = FloppyDriveOfRoot(path);
    // The sign is tested first, so a negative number, for a path that is no floppy root, does not
    // reach GetFloppyReservation.
    return drive >= 0 && GetFloppyReservation(drive) != kFloppyNotReserved;
}

// The entries are positional and must stay in the order of the struct's fields.
const DriveInformationServices kDefaultServices = {ShowInErrorBox, ShowInMessageBox, OnWindows95,
                                                   BoundFreeResources};

void ShowInformationOf(const RcString& path) {
    FileSystem* fileSystem = OpenFileSystem(path, kCreateNever);
    if (!fileSystem) {
        // A refusal the factory showed already is not reported twice; nor
        // is a held floppy drive that could not be opened, since opening it
        // showed its busy text.
        if (TakeTaskError(1) == kErrAlreadyReported || IsHeldFloppy(path)) return;
        // The path stands between two texts, 752 before it and 753 after it, fitted to
        // kFsMessagePathWidth.
        AutoString text(FramePathText(kTextCannotOpen, path, kTextCannotOpenEnd, kFsMessagePathWidth));
        g_DriveInformationServices.showError(text);
        return;
    }
    fileSystem->Lock();
    // A null result means not busy. Otherwise the string belongs to this function, which deletes
    // it once its text has been joined into the message.
    if (RcString* busy = fileSystem->GetBusyText()) {
        // The lock is given up before the box, so that it is not held until the user answers.
        fileSystem->Unlock();
        AutoString text(ConcatStr(GetText(kTextBusy), *busy));
        DeleteString(busy);
        g_DriveInformationServices.showError(text);
    } else {
        AutoString description(fileSystem->GetDescription());
        // An error left while the description was made is dropped, as the text is shown
        // regardless.
        SetTaskError(kErrNone);
        fileSystem->Unlock();
        AutoString text(ConcatStr(GetText(kTextInformation), description));
        if (g_DriveInformationServices.showsFreeResources()) AppendOwned(text.Get(), GetFreeResourcesText());
        g_DriveInformationServices.showMessage(text);
    }
    // Both branches gave up the lock, and Release(1) is called with it held, so it is taken once
    // more.
    fileSystem->Lock();
    fileSystem->Release(1);
}

}  // namespace

DriveInformationServices g_DriveInformationServices = kDefaultServices;

void ResetDriveInformationServices() { g_DriveInformationServices = kDefaultServices; }

void ShowDriveInformation(void* argument) {
    RcString* path = static_cast<RcString*>(argument);
    ShowInformationOf(*path);
    DeleteString(path);
}

RcString FreeResourcesText(const int32_t percentages[3]) {
    // The order must match the percentages: system at 0, GDI at 1, user at 2.
    static const int kTexts[kResourceCount] = {kTextResourcesSystem, kTextResourcesGdi, kTextResourcesUser};
    RcString text;
    // Starts from an empty text, since the calls below append to what is there.
    text.InitBlanks(0);
    for (int32_t i = 0; i < kResourceCount; ++i) {
        // Each label goes before its number: {80, 65, 70} gives text 1704, "80", text 1705, "65",
        // text 1706, "70", and then text 1707 as the end.
        AppendStr(text, GetText(kTexts[i]));
        AppendDecimal(text, percentages[i]);
    }
    AppendStr(text, GetText(kTextResourcesEnd));
    return text;
}

RcString GetFreeResourcesText() {
    // The zeros matter: the call's result is not looked at, so when the function is not bound the
    // text shows 0 for all three.
    int32_t percentages[kResourceCount] = {0, 0, 0};
    g_DriveInformationServices.getFreeResources(percentages);
    return FreeResourcesText(percentages);
}
