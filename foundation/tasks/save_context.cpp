#include "foundation/tasks/save_context.h"

// Kept out of line: __builtin_longjmp must not share a function with the
// __builtin_setjmp it returns to.
__attribute__((noinline)) void RestoreContext(SavedContext* context, int value) {
    context->result = value == 0 ? 1 : value;
    __builtin_longjmp(context->buffer, 1);
}
