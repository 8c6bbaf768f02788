#pragma once
// velwin_rec's seams for the file windows' drops.
void InstallDropsRecording(void (*record)(const char* what, const char* text));
