#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"

class FileSystem;
class WindowBase;
struct FileFilter;

// What the compare dialog's start hands its worker: both operands checked,
// each with its file system (one reference held) and its full path, and the
// flags of the boxes and of the operands' kinds.
struct CompareRequest {
    FileSystem* fileSystems[2];
    RcString paths[2];
    int32_t pathKinds[2];  // the file window each operand may come from; -1 none
    int32_t flags;
};

// The refusals of the start, by text id.
constexpr int kCompareFirstInvalidText = 296;
constexpr int kCompareFirstNotOpenedText = 417;
constexpr int kCompareFirstMissingText = 418;
constexpr int kCompareSecondInvalidText = 419;
constexpr int kCompareSecondNotOpenedText = 204;
constexpr int kCompareSecondMissingText = 420;
constexpr int kCompareDirectoryAgainstFileText = 421;

// Checks the two typed operands (valid composite paths, file systems that
// open, entries that exist, not a directory against a file) and fills the
// request; boxFlags are the flags the boxes give. 0 on success, else the
// text id of the refusal, with nothing held.
int PrepareCompareRequest(const RcString& first, const RcString& second, int32_t boxFlags, CompareRequest* request);
// Gives back the file systems and paths of a prepared request.
void ReleaseCompareRequest(CompareRequest* request);

// The worker: the two sets, the compare window over the dialog, the walk,
// then the window, the sets and the please-wait notice go. 1 when the dialog
// is to close, 0 when it comes back (cancelled, a set refused, no memory).
int RunCompareRequest(const CompareRequest& request, const FileFilter* filter, WindowBase* dialog,
                      const RcString& title, int32_t iconId);
