#pragma once
#include "foundation/tasks/user_question.h"
// Questions asked through AskUser, answered with the program's own boxes:
// a task that may wait gets a message box with the question's buttons;
// the main task, a run without tasks, a question asked before the start
// shows the program and the fatal boxes get the error box.

int AskWithProgramBoxes(const UserQuestion& question, void* context);
// Makes the program's boxes the answer to every question.
void UseProgramBoxesForQuestions();
