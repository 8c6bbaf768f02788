/*
 * Puts an operation's questions and messages to the user and returns the number of the button
 * chosen. Both AskQuestionWithButtons and ShowOperationMessage end in AskOperationQuestion, which
 * calls the installed entry or, when none is set, the default that goes through AskUser.
 * QuestionText collects the wording part by part and owns it until it is destroyed.
 */
#include "operations/copy/operation_question.h"

#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int32_t kTextOkButton = 1;

int AskThroughQuestionSeam(const OperationQuestion& question) {
    UserQuestion asked;
    asked.kind = QuestionKind::Confirm;
    asked.textId = question.textId;
    asked.caption = "Velwin";
    asked.text = question.text->CStr();
    asked.style = 0;
    int count = 0;
    while (count < kOperationQuestionButtons && question.buttons[count] != 0) {
        asked.buttonTextIds[count] = question.buttons[count];
        ++count;
    }
    // With two buttons, 1 and 2 pass through, while 0 or 3 becomes 2.
    const int answer = AskUser(asked);
    // A closed box counts as the last button, which is Cancel or No.
    return answer >= 1 && answer <= count ? answer : count;
}

OperationQuestionEntry g_Entry = nullptr;

}  // namespace

void SetOperationQuestionEntry(OperationQuestionEntry entry) { g_Entry = entry; }

int AskOperationQuestion(const OperationQuestion& question) {
    return g_Entry ? g_Entry(question) : AskThroughQuestionSeam(question);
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

int AskQuestionWithButtons(int32_t textId, const RcString& text, const int32_t* buttons,
                           uint32_t helpContext, int32_t* place) {
    OperationQuestion question = {};
    question.textId = textId;
    question.text = &text;
    // The zeroed question ends a shorter list by itself; five buttons fill the array and leave no
    // 0, so readers must also stop at kOperationQuestionButtons.
    for (int i = 0; i < kOperationQuestionButtons && buttons[i] != 0; ++i) question.buttons[i] = buttons[i];
    question.helpContext = helpContext;
    question.place = place;
    return AskOperationQuestion(question);
}

void ShowOperationMessage(int32_t textId, const RcString& text) {
    const int32_t buttons[] = {kTextOkButton, 0};
    AskQuestionWithButtons(textId, text, buttons, 0, nullptr);
}
