#pragma once
#include <windows.h>

#include "foundation/text/rc_string.h"
// The bridge to the driver of a separate archive-shell product, device
// "\\.\AW95", which can show the contents of archives on a drive under
// native paths of its own. When the driver is installed, outside programs
// can open a file inside such an archive through that path instead of a
// copy; when it is missing (the usual case) every answer here is empty and
// nothing is shown.
//
// The device handle is opened on first use and kept until shutdown; while
// the driver is missing the open is tried again at each use. The handle is
// published with an atomic exchange, so NotifyArchiveDriver may run on
// one-shot threads too: it touches neither strings nor the task system.

// Every call into the driver goes through this seam, so tests can simulate
// a present driver. The defaults call the system.
struct ArchiveDriverSeam {
    // CreateFileA("\\.\AW95") without access, sharing, creation disposition
    // or flags; INVALID_HANDLE_VALUE when the driver is not there.
    HANDLE (*open)();
    // DeviceIoControl with the driver's control code; the buffers may be null.
    BOOL (*control)(HANDLE driver, DWORD code, void* input, DWORD inputSize, void* output,
                    DWORD outputSize, DWORD* returned);
    BOOL (*close)(HANDLE driver);
};
extern ArchiveDriverSeam g_ArchiveDriverSeam;
void ResetArchiveDriverSeam();

// The driver's control codes.
constexpr DWORD kArchiveDriverQueryActive = 1;  // out: 4-byte value, 1 = active
constexpr DWORD kArchiveDriverQueryPath = 9;    // in: words 1, 1, a path, NUL; out: 4 bytes, 2 = served
constexpr DWORD kArchiveDriverNotice = 10;      // no buffers: a program start or path look-up follows
constexpr DWORD kArchiveDriverServesPath = 2;

// Opens the driver when needed and tells it that the program is about to
// look up a system path or start a program. Safe on any thread.
void NotifyArchiveDriver();

// For a full path inside an archive that lies directly on a drive: the
// native path under which the driver shows that file, or the empty text
// (not inside a container, inside a nested container, driver missing or
// inactive, archive not served). New string; GUI thread.
[[nodiscard]] RcString GetArchiveDriverPath(const RcString& fullPath);

// Closes the device handle when open (layer shutdown).
void CloseArchiveDriver();

// Installs NotifyArchiveDriver as the path services' driver notice
// (foundation/paths/paths.h), which short-path look-ups send.
void InstallArchiveDriverBridge();
