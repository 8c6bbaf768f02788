#pragma once
#include <windows.h>
// velwin_rec's way to the set dialogs whose callers (file windows, file
// operations, the editor) come later: a hidden window of class and title
// kSetsRequestClass; each kSetsRequestMessage posted to it opens one dialog
// from a task of its own over a filter of that task's own, as a caller
// would, and records what the filter holds when the dialog has closed.
//   wParam kSetsFileSet: the file-set dialog; lParam the filter's directory
//     mode (0 for the default mode 1; 3 gives the dialog two accept
//     buttons). Records "file-set-result RESULT|SELECTION|INCLUDE|EXCLUDE|
//     ATTRIBUTES|MINIMUM|MAXIMUM" (patterns joined by ';', numbers in hex).
//   wParam kSetsColumnLayout1 / kSetsColumnLayout2: the column-layout
//     dialog for a filter of directory mode 1 or 2. Records
//     "column-layout-result RESULT|LAYOUT|C0 C1 C2 C3|S0 S1|W0 W1 W2"
//     (column and sort words in hex).

constexpr const char kSetsRequestClass[] = "VEL_SETS_rec";
constexpr UINT kSetsRequestMessage = WM_APP + 1;
constexpr WPARAM kSetsFileSet = 0;
constexpr WPARAM kSetsColumnLayout1 = 1;
constexpr WPARAM kSetsColumnLayout2 = 2;

using SetsRecordLine = void (*)(const char* what, const char* text);
void InstallSetsRecording(SetsRecordLine record);
