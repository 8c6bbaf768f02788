// The main of every test program: answers questions from the running test's
// script, fails tests that leave expected questions unasked, and runs child
// cases when started as a child.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/user_question.h"
#include "tests/support/child_process.h"
#include "tests/support/question_script.h"

namespace {

bool g_UnaskedQuestions = false;

int AnswerFromScript(const UserQuestion& question, void*) { return Questions().Answer(question); }

class QuestionScriptListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Questions().Reset();
        SetUserQuestionHandler(AnswerFromScript, nullptr);
    }
    // Expectations nobody asked for fail the whole run (a listener cannot fail
    // the test that just ended).
    void OnTestEnd(const testing::TestInfo& info) override {
        for (const std::string& left : Questions().Unconsumed()) {
            printf("[  UNASKED ] %s.%s expected a question that never came: %s\n",
                   info.test_suite_name(), info.name(), left.c_str());
            g_UnaskedQuestions = true;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    int childExit = 0;
    if (RunChildCaseFromCommandLine(argc, argv, &childExit)) return childExit;

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QuestionScriptListener);
    int result = RUN_ALL_TESTS();
    return result != 0 || g_UnaskedQuestions ? 1 : 0;
}
