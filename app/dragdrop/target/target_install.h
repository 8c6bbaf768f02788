#pragma once
#include <windows.h>
// Registers a drop target on every program window as it is made, and on the
// taskbar's notification area while the program runs.
void InstallDropTargets();

// How the taskbar's target was registered (tests look).
enum class TaskbarTargetRegistration { kNone, kDirect, kThroughHookLibrary };
TaskbarTargetRegistration TaskbarTargetRegisteredHow();
