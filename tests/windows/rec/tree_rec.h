#pragma once
// velwin_rec's seams for the tree windows.
void InstallTreeRecording(void (*record)(const char* what, const char* text));
