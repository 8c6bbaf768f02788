#pragma once
// velwin_rec's entries for the network items and companion programs: the
// run-program dialog, which is not built yet, records what reaches it; with
// VELWIN_REC_MAIN_MENU set a hidden stand-in main menu window is made where
// the program makes its main menu window, since the network items act only
// while one exists.

// record(word, text) appends a transcript line.
void InstallNetworkRecording(void (*record)(const char* what, const char* text));
