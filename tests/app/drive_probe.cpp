/*
 * Lets another program drive the drive popup, the password dialog and the floppy reservation by
 * posting messages to a hidden window. The window procedure turns each message into a Request and
 * starts a task, where RunRequest carries it out and reports through the installed record
 * function. What a hold request opens and reserves is kept for each floppy until a free request
 * gives it back. InstallDriveProbe has to run first, as it sets the record function, prepares the
 * window lists and keeps the original information boxes.
 */
#include "tests/app/drive_probe.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/drives/archive_password_dialog.h"
#include "app/drives/drive_information.h"
#include "app/drives/drive_popup.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/tasks/task_error.h"
#include "fs/drives/floppy_reservation.h"
#include "fs/file_system_factory.h"
#include "ui/window/window_list.h"

namespace {

// The values must stay consecutive, as the window procedure accepts them as one range. The wParam
// is an index into the listed paths for the first two and the floppy number, 0 for A:, for the
// others.
enum DriveProbeRequest : UINT {
    kShowPopup = WM_APP,
    kOpenPassword = WM_APP + 1,
    kHoldFloppy = WM_APP + 2,
    kFreeFloppy = WM_APP + 3,
};
constexpr int kFloppyDrives = 2;

void (*g_Record)(const char*, const char*);
// The services as they were before the recorders went in; the recorders pass their texts on to
// these.
DriveInformationServices g_Shown;
// Filled and used in pairs: the list given to ReserveFloppyDrive goes to ReleaseFloppyDrive for
// the same drive.
SortedVector g_ClosedWindows[kFloppyDrives];
// The drive's file system, open while the test holds the drive, as a disk
// copy started from a window on the drive finds it.
FileSystem* g_HeldDrive[kFloppyDrives];

struct PathEntry {
    std::string path;
    int32_t kindMask;
};

// Reads entries of the form path*mask, separated by "|". "C:*0|C:\A.ZIP:*2" gives C: with mask 0
// and the archive with mask 2. Neither sign can occur in a Windows file name. An unset variable
// gives an empty list.
std::vector<PathEntry> ProbePaths() {
    std::vector<PathEntry> entries;
    const char* listed = getenv("VELWIN_REC_DRIVE_PATHS");
    std::string all = listed ? listed : "";
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('|', at);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(at, end - at);
        const size_t star = entry.find('*');
        // An entry without a star is left out and takes no index, so the ones behind it move up.
        if (star != std::string::npos) entries.push_back({entry.substr(0, star), atoi(entry.c_str() + star + 1)});
        at = end + 1;
    }
    return entries;
}

RcString TextOf(const std::string& text) {
    RcString string;
    string.InitBuffer(text.data(), int32_t(text.size()));
    return string;
}

// Keeps a record on one line. Each line break character is replaced singly, so "\r\n" becomes
// "||".
std::string OneLine(const RcString& text) {
    std::string line(text.CStr(), size_t(text.GetLength()));
    for (char& c : line)
        if (c == '\n' || c == '\r') c = '|';
    return line;
}

void RecordInformation(const RcString& text) {
    // Recorded before the box is shown, so the record does not depend on anyone closing it.
    g_Record("drive-info", OneLine(text).c_str());
    g_Shown.showMessage(text);
}

void RecordInformationError(const RcString& text) {
    g_Record("drive-info-error", OneLine(text).c_str());
    g_Shown.showError(text);
}

struct Request {
    UINT kind;
    WPARAM value;
};

void RunRequest(void* argument) {
    // Copied and freed at once, so none of the early returns below can leak the request.
    const Request request = *static_cast<Request*>(argument);
    delete static_cast<Request*>(argument);
    const std::vector<PathEntry> paths = ProbePaths();
    if (request.kind == kShowPopup || request.kind == kOpenPassword) {
        // An index beyond the list is dropped without a record.
        if (request.value >= paths.size()) return;
        const PathEntry& entry = paths[request.value];
        AutoString path(TextOf(entry.path));
        g_Record(request.kind == kShowPopup ? "probe-popup" : "probe-password", entry.path.c_str());
        // The popup takes the keys when the program is in front, as after
        // a click on a taskbar icon.
        if (g_MainWindow) SetForegroundWindow(g_MainWindow);
        if (request.kind == kShowPopup)
            ShowDrivePopup(path, entry.kindMask);
        else
            OpenArchivePasswordTask(NewStringCopy(path));
        return;
    }
    const int drive = int(request.value);
    if (drive < 0 || drive >= kFloppyDrives) return;
    AutoString root(TextOf(std::string(1, char('A' + drive)) + ":"));
    if (request.kind == kHoldFloppy) {
        // A second hold keeps the file system already open instead of overwriting its pointer.
        if (!g_HeldDrive[drive]) g_HeldDrive[drive] = OpenFileSystem(root, kCreateNever);
        // Clears whatever error the open may have left, so that it is not carried into the
        // reservation.
        SetTaskError(kErrNone);
        // Null means reserved; otherwise the text tells the reason and has to be deleted here.
        RcString* refusal = ReserveFloppyDrive(drive, &g_ClosedWindows[drive], kFloppyReservedCopy);
        g_Record(refusal ? "floppy-hold-failed" : "floppy-held", refusal ? OneLine(*refusal).c_str() : "");
        if (refusal) DeleteString(refusal);
    } else {
        ReleaseFloppyDrive(drive, &g_ClosedWindows[drive]);
        // Null when the drive was not held or could not be opened. Setting it back to null lets
        // the next hold open the drive afresh.
        if (g_HeldDrive[drive]) {
            g_HeldDrive[drive]->Lock();
            g_HeldDrive[drive]->Release(1);
            g_HeldDrive[drive] = nullptr;
        }
        g_Record("floppy-free", "");
    }
}

LRESULT CALLBACK DriveProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kShowPopup && message <= kFreeFloppy) {
        // The work runs in a task, so the procedure returns at once while a popup or dialog may
        // stay open. RunRequest owns the Request from here on; waking the main loop gets the new
        // task noticed.
        CreateTask(RunRequest, new Request{message, wParam}, kTaskOrdinary);
        g_Upcalls.wakeMainLoop();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void InstallDriveProbe(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    for (SortedVector& numbers : g_ClosedWindows) numbers.Init(kVectorNotOwning);
    // Must come before the two assignments below. For the same reason this may run only once: a
    // second call would save the recorders themselves, which would then call each other without
    // end.
    g_Shown = g_DriveInformationServices;
    g_DriveInformationServices.showMessage = RecordInformation;
    g_DriveInformationServices.showError = RecordInformationError;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DriveProbeProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kDriveProbeClass;
    // The window is created only if the class was registered, and either failure ends in the same
    // record. Without WS_VISIBLE and with no size, the window serves only to receive messages.
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kDriveProbeClass, kDriveProbeTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        record("probe-failure", "no drive probe window");
}
