#pragma once
#include "archive/ziptools/zip_tool_host.h"
// The host of the ZIP tools' runs in velfs: questions go to the answer file
// and its fallback, the disk prompt is a question whose answer may carry the
// next disk's path ("ok PATH"), and an interrupt cancels the run.

class VelfsZipToolHost : public ZipToolHost {
public:
    int Ask(const UserQuestion& question) override;
    int CheckProgress(int64_t done, int64_t total) override;
    bool PromptForDisk(ZipToolMode mode, RcString& path, int32_t firstTextId, int32_t secondTextId) override;
};
