/*
 * Carries an operation's question from the caller to whatever answers it. AskQuestionWithButtons
 * and ShowOperationMessage fill an OperationQuestion and pass it to AskOperationQuestion, which
 * calls through the g_AskOperationQuestion pointer; that starts at the message box version and can
 * be set to another function such as AskOperationQuestionThroughUserSeam. The question holds
 * pointers to the text and the position, so both must outlive the call. QuestionText assembles a
 * text piece by piece.
 */
#include "operations/frame/operation_questions.h"

#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int32_t kTextOkButton = 1;

int32_t AskWithMessageBox(const OperationQuestion& question) {
    const RcString* buttons[kMaxOperationButtons];
    int32_t count = OperationQuestionButtonCount(question);
    // A question without buttons still gets one: count becomes 1 and the 0 in the first slot is
    // shown as OK.
    if (count < 1) count = 1;
    for (int32_t i = 0; i < count; ++i) buttons[i] = &GetText(question.buttons[i] ? question.buttons[i] : kTextOkButton);
    // The asker holds the owner's lock (a progress window's): the box goes
    // back to it through the asker's task, which closes the box.
    const bool askerHoldsOwner = question.owner != nullptr;
    const BoxPlace place = {question.owner, question.centreX, question.centreY, askerHoldsOwner,
                            static_cast<int32_t>(question.helpContext)};
    return ShowMessageButtons(*question.text, buttons, count, place);
}

}  // namespace

int32_t OperationQuestionButtonCount(const OperationQuestion& question) {
    int32_t count = 0;
    while (count < kMaxOperationButtons && question.buttons[count] != 0) ++count;
    return count;
}

OperationQuestionFunction g_AskOperationQuestion = AskWithMessageBox;

int32_t AskOperationQuestion(const OperationQuestion& question) { return g_AskOperationQuestion(question); }

void ResetOperationQuestion() { g_AskOperationQuestion = AskWithMessageBox; }

int32_t AskOperationQuestionThroughUserSeam(const OperationQuestion& question) {
    UserQuestion asked;
    asked.kind = QuestionKind::Confirm;
    asked.textId = question.textId;
    asked.caption = "Velwin";
    asked.text = question.text->CStr();
    asked.style = 0;
    const int32_t count = OperationQuestionButtonCount(question);
    for (int32_t i = 0; i < count; ++i) asked.buttonTextIds[i] = question.buttons[i];
    // An answer outside the buttons becomes the last one: with three buttons, 0 or 4 gives 3.
    const int answer = AskUser(asked);
    // A closed box counts as the last button, which is Cancel or No.
    return answer >= 1 && answer <= count ? answer : count;
}

QuestionText::QuestionText() { text_.InitCStr(""); }
QuestionText::~QuestionText() { text_.Release(); }

QuestionText& QuestionText::Id(int32_t textId) {
    AppendStr(text_, GetText(textId));
    return *this;
}

QuestionText& QuestionText::Str(const RcString& part) {
    AppendStr(text_, part);
    return *this;
}

int32_t AskQuestionWithButtons(int32_t textId, const RcString& text, const int32_t* buttons, uint32_t helpContext,
                               int32_t* place, WindowBase* owner) {
    OperationQuestion question = {};
    question.textId = textId;
    question.text = &text;
    // The struct starts zeroed, so fewer than five buttons leave a 0 that ends the list; five fill
    // it, and the count then stops at kMaxOperationButtons.
    for (int32_t i = 0; i < kMaxOperationButtons && buttons[i] != 0; ++i) question.buttons[i] = buttons[i];
    question.owner = owner;
    question.centreX = place;
    // A null place must give a null here too, since only null stands for the default place.
    question.centreY = place ? place + 1 : nullptr;
    question.helpContext = helpContext;
    return AskOperationQuestion(question);
}

void ShowOperationMessage(int32_t textId, const RcString& text, WindowBase* owner) {
    const int32_t buttons[] = {kTextOkButton, 0};
    AskQuestionWithButtons(textId, text, buttons, 0, nullptr, owner);
}
