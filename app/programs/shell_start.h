#pragma once
#include <windows.h>

#include <cstdint>
// Starting a program or document through the shell without stopping the
// program's tasks: ShellExecuteExA runs on a thread of its own, with a
// hidden owner window "ExecuteParent" for the shell's own messages, while
// an empty information window stands for it among the program's windows
// and a modal activity (text 1028) keeps the program from ending.

class WindowBase;

struct ShellStart {
    // What is started; null or empty fields are left out.
    const char* verb;
    const char* file;
    const char* parameters;
    const char* directory;
    int showCommand;  // SW_SHOWNORMAL and so on
    // Results: the process handle (the caller closes it or hands it on; null
    // when the shell gave none), whether the start succeeded, and the last
    // error of a failed start.
    HANDLE process;
    bool started;
    DWORD error;
};

// Runs the start; the information window is owned by owner (may be null).
// True when the shell started it.
bool StartWithShell(ShellStart& start, WindowBase* owner);

// The call that starts; tests replace it to see what would be started.
// Null restores ShellExecuteExA.
typedef BOOL(WINAPI* ShellExecuteCall)(SHELLEXECUTEINFOA* info);
void SetShellExecuteForTesting(ShellExecuteCall call);

constexpr char kExecuteParentTitle[] = "ExecuteParent";
