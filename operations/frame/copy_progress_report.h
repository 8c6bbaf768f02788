#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What a copy run reports to its progress window and asks of it. The copy
// progress window implements it on screen; a console reporter with scripted
// answers implements it for tests and the benchmark; the archive codecs
// report the bytes of the entry they decode or encode through ShowProgress.

class CopyProgressReport {
public:
    // A new file: its full source and target paths.
    virtual void ShowFile(const RcString& source, const RcString& target) = 0;
    // done of size bytes of the current file. Sizes are 64-bit; done outside
    // 0..size shows the file as complete.
    virtual void ShowProgress(int64_t done, int64_t size) = 0;
    // Before every file and between chunks: 1 go on, 0 stop. It may wait
    // (paused, or before the start) and ask the cancel question.
    virtual int CheckContinue() = 0;
    // After a file failed: 1 go on with the next file, 0 stop the run.
    virtual int AskContinueAfterError() = 0;

protected:
    ~CopyProgressReport() = default;
};
