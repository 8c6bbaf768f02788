#pragma once
#include <cstdint>

// The show button of the compare window: both files of the last shown
// difference open side by side in file viewers at the differing byte.

// Serial ids of the two viewers the window opened; -1 = none.
struct CompareViewerIds {
    int32_t first;
    int32_t second;
};
constexpr int32_t kNoViewer = -1;
constexpr int64_t kNoMarkedOffset = -1;
constexpr int kLeftHalf = 0;
constexpr int kRightHalf = 1;

class CompareViewerHost {
public:
    // Opens path in a viewer (reusing viewerId when it still lives) in the
    // left or right half of the work area with offset marked (-1 none);
    // the serial id of the viewer, or -1.
    virtual int32_t ShowFileAt(const char* path, int32_t viewerId, int64_t offset, int half) = 0;
    virtual void ClearTaskError() = 0;
    // Opening a viewer lets other tasks run, and the compare window may go
    // meanwhile: the lock is released around the calls.
    virtual void UnlockWindow() = 0;
    // Takes the window's lock again through its serial id: its viewer ids
    // to keep the new ones in, or null when the window is gone.
    virtual CompareViewerIds* RelockWindow() = 0;

protected:
    ~CompareViewerHost() = default;
};

// Runs the show button with copies of the window's paths, offset and ids
// taken before the lock is released. true when the window still lived and
// kept the viewers' ids.
bool ShowDifferenceInViewers(CompareViewerHost& host, const char* firstPath, const char* secondPath, int64_t offset,
                             CompareViewerIds ids);
