/*
 * Turns the numbers of a file operation and its error into the English message for the user. Two
 * lookups give the phrase for the operation and the reason, or null for a number without one.
 * BuildFsErrorHead writes the path and the operation; BuildFsErrorMessage adds a reason from the
 * table here, BuildRetryMessage one the caller supplies as text, such as the result of
 * SystemErrorText. The builders only compose strings, and display is left to the replaceable
 * g_ShowFsErrorText.
 */
#include "fs/file_errors.h"

#include <windows.h>

#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"

namespace {

// Indexed directly by operation number, so a new phrase belongs at its number's place. The phrases
// have no capital or full stop because BuildFsErrorHead sets them inside a sentence.
const char* const kOperationTexts[kFileOperationCount] = {
    "reading a directory",
    "opening a file",
    "creating a file",
    "reading a file",
    "writing a file",
    "closing a file",
    "accessing a file",
    "determining the size of a file",
    "setting the date of a file",
    "determining the date of a file",
    "setting the attributes of an entry",
    "determining the attributes of an entry",
    "deleting a file",
    "creating a directory",
    "deleting a directory",
    "moving a file",
    "renaming an entry",
    "determining the capacity of the data carrier",
    "accessing the drive",
    "modifying the label of the drive",
    "modifying the size of the file",
    "reading",
    "writing",
    "verifying",
    "formatting",
};

// The error texts in their stored order; several numbers may share one.
const char* const kErrorTexts[] = {
    "Cannot find the file",                                   // 0: 2
    "Cannot find the path",                                   // 1: 3
    "Too many files are open at the same time",               // 2: 4
    "Acess denied",                                           // 3: 5
    "Not enough memory",                                      // 4: 8
    "Wrong format",                                           // 5: 11
    "Unknown drive",                                          // 6: 15
    "The current directory cannot be removed",                // 7: 16
    "No further data",                                        // 8: 18
    "The data carrier is write protected",                    // 9: 19
    "Unknown drive",                                          // 10: 20
    "Drive is not ready",                                     // 11: 21
    "CRC check sum error",                                    // 12: 23
    "Wrong file size",                                        // 13: 24
    "Search error",                                           // 14: 25
    "Unknown drive type",                                     // 15: 26
    "Cannot find the sector",                                 // 16: 27
    "Printer is out of paper",                                // 17: 28
    "Write error",                                            // 18: 29
    "Read error",                                             // 19: 30
    "Error during shared file access",                        // 20: 32
    "Unauthorized disk change",                               // 21: 34
    "FCB not available",                                      // 22: 35
    "Cannot access remote computer",                          // 23: 51
    "The name exists several times in the network",           // 24: 52
    "Drive is unknown in the network",                        // 25: 53
    "The network is busy",                                    // 26: 54
    "The drive does not exist in the network any more",       // 27: 55
    "NetBios error",                                          // 28: 56, 69
    "Error in the network adapter",                           // 29: 57
    "Faulty reply from the network",                          // 30: 58
    "Network error",                                          // 31: 59
    "Incompatible network adapter on the remote computer",    // 32: 60
    "Printer queue is full",                                  // 33: 61
    "Not enough memory to print the file",                    // 34: 62
    "Printing the file has been cancelled",                   // 35: 63
    "Network name deleted",                                   // 36: 64
    "Invalid network drive type",                             // 37: 66
    "Unknown network name",                                   // 38: 67
    "Network name too long",                                  // 39: 68
    "Shared file access has been suspended for a short time", // 40: 70
    "Network request has not been accepted",                  // 41: 71
    "Dirve and file redirection is currently inactive",       // 42: 72
    "The file does already exist",                            // 43: 80
    "Cannot create directory",                                // 44: 82
    "Too many redirections",                                  // 45: 84
    "Double redirection",                                     // 46: 85
    "Invalid password",                                       // 47: 86
    "Invalid parameter",                                      // 48: 87
    "Error in network drive",                                 // 49: 88
    "Function is not supported by the network",               // 50: 89
    "A needed system component is not installed",             // 51: 90
    "The data carrier is full",                               // 52: 96
    "Faulty data",                                            // 53: 13
    "Insufficient space in the network list",                 // 54: 36
    "Network function is not supported",                      // 55: 50
    "The root directory is full",                             // 56: 97
    "Parts of a multi-volume archive cannot be modified",     // 57: 98
    "The file is only partly in this multi-volume archive",   // 58: 99
    "Version is not supported",                               // 59: 100
    "Password is required",                                   // 60: 101
    "Incorrect password",                                     // 61: 102
    "Modifying locked archives is not permitted",             // 62: 103
    "Modifying solid archives is not supported",              // 63: 104
    "Not enough temporary memory available!\n\n(see Settings\\Directories\\Drive for temporary files)",  // 64: 105
    "The length of a path is limited to 99 characters",       // 65: 106
    "There has to be exactly one file in a GZIP archive",     // 66: 107
    "The archive format cannot hold 65535 members or more, or files or archives of 4 GB or more",  // 67: 108
    "The directory is not empty",                             // 68: 109
    "The disk image is damaged",                              // 69: 110
    "The member is a symbolic link, which is not extracted",  // 70: 111
    "The member is a sparse file, which is not extracted",    // 71: 112
};
// Catches a text added or dropped by mistake, which would shift the positions kErrorTextIndex
// refers to. It checks the count only, not the order.
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == 72, "72 error texts");

// Has to be written out for each number without a text. An element left out of the table would be
// 0, a valid index, so raising kFileErrLimit without a new entry would give that number the text
// "Cannot find the file".
constexpr int8_t kNoText = -1;
// FileError number -> index into kErrorTexts.
const int8_t kErrorTextIndex[kFileErrLimit] = {
    // 0-9
    kNoText, kNoText, 0, 1, 2, 3, kNoText, kNoText, 4, kNoText,
    // 10-19
    kNoText, 5, kNoText, 53, kNoText, 6, 7, kNoText, 8, 9,
    // 20-29
    10, 11, kNoText, 12, 13, 14, 15, 16, 17, 18,
    // 30-39
    19, kNoText, 20, kNoText, 21, 22, 54, kNoText, kNoText, kNoText,
    // 40-49
    kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText,
    // 50-59
    55, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    // 60-69
    32, 33, 34, 35, 36, kNoText, 37, 38, 39, 28,
    // 70-79
    40, 41, 42, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText,
    // 80-89
    43, kNoText, 44, kNoText, 45, 46, 47, 48, 49, 50,
    // 90-99
    51, kNoText, kNoText, kNoText, kNoText, kNoText, 52, 56, 57, 58,
    // 100-112
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
};

// The box has only an OK button, so the answer of AskUser is not looked at and the button text
// number goes unused.
void ErrorTextThroughQuestion(const RcString& text, int /*buttonTextId*/) {
    UserQuestion question = {QuestionKind::Message, kTextFsErrorAt, "Velwin", text.CStr(),
                             MB_OK | MB_ICONEXCLAMATION};
    AskUser(question);
}

}  // namespace

FsErrorTextBox g_ShowFsErrorText = ErrorTextThroughQuestion;

void ResetFsErrorTextBox() { g_ShowFsErrorText = ErrorTextThroughQuestion; }

const char* FileOperationText(int operation) {
    if (operation < 0 || operation >= kFileOperationCount) return nullptr;
    return kOperationTexts[operation];
}

// The number picks an index and the index picks the text. Error 19 gives index 9, the
// write-protection text; 56 and 69 share index 28; 1 gives kNoText and so null, as does a number
// outside the table.
const char* FileErrorText(int error) {
    if (error < 0 || error >= kFileErrLimit) return nullptr;
    int index = kErrorTextIndex[error];
    return index == kNoText ? nullptr : kErrorTexts[index];
}

// An operation without a phrase drops the whole second part, connecting words included, so the
// message still names the path.
RcString BuildFsErrorHead(const RcString& path, int operation) {
    RcString text;
    text.InitCopy(GetText(kTextFsErrorAt));
    AppendShortenedPath(text, path, kFsMessagePathWidth);
    if (const char* operationText = FileOperationText(operation)) {
        AppendStr(text, GetText(kTextFsErrorWhile));
        AppendCStr(text, operationText);
        AppendStr(text, GetText(kTextFsSentenceEnd));
    }
    return text;
}

// Operation 3 with error 19 gives the head with "reading a file", then the lead-in, "The data
// carrier is write protected" and the sentence end. An error without a text gives the head alone.
RcString BuildFsErrorMessage(const RcString& path, int operation, int error) {
    RcString text = BuildFsErrorHead(path, operation);
    if (const char* errorText = FileErrorText(error)) {
        AppendStr(text, GetText(kTextFsErrorReason));
        AppendCStr(text, errorText);
        AppendStr(text, GetText(kTextFsSentenceEnd));
    }
    return text;
}

RcString BuildRetryMessage(const RcString& path, int operation, const RcString& systemText) {
    RcString text = BuildFsErrorHead(path, operation);
    // An empty text must not leave the lead-in standing without a reason. No sentence end is
    // added, unlike in BuildFsErrorMessage, as system messages usually bring their own
    // punctuation.
    if (!systemText.IsEmpty()) {
        AppendStr(text, GetText(kTextFsErrorReason));
        AppendStr(text, systemText);
    }
    return text;
}

// Drops carriage returns and one final line feed; null counts as an empty message. "Done.\r\n"
// keeps 6 characters, ends in a line feed and is cut to the 5 of "Done.". Line feeds inside the
// text stay.
RcString CleanSystemMessage(const char* message) {
    if (!message) message = "";
    int32_t kept = 0;
    // This pass counts so that the string gets its exact length. The copying pass must skip the
    // same characters, or it would write past the end.
    for (const char* c = message; *c; ++c) {
        if (*c != '\r') ++kept;
    }
    RcString text;
    text.InitBlanks(kept);
    int32_t at = 0;
    for (const char* c = message; *c; ++c) {
        if (*c != '\r') text.text[at++] = *c;
    }
    if (kept > 0 && text.text[kept - 1] == '\n') {
        RcString cut = text.Mid(0, kept - 1);
        text.Release();
        return cut;
    }
    return text;
}

RcString SystemErrorText(uint32_t win32Error) {
    // Windows allocates the buffer, so the call takes the address of the pointer, cast to char*,
    // and a size of 0. Ignoring inserts leaves placeholders such as %1 in the text, since no
    // arguments are passed to fill them.
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    char* buffer = nullptr;
    DWORD length = FormatMessageA(flags, nullptr, win32Error, MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT),
                                  reinterpret_cast<char*>(&buffer), 0, nullptr);
    // Without a message in the system's default language, the second try lets Windows go through
    // its own order of languages. The pointer is cleared so that LocalFree below cannot get a
    // leftover of the failed call.
    if (length == 0) {
        buffer = nullptr;
        length = FormatMessageA(flags, nullptr, win32Error, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                reinterpret_cast<char*>(&buffer), 0, nullptr);
    }
    // If both tries fail, null becomes an empty text. Otherwise the message is copied here, before
    // its buffer is freed.
    RcString text = CleanSystemMessage(length != 0 ? buffer : nullptr);
    if (buffer) LocalFree(buffer);
    return text;
}
