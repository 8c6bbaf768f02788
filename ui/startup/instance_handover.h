#pragma once
#include <windows.h>

#include "ui/startup/outside_names.h"
// One running instance per user: a starting instance takes its turn under
// the start semaphore, and when another instance already runs it hands its
// command line over instead of starting.

enum StartTurnResult {
    kStartTurnFirstInstance,  // the main window was created: go on starting
    kStartTurnHandedOver,     // a running instance took the command line
    kStartTurnFailed,         // no turn, or the main window could not be made
};

// Takes the start semaphore, hands the command line to a running instance
// or else creates the main window through the callback while still holding
// the semaphore, so a second instance starting meanwhile finds that window.
StartTurnResult TakeStartTurn(const UiOutsideNames& names, const char* commandLine,
                              HWND (*createMainWindow)(const UiOutsideNames& names));

enum HandOverResult {
    kHandedOver,      // the text (or, without one, the request to come forward) went over
    kHandOverFailed,  // the running process or its thread could not be reached
};

// Gives the running instance (its process and GUI thread) the command line
// in an unnamed mapping duplicated into it, announced by
// InstanceCommandLineMessage; without a text only the message, which brings
// that instance forward.
HandOverResult HandOverCommandLine(DWORD processId, DWORD threadId, const char* commandLine);
