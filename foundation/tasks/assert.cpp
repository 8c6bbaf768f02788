#include "foundation/tasks/assert.h"

#include <windows.h>

#include "foundation/tasks/user_question.h"

void AssertionFailed(const char* expression, const char* file, int line) {
    // No allocation here: the broken invariant may be the memory manager's.
    static char text[512];
    wsprintfA(text, "Internal error: %.200s\n(%.200s, line %d)", expression, file, line);
    UserQuestion question = {QuestionKind::Assertion, -1, "Error", text,
                             MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL};
    AskUser(question);
    // Ending at once: exit handlers could run into the corrupted state.
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) {
    }
}
