/*
 * Gives the copy code symbolic names for the numbered texts it shows and for the help contexts of
 * its questions. The text ids are signed, as in OperationQuestion and QuestionText::Id, and the
 * help contexts are unsigned. No id is 0, because a 0 ends a question's list of buttons.
 */
#pragma once
#include <cstdint>
// Text ids of the copy engine's questions, messages and buttons.

constexpr int32_t kTextOk = 1;
constexpr int32_t kTextCancel = 2;
constexpr int32_t kTextYes = 3;
constexpr int32_t kTextNo = 4;
// The shared words and buttons keep the numbers they have in the text table, so 266, 272 and 279
// stand here and are absent from the block that starts at 252.
constexpr int32_t kTextAll = 272;
constexpr int32_t kTextSentenceEnd = 95;
constexpr int32_t kTextQuestionMark = 128;
constexpr int32_t kTextCopyButton = 179;
constexpr int32_t kTextParagraph = 266;
constexpr int32_t kTextTo = 279;

constexpr int32_t kTextNotEnoughSpace = 252;
constexpr int32_t kTextOtherTarget = 253;
constexpr int32_t kTextSpaceUnknown = 254;
constexpr int32_t kTextMissingDirectories = 255;
constexpr int32_t kTextNoCopyBuffer = 256;
constexpr int32_t kTextDirectoryNotCreated = 257;
constexpr int32_t kTextDirectoryNotCreatedEnd = 258;
constexpr int32_t kTextDirectoryNotRemoved = 259;
constexpr int32_t kTextDirectoryNotRemovedEnd = 260;
constexpr int32_t kTextMoveFile = 261;
constexpr int32_t kTextMoveFileQuestion = 262;
constexpr int32_t kTextCopyFile = 263;
constexpr int32_t kTextCopyFileQuestion = 264;
constexpr int32_t kTextOverwrite = 265;
constexpr int32_t kTextWithFile = 267;
constexpr int32_t kTextOverwriteAll = 268;
constexpr int32_t kTextSkipAllExisting = 269;
constexpr int32_t kTextAskEachSource = 270;
constexpr int32_t kTextStopped = 273;
constexpr int32_t kTextKeepIncomplete = 274;
constexpr int32_t kTextIncompleteStays = 275;
constexpr int32_t kTextLengthChanged = 276;
constexpr int32_t kTextSizeDiffers = 277;
constexpr int32_t kTextFailed = 278;
constexpr int32_t kTextDeleteRemainder = 280;
constexpr int32_t kTextDiskFull = 281;
constexpr int32_t kTextRemainderKept = 282;
constexpr int32_t kTextRemainderDeleted = 283;
constexpr int32_t kTextRetry = 284;
constexpr int32_t kTextSkip = 285;
constexpr int32_t kTextSkipAll = 286;

// A target that is the source itself, reached by another path.
constexpr int32_t kTextSameFile = 1980;
constexpr int32_t kTextSameFileEnd = 1981;

// Help contexts of the questions.
constexpr uint32_t kHelpNotEnoughSpace = 0xb4d2b61bu;
// These values lie above 0x7fffffff, the largest signed 32-bit number, so a signed comparison
// would see them as negative.
constexpr uint32_t kHelpCopyFailure = 0xab9c4ed3u;
constexpr uint32_t kHelpAskEach = 0xa0de35afu;
constexpr uint32_t kHelpIncomplete = 0xb87e0c74u;
