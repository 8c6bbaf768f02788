#pragma once
// Registers a drop target on every program window as it is made, and on the
// taskbar's notification area while the program runs.
void InstallDropTargets();
