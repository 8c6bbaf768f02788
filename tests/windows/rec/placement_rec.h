#pragma once
// velwin_rec's seams for the file windows' placement.
void InstallPlacementRecording(void (*record)(const char* what, const char* text));
