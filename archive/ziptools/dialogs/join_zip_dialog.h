#pragma once
#include <cstdint>

#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"
#include "app/commands/command_runner.h"
// The join dialog: the part on the first disk, the joined archive to write,
// numbered disk images and the label check. With an owner it is the option
// page of a join command.

constexpr int32_t kJoinNumberedBox = 3;
constexpr int32_t kJoinLabelBox = 4;
constexpr int32_t kJoinStartButton = 5;

class JoinZipDialog : public ZipToolDialogBase {
public:
    JoinZipDialog(const RcString& archivePath, const RcString& section, WindowBase* owner, const RcString& title,
                  int32_t iconId, TaskLock* creatorLock);
    ~JoinZipDialog() override;

private:
    void StartRun() override;
    int RunTool(ZipToolHost& host) override;

    RcString firstPart_;
    RcString target_;
};

// The command runner's entry for the join command.
void OpenJoinZipDialog(const CommandOperands& operands);
