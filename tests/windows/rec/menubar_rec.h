#pragma once
// velwin_rec's seams for the file windows' menubar.
void InstallWindowMenusRecording(void (*record)(const char* what, const char* text));
