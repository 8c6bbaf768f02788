/*
 * Holds the table through which the foundation calls upward, and its defaults. Three defaults do
 * nothing or answer no; the error box becomes a question for AskUser.
 */
#include "foundation/tasks/upcalls.h"

#include <windows.h>

#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"

namespace {

int NoUndoRecords() { return 0; }
void NoMainLoopToWake() {}
bool NeverQuit() { return false; }

// The unlisted button ids are zero, which ends the list after one button.
void ErrorBoxThroughQuestion(int textId, int buttonTextId) {
    UserQuestion question = {QuestionKind::Message, textId, "Velwin", GetText(textId).CStr(),
                             MB_OK | MB_ICONEXCLAMATION, {buttonTextId}};
    AskUser(question);
}

const FoundationUpcalls kDefaults = {NoUndoRecords, NoMainLoopToWake, NeverQuit,
                                     ErrorBoxThroughQuestion};

}  // namespace

FoundationUpcalls g_Upcalls = kDefaults;

void ResetFoundationUpcalls() { g_Upcalls = kDefaults; }
