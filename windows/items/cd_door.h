#pragma once
#include <windows.h>

#include <cstdint>
// Opens the CD drive's door, or closes it when it is open, through the
// system's media control interface on a thread of its own. The library is
// loaded by name when the thread runs, so a system without it loses only
// this key.

// mciSendCommandA's shape.
typedef DWORD(WINAPI* MciSendCommandFunction)(UINT device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);

// The one way to the media control library; tests replace it.
struct CdDoorServices {
    // Loads the library and finds its command entry; null when either
    // fails (nothing then stays loaded).
    MciSendCommandFunction (*load)();
    void (*unload)();
    DWORD (*ticks)();
};
extern CdDoorServices g_CdDoorServices;
void ResetCdDoorServices();

// The thread body (no argument); always ends with 0.
DWORD WINAPI CdDoorThread(void* unused);
// Starts the thread and lets it run on its own.
void StartCdDoorThread();
