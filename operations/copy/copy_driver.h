#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/frame/copy_progress_report.h"
// The progress report a copy run shows: the copy progress window installs
// its maker here. By default (runs without that window) the driver's own
// small window reports: a notice with the run's first line and a Cancel
// button.

class WindowBase;

struct CopyProgressSetup {
    uint32_t options;
    const RcString* lines;  // first line, sources, subdirectories, target, size, count
    int32_t lineCount;
    int32_t files;          // in all
    int64_t bytes;          // in all
    int64_t bytesDone;
    WindowBase* owner;      // the copy dialog
    int32_t skipAll;        // carried over from an earlier window of the run
};

struct CopyProgressMaker {
    // A new report, or null when it could not be made.
    CopyProgressReport* (*create)(const CopyProgressSetup& setup);
    // The SkipAll state the user left, then the report is destroyed.
    int32_t (*destroy)(CopyProgressReport* report);
};
extern CopyProgressMaker g_CopyProgressMaker;
void ResetCopyProgressMaker();

constexpr int32_t kCopyProgressLineCount = 6;
