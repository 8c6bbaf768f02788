#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_error_codes.h"
// The texts of file-system error messages: what was being done (the
// operation) and what went wrong (the FileError number), plus the two
// message frames built from them.

// What the file system was doing when a call failed (index into the texts).
enum FileOperation : int {
    kFsOpReadDirectory = 0,
    kFsOpOpenFile = 1,
    kFsOpCreateFile = 2,
    kFsOpReadFile = 3,
    kFsOpWriteFile = 4,
    kFsOpCloseFile = 5,
    kFsOpAccessFile = 6,
    kFsOpGetFileSize = 7,
    kFsOpSetFileDate = 8,
    kFsOpGetFileDate = 9,
    kFsOpSetAttributes = 10,
    kFsOpGetAttributes = 11,
    kFsOpDeleteFile = 12,
    kFsOpCreateDirectory = 13,
    kFsOpDeleteDirectory = 14,
    kFsOpMoveFile = 15,
    kFsOpRenameEntry = 16,
    kFsOpGetCapacity = 17,
    kFsOpAccessDrive = 18,
    kFsOpSetLabel = 19,
    kFsOpSetFileSize = 20,
    kFsOpRead = 21,
    kFsOpWrite = 22,
    kFsOpVerify = 23,
    kFsOpFormat = 24,
};
constexpr int kFileOperationCount = 25;

// Text ids of the message frame.
constexpr int kTextFsErrorAt = 773;      // before the path
constexpr int kTextFsErrorWhile = 774;   // between the path and the operation
constexpr int kTextFsSentenceEnd = 95;   // after the operation and the error text
constexpr int kTextFsErrorReason = 266;  // before the error text
constexpr int kTextFsOkButton = 1;
constexpr int kTextFsCancelButton = 2;
constexpr int kTextFsRetryButton = 5;

// Width in pixels the path of a message is shortened to.
constexpr int32_t kFsMessagePathWidth = 360;

// The text of an operation; null outside 0 .. kFileOperationCount - 1.
const char* FileOperationText(int operation);
// The text of a FileError number; null when the number has none or lies
// outside 0 .. kFileErrLimit - 1.
const char* FileErrorText(int error);

// The frame of an error message about a path: text 773, the shortened path,
// then (for a known operation) text 774, the operation and text 95.
RcString BuildFsErrorHead(const RcString& path, int operation);

// The whole message of FileSystem::ReportError: the head, then (when the
// error number has a text) text 266, the error text and text 95.
RcString BuildFsErrorMessage(const RcString& path, int operation, int error);
// The retry question's text: the head, then text 266 and the system text
// when there is one.
RcString BuildRetryMessage(const RcString& path, int operation, const RcString& systemText);

// The system's text for a Win32 error number without CRs and without the
// trailing line break FormatMessageA adds; empty when there is none.
RcString SystemErrorText(uint32_t win32Error);
// Removes every CR and cuts one trailing LF (in place on a private copy).
RcString CleanSystemMessage(const char* message);

// Shows a finished error text with one button (text id). The upcall of the
// foundation carries only text ids, so built texts go through this hook; the
// default asks through AskUser as a Message with text id 773.
typedef void (*FsErrorTextBox)(const RcString& text, int buttonTextId);
extern FsErrorTextBox g_ShowFsErrorText;
void ResetFsErrorTextBox();
