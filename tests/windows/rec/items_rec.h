#pragma once
// velwin_rec's seams for the file windows' items.
void InstallItemsRecording(void (*record)(const char* what, const char* text));
