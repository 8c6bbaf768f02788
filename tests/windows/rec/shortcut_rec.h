#pragma once
// velwin_rec's seams for shortcut files: the shortcuts the dialog would
// write are recorded and answered as made.
void InstallShortcutRecording(void (*record)(const char* what, const char* text));
