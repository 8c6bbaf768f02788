// The main of every test program: answers questions from the running test's
// script, fails tests that leave expected questions unasked, and runs child
// cases when started as a child.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "tests/support/child_process.h"
#include "tests/support/question_script.h"

namespace {

// The exit code of a program whose tests skipped themselves: they judged
// nothing, so CTest reports the program as skipped (its SKIP_RETURN_CODE,
// cmake/VelwinBuild.cmake) and the CI run fails on it.
const int kSkippedExitCode = 77;

// Set when a test left expected questions unasked or asked for a missing text.
bool g_FailedAfterTest = false;

int AnswerFromScript(const UserQuestion& question, void*) { return Questions().Answer(question); }

class QuestionScriptListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Questions().Reset();
        SetUserQuestionHandler(AnswerFromScript, nullptr);
        ClearMissingTexts();
    }
    // Expectations nobody asked for fail the whole run (a listener cannot fail
    // the test that just ended).
    void OnTestEnd(const testing::TestInfo& info) override {
        for (const std::string& left : Questions().Unconsumed()) {
            printf("[  UNASKED ] %s.%s expected a question that never came: %s\n",
                   info.test_suite_name(), info.name(), left.c_str());
            g_FailedAfterTest = true;
        }
        // Code that asked for a text without wording fails the run: every
        // text the program shows must exist.
        if (MissingTextCount() > 0) {
            printf("[ NO TEXT  ] %s.%s asked for text %d, which has no wording\n",
                   info.test_suite_name(), info.name(), FirstMissingTextId());
            g_FailedAfterTest = true;
            ClearMissingTexts();
        }
    }
};

// A fault anywhere, also on a task's fiber, ends the test program with a
// failing exit code: an unhandled fault on a fiber would otherwise end the
// process as if the tests had passed.
bool IsProgramFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
        return true;
    default:
        return false;
    }
}

LONG WINAPI EndProgramOnFault(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (!IsProgramFault(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    printf("[ CRASHED  ] fault 0x%08lx at %p\n", static_cast<unsigned long>(record->ExceptionCode),
           record->ExceptionAddress);
#if defined(_WIN64)
    // A call through a null pointer lands at 0 with its return address on
    // top of the stack: that names the caller.
    if (record->ExceptionAddress == nullptr && pointers->ContextRecord->Rsp != 0) {
        printf("[ CRASHED  ] called from %p (module base %p)\n",
               *reinterpret_cast<void**>(pointers->ContextRecord->Rsp), static_cast<void*>(GetModuleHandleA(nullptr)));
    }
#endif
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
    // Last in the chain of vectored handlers, so that the system's own
    // first-chance handlers see their faults first.
    AddVectoredExceptionHandler(0, EndProgramOnFault);
    int childExit = 0;
    if (RunChildCaseFromCommandLine(argc, argv, &childExit)) return childExit;

    // The program builds its texts and character tables first thing at start.
    BuildTextTable();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new QuestionScriptListener);
    int result = RUN_ALL_TESTS();
    if (result != 0 || g_FailedAfterTest) return 1;
    return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}
