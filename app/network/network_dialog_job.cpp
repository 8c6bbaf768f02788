#include "app/network/network_dialog_job.h"

#include "app/network/network_library.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kOffScreen = 16000;
constexpr int32_t kParentSize = 200;
constexpr DWORD kParentStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;

struct DialogChoice {
    int32_t commandId;
    bool connect;
    DWORD resourceType;
};
constexpr DialogChoice kDialogChoices[] = {
    {kNetworkConnectDrive, true, RESOURCETYPE_DISK},
    {kNetworkDisconnectDrive, false, RESOURCETYPE_DISK},
    {kNetworkConnectPrinter, true, RESOURCETYPE_PRINT},
    {kNetworkDisconnectPrinter, false, RESOURCETYPE_PRINT},
};

const DialogChoice* FindChoice(int32_t commandId) {
    for (const DialogChoice& choice : kDialogChoices)
        if (choice.commandId == commandId) return &choice;
    return nullptr;
}

DWORD CallLibraryDialog(bool connect, HWND owner, DWORD resourceType) {
    return connect ? NetworkConnectionDialog(owner, resourceType) : NetworkDisconnectDialog(owner, resourceType);
}

NetworkDialogCall g_DialogCall = CallLibraryDialog;

}  // namespace

void RunNetworkDialogJob(void* argument) {
    NetworkDialogJob& job = *static_cast<NetworkDialogJob*>(argument);
    // An id outside the table leaves this, never an old value, for the caller.
    job.result = kNetworkDialogNotOffered;
    // The dialog needs an owner of this thread; kept off the screen and never
    // shown, it keeps the dialog in front without covering anything.
    HWND parent = CreateWindowExA(0, PopupWindowClassName(), kNetworkParentTitle, kParentStyle, kOffScreen,
                                  kOffScreen, kParentSize, kParentSize, nullptr, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    if (parent) SetForegroundWindow(parent);
    if (const DialogChoice* choice = FindChoice(job.commandId))
        job.result = g_DialogCall(choice->connect, parent, choice->resourceType);
    if (parent) DestroyWindow(parent);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
}

void SetNetworkDialogCallForTesting(NetworkDialogCall call) { g_DialogCall = call ? call : CallLibraryDialog; }
