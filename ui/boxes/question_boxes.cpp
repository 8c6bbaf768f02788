#include "ui/boxes/question_boxes.h"

#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_list.h"

namespace {

// Only a task other than the main task may wait for a box of the
// framework; the last words of the program need no framework at all.
// Until the start shows the program, the framework makes its windows
// hidden: a task asking then (a window restored at start) would wait for a
// box nobody sees while the start waits for the task. A task that asks
// inside a no-switch region (the file system's retry question) lets no
// other task run, so the input loop could never draw the framework's box
// nor take its answer: the wait would spin for good. The error box shows
// itself at once and runs a loop of its own.
bool MayWaitForBox(const UserQuestion& question) {
    if (question.kind == QuestionKind::Fatal || question.kind == QuestionKind::Assertion) return false;
    return g_ProgramShown && TaskSystemRunning() && CurrentTask() != MainTask() && !InNoSwitch();
}

}  // namespace

int AskWithProgramBoxes(const UserQuestion& question, void* context) {
    QuestionButtonSet set;
    if (!MayWaitForBox(question) || !GetQuestionButtons(question, &set)) return AskWithErrorBox(question, context);
    const RcString* labels[kMaxQuestionButtons];
    for (int i = 0; i < set.count; ++i) labels[i] = &GetText(set.textIds[i]);
    AutoString text(RcString{});
    text->InitCStr(question.text);
    return AnswerOfButton(set, ShowMessageButtons(text, labels, set.count, DefaultBoxPlace()));
}

void UseProgramBoxesForQuestions() { SetUserQuestionHandler(AskWithProgramBoxes, nullptr); }
