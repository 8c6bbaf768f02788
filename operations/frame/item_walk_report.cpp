/*
 * Builds the questions that follow a failed item and turns the chosen button into an answer for
 * the walk. Both error questions join table texts with the fitted path and pass through the
 * virtual AskQuestion, which here fills an OperationQuestion and hands it to the replaceable
 * question entry. They share two pieces of state: the skip-all flag, which stays set for the
 * object's life, and the box position, which lasts until ResetMessagePosition.
 */
#include "operations/frame/item_walk_report.h"

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "operations/frame/operation_questions.h"

namespace {

constexpr int32_t kTextCancel = 2;
constexpr int32_t kTextRetry = 5;
constexpr int32_t kTextErrorWith = 249;
constexpr int32_t kTextSkip = 285;
constexpr int32_t kTextSkipAllErrors = 286;
constexpr int32_t kTextCouldNotComplete = 302;
constexpr int32_t kTextSkipAndGoOn = 303;
constexpr int32_t kNoHelp = -1;
constexpr int32_t kDefaultMessagePosition = static_cast<int32_t>(0x80000000u);

constexpr int32_t kErrorButtons[] = {kTextSkip, kTextSkipAllErrors, kTextCancel};
// Button numbers count from 1, so these follow the order of kErrorButtons; Cancel, the third,
// lands in the default branch and stops the walk.
enum ErrorAnswer { kErrorSkip = 1, kErrorSkipAll = 2 };
constexpr int32_t kRetryButtons[] = {kTextRetry, kTextCancel};
constexpr int32_t kRetryAnswer = 1;

}  // namespace

ItemWalkReport::ItemWalkReport(bool quickStart)
    : quickStart_(quickStart),
      ignoreErrors_(false),
      messageX_(kDefaultMessagePosition),
      messageY_(kDefaultMessagePosition) {}

void ItemWalkReport::ResetMessagePosition() { messageX_ = messageY_ = kDefaultMessagePosition; }

int32_t ItemWalkReport::AskQuestion(const RcString& text, int32_t textId, const int32_t* buttonTextIds,
                                    int32_t buttonCount, int32_t helpContext) {
    OperationQuestion question = {};
    question.textId = textId;
    question.text = &text;
    for (int32_t i = 0; i < buttonCount && i < kMaxOperationButtons; ++i) question.buttons[i] = buttonTextIds[i];
    question.owner = QuestionOwner();
    // Addresses rather than values go in, so a position written back is where the walk's next
    // question opens.
    question.centreX = &messageX_;
    question.centreY = &messageY_;
    question.helpContext = static_cast<uint32_t>(helpContext);
    return AskOperationQuestion(question);
}

RcString ItemWalkReport::FittedPath(const RcString& path) {
    const int32_t width = PathWidth();
    if (width > 0) return ShortenPathText(path, width);
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

int ItemWalkReport::AskContinueAfterError(const RcString& fullPath) {
    if (ignoreErrors_) return 1;
    AutoString text(ConcatStr(GetText(kTextCouldNotComplete), AutoString(FittedPath(fullPath))));
    AppendStr(text.Get(), GetText(kTextSkipAndGoOn));
    switch (AskQuestion(text, kTextCouldNotComplete, kErrorButtons, 3, kNoHelp)) {
    case kErrorSkip: return 1;
    case kErrorSkipAll:
        ignoreErrors_ = true;
        return 1;
    default: return 0;
    }
}

bool ItemWalkReport::AskRetryAfterFailure(const RcString& fullPath) {
    // Quick start silences only this question; AskContinueAfterError still asks under it.
    if (quickStart_ || ignoreErrors_) return false;
    AutoString text(ConcatStr(GetText(kTextErrorWith), AutoString(FittedPath(fullPath))));
    AppendStr(text.Get(), GetText(kTextSkipAndGoOn));
    return AskQuestion(text, kTextErrorWith, kRetryButtons, 2, kNoHelp) == kRetryAnswer;
}
