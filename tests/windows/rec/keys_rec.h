#pragma once
// velwin_rec's seams for the file windows' keys.
void InstallKeysRecording(void (*record)(const char* what, const char* text));
