#include "app/cmdline/command_window.h"

RcString CommandWindow::TypedText() const {
    RcString result;
    result.InitCopy(SharedEmptyText());
    return result;
}
void CommandWindow::ClearLine() {}
void CommandWindow::ShowTitleText(int) {}
void CommandWindow::RestoreTitle() {}
void CommandWindow::HideForStart() {}
void CommandWindow::ShowAfterFailedStart() {}
void CommandWindow::CloseAfterStart() {}
void CommandWindow::DirectoryChanged() {}

void OpenCommandWindow(const CommandOperands&) {}
