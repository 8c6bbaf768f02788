/*
 * Passes questions to the installed handler, which is the system message box until another is set.
 */
#include "foundation/user_question.h"

#include <windows.h>

namespace {

int AskWithMessageBox(const UserQuestion& question, void*) {
    return MessageBoxA(nullptr, question.text, question.caption, question.style);
}

UserQuestionHandler g_Handler = AskWithMessageBox;
void* g_HandlerContext = nullptr;

}  // namespace

int AskUser(const UserQuestion& question) { return g_Handler(question, g_HandlerContext); }

void SetUserQuestionHandler(UserQuestionHandler handler, void* context) {
    g_Handler = handler ? handler : AskWithMessageBox;
    // Falling back to the message box also drops the context, so no stale pointer is kept.
    g_HandlerContext = handler ? context : nullptr;
}
