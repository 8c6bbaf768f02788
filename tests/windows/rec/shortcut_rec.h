#pragma once
// velwin_rec's seams for shortcut files: the shortcuts the dialog would
// write are recorded and answered as made, without a file. Every call is
// one transcript line
//     shortcut LINKPATH|TARGET|DESCRIPTION|ARGUMENTS
// (what "shortcut", text the four fields joined by '|'). A shortcut file
// resolves to its own path (a plain file). Program descriptions stand in
// for the version resources: DEVICE.EXE is described as "CON", TOOL.EXE as
// "Tool: Main?", every other program by its file name.
void InstallShortcutRecording(void (*record)(const char* what, const char* text));

// Set in velwin_rec's environment to keep the real shell links, program
// descriptions and the run-program dialog instead of the recorders.
constexpr char kRealProgramsVariable[] = "VELWIN_REC_REAL_PROGRAMS";
