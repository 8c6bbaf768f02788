#pragma once
#include "ui/startup/outside_names.h"
// The end-session window on its own thread: it forwards the system's
// end-session query (and exit requests) to the main window and answers only
// once the program has really ended or cancelled the end, so the system
// waits while the program saves.

// Starts the thread and waits until its window exists; false when it cannot.
bool StartEndSessionThread(const UiOutsideNames& names);
// Ends the thread (WM_QUIT to it) and waits for it.
void StopEndSessionThread();

// The end sequence decided (ended or cancelled): a forwarded query waiting
// for that decision goes on.
void ReleaseEndSessionWaiter();
// The program's very last step: a query answered by an ending program is
// answered yes now, and the thread ends.
void FinishEndSession();
