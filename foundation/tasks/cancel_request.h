#pragma once
// A request to stop the running operation, made from anywhere: a console
// interrupt (its handler runs on a thread of its own), a Cancel button. The
// operation's loops look at it at their cancel points, end the way a failed
// step ends (what was half written is removed) and report kErrCancelled.
// The request stays until the next operation clears it.

// Asks the running operation to stop; safe from any thread.
void RequestCancel();
// 1 once a stop was asked for and not cleared since.
int CancelRequested();
// Before a new operation starts: the old request is forgotten.
void ClearCancelRequest();
