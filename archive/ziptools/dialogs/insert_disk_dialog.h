#pragma once
#include <cstdint>

#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"
#include "archive/ziptools/zip_tool_host.h"
// The prompt for the next disk of a span or join: it names the disk and
// what will be done there, and lets the user change the part's path. It
// opens where the previous prompt was left.

constexpr int32_t kInsertDiskPathField = 1;
constexpr int32_t kInsertDiskOkButton = 2;
constexpr int32_t kInsertDiskCancelButton = 0;

class InsertDiskDialog : public ZipToolDialogBase {
public:
    // Asks over owner and waits for the answer: false when cancelled; path
    // is then the cancel text, else the path the user confirmed. x and y
    // hold the prompt's place (kCentredPosition the first time) and get the
    // place where it was left.
    static bool AskForDisk(ZipToolMode mode, RcString& path, int firstTextId, int secondTextId, WindowBase* owner,
                    int32_t* x, int32_t* y);
    ~InsertDiskDialog() override;
    int OnEvent(const ControlEvent& event) override;

private:
    InsertDiskDialog(ZipToolMode mode, RcString& path, int firstTextId, int secondTextId, WindowBase* owner,
                     int32_t* x, int32_t* y, TaskLock* creatorLock);

    ZipToolMode mode_;
    RcString& path_;
    int32_t* x_;
    int32_t* y_;
};
