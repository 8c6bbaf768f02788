#pragma once
// velwin_rec's seams for the file-selection dialog and the directory browser.
void InstallFileDialogRecording(void (*record)(const char* what, const char* text));
