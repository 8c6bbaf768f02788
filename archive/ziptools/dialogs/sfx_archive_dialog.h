#pragma once
#include <cstdint>

#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"
#include "app/commands/command_runner.h"
// The self-extracting-program dialog: a source archive and the program to
// write, the target suggested from the source. Create writes the program
// and closes the dialog; after a failure, told by the run, the dialog
// stays for another attempt.

constexpr int32_t kSfxStartButton = 3;

class SfxArchiveDialog : public ZipToolDialogBase {
public:
    SfxArchiveDialog(const RcString& sourcePath, const RcString& title, int32_t iconId);

private:
    void StartRun() override;
};

// The command runner's entry for the self-extractor command.
void OpenSfxArchiveDialog(const CommandOperands& operands);
