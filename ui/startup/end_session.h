#pragma once
#include "ui/startup/outside_names.h"
// The end-session window on its own thread: it forwards the system's
// end-session query to the main window and answers only once the program
// has really ended or cancelled the end.

// Starts the thread and waits until its window exists; false when it cannot.
bool StartEndSessionThread(const UiOutsideNames& names);
// Ends the thread (WM_QUIT to it) and waits for it.
void StopEndSessionThread();
