#pragma once
// Calls from the foundation into code built on top of it: replaceable
// entries, each with a harmless default, so the foundation runs alone; the
// owning code replaces its entry when it starts.

struct FoundationUpcalls {
    // The editor gives back undo memory when the heap runs dry: 1 when it
    // freed something, else 0.
    int (*dropUndoRecords)();
    // Wakes the main input loop if it is blocked; may be called from any thread.
    void (*wakeMainLoop)();
    // The program's quit flag: sleeping tasks end their sleep early when set.
    bool (*isQuitRequested)();
    // The error box with one button (text ids of the text table).
    void (*showErrorBox1)(int textId, int buttonTextId);
};

extern FoundationUpcalls g_Upcalls;

// Puts every entry back to its default.
void ResetFoundationUpcalls();
