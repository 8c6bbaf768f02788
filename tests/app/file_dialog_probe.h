#pragma once
#include <cstdint>
#include <string>
#include <vector>

class WindowBase;
// The file-selection dialogs and the directory browsers in the window
// probe's records: lines of their own added to the window's record.
//
//   selection   directory|file              (the dialog's mode)
//   directory   PATH                        (the shown directory)
//   levels      COUNT
//   kind        KIND                        (the path edit's path kind)
//   reload      0|1                         (waiting to read its directory)
//   notice      SERIAL                      (the release notice, -1 none)
//   dir-row     INDEX STATE PATH            (every directory-list row, STATE
//                                           current or -)
//   file-row    INDEX STATE PATH            (every file-list row)
//   path-edit   TEXT
//   mask-edit   TEXT                        (file mode only)

// True when the window is a file-selection dialog; its lines added.
bool AddFileDialogProbeLines(WindowBase& window, std::vector<std::string>* lines);

// Opens the file selection ("file") or the directory browser ("browser") as
// an edit field's browse button would, without an owner, and waits until
// it has closed: the answer of the probe request (tests/app/probe_channel.h).
std::string RunFileDialogProbe(const std::string& chooser, const std::string& path, int32_t kind,
                               const std::string& mask, const std::string& title);
