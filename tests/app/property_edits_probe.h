#pragma once
// velwin_rec's way into the property editor: with VELWIN_REC_DIRECTORY_EDITS
// set to a count, that many Show Directory Commands (on C:\, type 1) are
// edited at once once the program is ready, each in a task of its own and
// each dialog opened after the one before shows; when an edit ends the line
// "properties N RESULT SETNAME" goes to the transcript (N from 1).
void StartPropertyEditsFromEnvironment(void (*record)(const char* what, const char* text));
