#pragma once
#include <windows.h>

#include <cstdint>
#include <new>

#include "archive/codec/decode_machine.h"
// The one process-wide state of a self-extracting stub, its memory (only
// GlobalAlloc: there is no C runtime) and its message boxes. Every object is
// built in place in allocated memory: nothing would run a global
// constructor.

constexpr int32_t kSfxPathBytes = MAX_PATH;   // 260: a path and its NUL
constexpr int32_t kSfxPathMaxLength = MAX_PATH - 1;

class SfxFileReader;

// MoveFileExA, where the system has it (bound at run time).
typedef BOOL(WINAPI* SfxMoveFileEx)(LPCSTR from, LPCSTR to, DWORD flags);

struct SfxState {
    HWND owner;              // the dialog shown now; owner of every box
    HWND targetDialog;
    HINSTANCE instance;
    int32_t stop;            // 0 while all goes well; the exit code
    int32_t anyFailed;       // a member failed and the run went on without it
    int32_t memberOpen;      // an output file is open and being filled
    int32_t userCancelled;   // cancelling was confirmed in the progress dialog
    char targetDir[kSfxPathBytes];  // ends with '\' once the target dialog closed
    int32_t targetLen;
    char* setupPath;         // the first SETUP.EXE extracted without failure
    int64_t totalBytes;      // sums of unpacked sizes: 64-bit, archives pass 2 GiB
    int64_t doneBytes;
    int32_t shownPosition;   // the progress bar's position and when it was set
    DWORD shownTick;
    SfxFileReader* reader;   // the program's own file
    HANDLE outputHandle;
    DecodeMachine* machine;
    SfxMoveFileEx moveFileEx; // null where the system lacks it
};

extern SfxState* g_Sfx;

// Zeroed memory, or null (also for n of 0).
void* SfxAlloc(size_t n);
void SfxFree(void* p);

template <typename T>
T* SfxNew() {
    void* memory = SfxAlloc(sizeof(T));
    return memory == nullptr ? nullptr : new (memory) T;
}

int32_t SfxStrLen(const char* text);
// Copies text (NUL included) to dest; false, and nothing copied, when it does
// not fit capacity bytes.
bool SfxCopyText(char* dest, int32_t capacity, const char* text);
// A new NUL-terminated copy of text, or null.
char* SfxDupText(const char* text);

// The text of a string resource in buffer (empty when missing).
const char* SfxLoadText(int32_t id, char* buffer, int32_t capacity);
// "Error" box with the text of id; sets nothing.
void SfxErrorBox(int32_t textId);
void SfxErrorBoxText(const char* text);
// "Error" box with the text of id followed by path.
void SfxErrorBoxPath(int32_t textId, const char* path);
// "Warning" question (MB_ICONQUESTION and the buttons given); the answer.
int SfxQuestion(const char* text, UINT buttons);
int SfxQuestionId(int32_t textId, UINT buttons);
