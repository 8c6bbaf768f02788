#pragma once
// velwin_rec's way into the property editor: with VELWIN_REC_DIRECTORY_EDITS
// set to a count, that many Show Directory Commands (on C:\, type 1) are
// edited at once once the program is ready, each in a task of its own and
// each dialog opened after the one before shows; when an edit ends the line
// "properties N RESULT SETNAME" goes to the transcript (N from 1).
//
// Then kSetNamingRequest posted to the hidden window of class
// kSetNamingReceiverClass (app_window_probe post) opens the set naming
// dialog of the directory family over the directory dialog made last, with
// that dialog's chosen set as the name; "set-naming RESULT" goes to the
// transcript when it closes.
void StartPropertyEditsFromEnvironment(void (*record)(const char* what, const char* text));

constexpr const char kSetNamingReceiverClass[] = "VEL_PROBE_setnaming";
constexpr unsigned kSetNamingRequest = 0x8000 + 0x51;  // WM_APP + 0x51
