/*
 * Runs a system network dialog for a menu command and connects the network functions to two shared
 * tables. ShowNetworkDialog enters a modal activity, runs the job on another thread, leaves the
 * activity and only then looks at the job's result. The command runner comes in through
 * g_CommandTargets, the drive code through g_DriveSeam.
 */
#include "app/network/network_commands.h"

#include <windows.h>

#include "app/commands/command_runner.h"
#include "app/network/companion_programs.h"
#include "app/network/network_dialog_job.h"
#include "app/network/network_library.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_detection.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextNetworkDialogActivity = 1740;
constexpr int kTextNoNetwork = 1741;

bool NoNetworkOffered(DWORD result) { return result == ERROR_NO_NETWORK || result == kNetworkDialogNotOffered; }

int LoadLibraryForDrives() { return LoadNetworkLibrary() ? 1 : 0; }

}  // namespace

void ShowNetworkDialog(int32_t menuId) {
    if (!g_UiUpcalls.mainMenuWindow() || !LoadNetworkLibrary()) return;
    // A hidden window without text stands for the dialog among the program's
    // windows: the modal activity is entered under it.
    auto* blocker = new InfoWindow(SharedEmptyText(), nullptr, false);
    // The serial is kept because the window may be gone by the time the dialog ends; looking it up
    // again avoids using a dead pointer.
    const WindowSerialId blockerId = blocker->GetId();
    NetworkDialogJob job = {menuId, kNetworkDialogNotOffered};
    AddModalActivity(blockerId, &GetText(kTextNetworkDialogActivity));
    // The job lives in this stack frame and its result is read below, so this relies on the call
    // returning only after the job has finished.
    RunOnOwnThread(RunNetworkDialogJob, &job);
    // Takes the same window serial and text as the AddModalActivity call it undoes.
    RemoveModalActivity(blockerId, &GetText(kTextNetworkDialogActivity));
    if (WindowBase* still = LockWindowBySerial(blockerId)) still->Delete(1);
    if (NoNetworkOffered(job.result)) ShowMessage1(GetText(kTextNoNetwork), GetText(kTextOk), DefaultBoxPlace());
}

void ConnectNetworkCommands() {
    g_CommandTargets.networkDialog = ShowNetworkDialog;
    g_CommandTargets.startCompanionProgram = StartCompanionProgram;
    g_DriveSeam.loadNetworkLibrary = LoadLibraryForDrives;
    g_DriveSeam.openEnum = NetworkOpenEnum;
    g_DriveSeam.enumResource = NetworkEnumResource;
    g_DriveSeam.closeEnum = NetworkCloseEnum;
}
