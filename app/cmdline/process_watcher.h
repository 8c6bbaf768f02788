#pragma once
#include <windows.h>

#include <cstdint>
// A background thread that waits for the programs started with watching and
// tells the main window (ProgramEndedMessage) when one ends.

// At most this many table entries: the wake-up semaphore and 60 processes.
constexpr int32_t kWatchTableSize = 61;

// Creates the wake-up and table semaphores (the command-line state's first
// use).
void CreateProcessWatcherSemaphores();
// Watches the process, or closes its handle when the table is full.
void WatchProcess(HANDLE process);
// The processes watched now (tests and checks).
int32_t WatchedProcessCount();
// The program's end: the thread closes every handle and ends; the table can
// be made again afterwards.
void StopProcessWatcher();
