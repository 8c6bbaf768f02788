#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The information message box of a file window: its kind, path, counts and
// sizes of its entries, then the space of its drive.

class FileWindow;
class FileSystem;
struct SortedVector;

void ShowWindowInformation(FileWindow& window);

// Builds the description of a window at once (entries may be null: tree
// windows count none) and starts ShowDriveSpaceMessageTask, which asks the
// file system for its space, appends the figures and shows the text. The
// file system gets a reference of its own for the task.
void WindowInfoText(int32_t windowType, bool incomplete, FileSystem* fileSystem, const SortedVector* entries,
                    const RcString& innerPath);

// What passes to the task: the text so far and the file system (one
// reference, which the task gives back).
struct DriveSpaceMessageRequest {
    RcString text;
    FileSystem* fileSystem;
};
// Completes and shows the message of a request (deleted here).
void ShowDriveSpaceMessageTask(void* request);

// Where the information shows its boxes. Tests replace them.
struct WindowInformationServices {
    // The reservation message of a busy drive (an error box with OK).
    void (*showBusy)(const RcString& text);
    // The information itself (a message box with OK).
    void (*showMessage)(const RcString& text);
};
extern WindowInformationServices g_WindowInformationServices;
void ResetWindowInformationServices();

// The path is shortened to this width in the text.
constexpr int32_t kInfoPathWidth = 360;
