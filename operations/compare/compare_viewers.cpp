/*
 * Opens two viewers with the window unlocked, then stores their ids if the window still exists.
 */
#include "operations/compare/compare_viewers.h"

bool ShowDifferenceInViewers(CompareViewerHost& host, const char* firstPath, const char* secondPath, int64_t offset,
                             CompareViewerIds ids) {
    host.UnlockWindow();
    const int32_t firstViewer = host.ShowFileAt(firstPath, ids.first, offset, kLeftHalf);
    host.ClearTaskError();
    const int32_t secondViewer = host.ShowFileAt(secondPath, ids.second, offset, kRightHalf);
    // The ids passed in are copies, so the new ones must go through this pointer to be reused next
    // time.
    CompareViewerIds* kept = host.RelockWindow();
    if (!kept) return false;
    kept->first = firstViewer;
    kept->second = secondViewer;
    return true;
}
