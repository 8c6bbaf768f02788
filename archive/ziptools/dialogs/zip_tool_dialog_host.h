#pragma once
#include <cstdint>

#include "archive/ziptools/zip_tool_host.h"
#include "ui/window/window_types.h"
// The host of a self-extractor, span or join run started from its dialog:
// questions are the program's boxes over the dialog, the dialog steps aside
// as a minimised window, progress goes to SpanProgressDialog and the disk
// prompt is InsertDiskDialog, which opens where the last one was left.

class WindowBase;

class ZipToolDialogHost : public ZipToolHost {
public:
    // dialog: the dialog the run belongs to, locked by the running task.
    explicit ZipToolDialogHost(WindowBase* dialog);
    ~ZipToolDialogHost() override;

    int Ask(const UserQuestion& question) override;
    void HideOwner() override;
    void ShowOwner() override;
    void OpenProgress(ZipToolMode mode, const RcString& source, const RcString& target) override;
    void CloseProgress() override;
    int CheckProgress(int64_t done, int64_t total) override;
    bool PromptForDisk(ZipToolMode mode, RcString& path, int32_t firstTextId, int32_t secondTextId) override;

private:
    WindowBase* dialog_;
    WindowSerialId dialogId_;
    WindowSerialId progress_;
};
