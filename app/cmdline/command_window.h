#pragma once
#include <cstdint>

#include "app/commands/command_runner.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The command-line window: the current directory at the left and a line to
// type commands in, with completion, history and the interpreter's own
// directory commands. At most one is open.

class CommandWindow : public WindowBase {
public:
    // What the line execution asks of the window.
    // The edit text as typed. A new string.
    [[nodiscard]] RcString TypedText() const;
    // Empties the line, restores the title and starts a new completion.
    void ClearLine();
    // A message (text id) in the title, until the title is restored.
    void ShowTitleText(int textId);
    void RestoreTitle();
    // Hidden while a program starts; shown again after a failed start.
    void HideForStart();
    void ShowAfterFailedStart();
    // Closes the window once a program started.
    void CloseAfterStart();
    // Lays the window out again: the current directory changed.
    void DirectoryChanged();
};

// Command kind 27: opens the window, or brings the open one forward; a path
// becomes the current directory, a file's name goes into the line.
void OpenCommandWindow(const CommandOperands& operands);
