#pragma once
#include <string>
#include <vector>

#include "foundation/tasks/user_question.h"
// Questions in tests are answered from a script: each test states the
// questions it expects and their answers. A question the script does not
// expect fails the test (and is answered with IDCANCEL); expectations left
// over at the end of a test fail it too. Every question is recorded.

struct RecordedQuestion {
    QuestionKind kind;
    int textId;
    std::string caption;
    std::string text;
    unsigned int style;
};

class QuestionScript {
public:
    // Expects a question of this kind and text id (-1: any id) next.
    void Expect(QuestionKind kind, int textId, int answer);
    // Expects a question of this kind whose text contains the fragment.
    void ExpectText(QuestionKind kind, const char* fragment, int answer);

    const std::vector<RecordedQuestion>& Recorded() const { return recorded_; }

    // Used by the test runner.
    void Reset();
    int Answer(const UserQuestion& question);
    std::vector<std::string> Unconsumed() const;

private:
    struct Expectation {
        QuestionKind kind;
        int textId;
        std::string fragment;
        int answer;
    };
    std::vector<Expectation> expected_;
    size_t next_ = 0;
    std::vector<RecordedQuestion> recorded_;
};

// The script of the running test.
QuestionScript& Questions();

const char* QuestionKindName(QuestionKind kind);
