#pragma once
// A non-local exit pair for the codecs: SaveContext marks a point in a
// function that stays active; RestoreContext, called deeper down on the same
// stack, returns there once more with a result. Nothing that owns memory may
// live between the two: no destructor runs on the way back.

struct SavedContext {
    void* buffer[5];  // what __builtin_setjmp needs
    int result;
};

// Evaluates to 0 when the point is marked, and to the value handed to
// RestoreContext (0 delivered as 1) when it is returned to. A macro, because
// the mark belongs to the frame of the function that uses it.
#define SaveContext(context) \
    (__builtin_setjmp((context)->buffer) ? TakeRestoredResult(context) : 0)

[[noreturn]] void RestoreContext(SavedContext* context, int value);

inline int TakeRestoredResult(SavedContext* context) { return context->result; }
