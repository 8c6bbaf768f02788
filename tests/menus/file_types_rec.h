#pragma once
// velwin_rec's stand-in for the file chooser behind a path field's browse
// button, which is not built yet: with VELWIN_REC_BROWSE_PATH set every
// browse chooses that path and is recorded ("browse" and the chooser's
// title); without it the program's own entry stays.

// record(word, text) appends a transcript line.
void InstallBrowseRecording(void (*record)(const char* what, const char* text));
