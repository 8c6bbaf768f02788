#pragma once
#include <cstdint>

#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"
#include "app/commands/command_runner.h"
// The span dialog: the ZIP archive, the part's path on the first disk, the
// disk size (exactly one box checked), numbered disk images and labels.
// With an owner it is the option page of a span command, whose OK stores
// the options in the owner's section.

constexpr int32_t kSpanFirstSizeBox = 3;
constexpr int32_t kSpanNumberedBox = 9;
constexpr int32_t kSpanLabelBox = 10;
constexpr int32_t kSpanStartButton = 11;

class SpanZipDialog : public ZipToolDialogBase {
public:
    SpanZipDialog(const RcString& archivePath, const RcString& section, WindowBase* owner, const RcString& title,
                  int32_t iconId, TaskLock* creatorLock);
    ~SpanZipDialog() override;
    int OnEvent(const ControlEvent& event) override;

    int32_t Choice() const { return choice_; }

private:
    bool ReadOwnOptions(const RcString& section) override;
    void SaveOwnOptions(const RcString& section) override;
    void StartRun() override;
    int RunTool(ZipToolHost& host) override;
    void CheckChoice(int32_t choice);

    int32_t choice_;
    RcString source_;
    RcString target_;
};

// The command runner's entry for the span command.
void OpenSpanZipDialog(const CommandOperands& operands);
