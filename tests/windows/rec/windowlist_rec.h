#pragma once
// Records what the window-list dialog and the window information do, and
// answers two requests of the checks, posted to a hidden window of the
// class and title kWindowListRecClass as message kWindowListRecMessage:
//   wParam kBuildFileSet, lParam a drive letter: a file set is built for
//     the drive's root from the selection, as an operation builds it;
//     transcript "window-choice ANSWER SERIAL" for the window chosen, then
//     "file-set ok NAME..." with the names the set holds, or "file-set
//     failed CODE";
//   wParam kShowInformation, lParam a file window's serial id: its
//     information box is shown; transcript "information SERIAL".
void InstallWindowListRecording(void (*record)(const char* kind, const char* text));

constexpr const char kWindowListRecClass[] = "VEL_WLIST_rec";
constexpr unsigned kWindowListRecMessage = 0x8001;  // WM_APP + 1
constexpr unsigned kBuildFileSet = 1;
constexpr unsigned kShowInformation = 2;
