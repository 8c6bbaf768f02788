/*
 * Moves the CD tray to its other position with media control commands. CdDoorThread loads the
 * library, opens the CD audio device, asks whether it can eject and whether the door is open,
 * sends the door command, and then closes the device and unloads the library. The order matters:
 * the command function lives in the library, so the unload must come after the last send.
 */
#include "windows/items/cd_door.h"

#include <mmsystem.h>

#include "foundation/tasks/tasks.h"

namespace {

// A door that closed this fast had nothing to close on: the drive had no
// tray out, so the user meant to open it.
constexpr DWORD kQuickCloseMs = 250;

HMODULE g_MciLibrary = nullptr;

MciSendCommandFunction LoadMci() {
    g_MciLibrary = LoadLibraryA("WINMM.DLL");
    if (!g_MciLibrary) return nullptr;
    auto send = reinterpret_cast<MciSendCommandFunction>(
        reinterpret_cast<void*>(GetProcAddress(g_MciLibrary, "mciSendCommandA")));
    // CdDoorThread does not call unload after a null answer, so a library without the entry is
    // freed here.
    if (!send) {
        FreeLibrary(g_MciLibrary);
        g_MciLibrary = nullptr;
    }
    return send;
}

void UnloadMci() {
    if (g_MciLibrary) FreeLibrary(g_MciLibrary);
    g_MciLibrary = nullptr;
}

DWORD TickCount() { return GetTickCount(); }

const CdDoorServices kDefaultServices = {LoadMci, UnloadMci, TickCount};

DWORD_PTR Parameters(void* record) { return reinterpret_cast<DWORD_PTR>(record); }

bool OpenCdDevice(MciSendCommandFunction send, MCIDEVICEID* device) {
    const DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_WAIT;
    // A drive another program holds opens only when shared.
    const DWORD tries[] = {0, MCI_OPEN_SHAREABLE};
    for (DWORD shareable : tries) {
        MCI_OPEN_PARMSA open = {};
        // With MCI_OPEN_TYPE_ID this field carries a device type number in place of a string
        // pointer.
        open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(MCI_DEVTYPE_CD_AUDIO));
        if (send(0, MCI_OPEN, flags | shareable, Parameters(&open)) == 0) {
            *device = open.wDeviceID;
            return true;
        }
    }
    return false;
}

bool CanEject(MciSendCommandFunction send, MCIDEVICEID device) {
    MCI_GETDEVCAPS_PARMS caps = {};
    caps.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
    // A failed query counts as unable to eject, which leaves the door alone.
    return send(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, Parameters(&caps)) == 0 && caps.dwReturn != 0;
}

bool DoorIsOpen(MciSendCommandFunction send, MCIDEVICEID device) {
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_MODE;
    // A failed query counts as not open, so CdDoorThread then tries to open the door.
    return send(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, Parameters(&status)) == 0 &&
           status.dwReturn == MCI_MODE_OPEN;
}

void SetDoor(MciSendCommandFunction send, MCIDEVICEID device, DWORD flags) {
    MCI_SET_PARMS set = {};
    send(device, MCI_SET, flags, Parameters(&set));
}

}  // namespace

CdDoorServices g_CdDoorServices = kDefaultServices;

void ResetCdDoorServices() { g_CdDoorServices = kDefaultServices; }

DWORD WINAPI CdDoorThread(void*) {
    // The copy makes load and unload come from the same table even if the global one is replaced
    // while the thread runs.
    const CdDoorServices services = g_CdDoorServices;
    MciSendCommandFunction send = services.load();
    if (!send) return 0;
    MCIDEVICEID device = 0;
    if (!OpenCdDevice(send, &device)) {
        services.unload();
        return 0;
    }
    if (CanEject(send, device)) {
        if (DoorIsOpen(send, device)) {
            // MCI_WAIT holds SetDoor until the close command is done, so the two readings span it.
            // From 0xFFFFFFF0 to 0x00000010 is 32 ms, which opens the door; 3000 ms leaves it
            // closed.
            const DWORD started = services.ticks();
            SetDoor(send, device, MCI_SET_DOOR_CLOSED | MCI_WAIT);
            // An unsigned difference: the tick count may be past 2^31 or
            // wrap round between the two readings.
            if (static_cast<DWORD>(services.ticks() - started) < kQuickCloseMs)
                SetDoor(send, device, MCI_SET_DOOR_OPEN);
        } else {
            SetDoor(send, device, MCI_SET_DOOR_OPEN);
        }
    }
    MCI_GENERIC_PARMS close = {};
    send(device, MCI_CLOSE, MCI_WAIT, Parameters(&close));
    services.unload();
    return 0;
}

void StartCdDoorThread() {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, kTaskStackSize, CdDoorThread, nullptr, 0, &id);
    // Closing the handle does not stop the thread; it only gives up this reference to it.
    if (thread) CloseHandle(thread);
}
