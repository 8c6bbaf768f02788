/*
 * Keeps one script for the whole test program and matches each incoming question against the
 * expectation at next_. Expect and ExpectText append to the list, Answer records the question and
 * moves forward on a match, and Unconsumed lists what is left. Reset must run between tests, since
 * the script is shared.
 */
#include "tests/support/question_script.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {
QuestionScript g_Script;
}

QuestionScript& Questions() { return g_Script; }

const char* QuestionKindName(QuestionKind kind) {
    switch (kind) {
        case QuestionKind::Message: return "Message";
        case QuestionKind::Confirm: return "Confirm";
        case QuestionKind::Retry: return "Retry";
        case QuestionKind::Fatal: return "Fatal";
        case QuestionKind::Assertion: return "Assertion";
    }
    return "?";
}

void QuestionScript::Expect(QuestionKind kind, int textId, int answer) {
    expected_.push_back({kind, textId, std::string(), answer});
}

void QuestionScript::ExpectText(QuestionKind kind, const char* fragment, int answer) {
    // Id -1 switches off the id check in Answer, just as the empty fragment from Expect switches
    // off the text check.
    expected_.push_back({kind, -1, fragment, answer});
}

void QuestionScript::Reset() {
    expected_.clear();
    next_ = 0;
    recorded_.clear();
}

int QuestionScript::Answer(const UserQuestion& question) {
    recorded_.push_back({question.kind, question.textId, question.caption, question.text, question.style});
    if (next_ < expected_.size()) {
        const Expectation& e = expected_[next_];
        bool kindMatches = e.kind == question.kind;
        bool idMatches = e.textId == -1 || e.textId == question.textId;
        bool textMatches = e.fragment.empty() || strstr(question.text, e.fragment.c_str()) != nullptr;
        if (kindMatches && idMatches && textMatches) {
            // Only a match moves on; after an unexpected question the same expectation waits for
            // the next one.
            ++next_;
            return e.answer;
        }
    }
    ADD_FAILURE() << "unexpected question: " << QuestionKindName(question.kind) << " id "
                  << question.textId << " \"" << question.caption << "\": " << question.text;
    return IDCANCEL;
}

std::vector<std::string> QuestionScript::Unconsumed() const {
    std::vector<std::string> left;
    for (size_t i = next_; i < expected_.size(); ++i) {
        const Expectation& e = expected_[i];
        left.push_back(std::string(QuestionKindName(e.kind)) + " id " + std::to_string(e.textId) +
                       (e.fragment.empty() ? "" : " \"" + e.fragment + "\""));
    }
    return left;
}
