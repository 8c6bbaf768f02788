#pragma once
#include <windows.h>

#include <cstdint>
// The system's connection dialogs for network drives and printers, run on a
// thread of their own (RunOnOwnThread) so that the program's tasks go on
// meanwhile. The dialog gets a hidden owner window of its own, "NetParent",
// far off the screen.

// The menu ids of the four dialogs.
constexpr int32_t kNetworkConnectDrive = 28816;
constexpr int32_t kNetworkDisconnectDrive = 28832;
constexpr int32_t kNetworkConnectPrinter = 28848;
constexpr int32_t kNetworkDisconnectPrinter = 28864;

// The result of a job whose id names no dialog: none was offered.
constexpr DWORD kNetworkDialogNotOffered = 0xFFFFFFFFu;

struct NetworkDialogJob {
    int32_t commandId;
    DWORD result;  // the dialog's answer, or kNetworkDialogNotOffered
};

// The thread body: the argument is the NetworkDialogJob, whose result it
// first sets to kNetworkDialogNotOffered. Creates the owner,
// brings it to the foreground, runs the dialog of the job's id with it,
// destroys it and brings the program's main window to the foreground.
void RunNetworkDialogJob(void* job);

// The one call that shows a dialog: connect (true) or disconnect, for disks
// or printers (RESOURCETYPE_DISK, RESOURCETYPE_PRINT). Default: the network
// library's dialogs. A null entry restores the default.
typedef DWORD (*NetworkDialogCall)(bool connect, HWND owner, DWORD resourceType);
void SetNetworkDialogCallForTesting(NetworkDialogCall call);

constexpr char kNetworkParentTitle[] = "NetParent";
