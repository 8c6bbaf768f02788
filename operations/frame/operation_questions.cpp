#include "operations/frame/operation_questions.h"

#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"

namespace {

int32_t AskWithMessageBox(const OperationQuestion& question) {
    const RcString* buttons[kMaxOperationButtons];
    int32_t count = question.buttonCount;
    if (count < 1) count = 1;
    if (count > kMaxOperationButtons) count = kMaxOperationButtons;
    for (int32_t i = 0; i < count; ++i) buttons[i] = &GetText(question.buttonTextIds[i]);
    // The asker holds the owner's lock: the box goes back to it through the
    // asker's task, which closes the box.
    const bool askerHoldsOwner = question.owner != nullptr;
    const BoxPlace place = {question.owner, question.centreX, question.centreY, askerHoldsOwner,
                            question.helpContext};
    return ShowMessageButtons(question.text, buttons, count, place);
}

}  // namespace

OperationQuestionFunction g_AskOperationQuestion = AskWithMessageBox;

int32_t AskOperationQuestion(const OperationQuestion& question) { return g_AskOperationQuestion(question); }

void ResetOperationQuestion() { g_AskOperationQuestion = AskWithMessageBox; }
