#pragma once
// Records what the window-list dialog and the window information do.
void InstallWindowListRecording(void (*record)(const char* kind, const char* text));
