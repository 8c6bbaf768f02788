/*
 * Holds the replaceable callbacks in g_Upcalls, with defaults that return 0 or false, do nothing,
 * or show an error through AskUser.
 */
#include "foundation/upcalls.h"

#include <windows.h>

#include "foundation/builtin_texts.h"
#include "foundation/user_question.h"

namespace {

int NoUndoRecords() { return 0; }
void NoMainLoopToWake() {}
bool NeverQuit() { return false; }

void ErrorBoxThroughQuestion(int textId, int /*buttonTextId*/) {
    // Read without GetText, so no table is built and an absent wording becomes an empty message.
    const char* text = LookUpText(textId);
    UserQuestion question = {QuestionKind::Message, textId, "Velwin", text ? text : "",
                             MB_OK | MB_ICONEXCLAMATION};
    AskUser(question);
}

const FoundationUpcalls kDefaults = {NoUndoRecords, NoMainLoopToWake, NeverQuit,
                                     ErrorBoxThroughQuestion};

}  // namespace

FoundationUpcalls g_Upcalls = kDefaults;

void ResetFoundationUpcalls() { g_Upcalls = kDefaults; }
