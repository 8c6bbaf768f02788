#pragma once
// How app_window_probe asks velwin_rec: the registered message, sent to
// velwin_rec's hidden receiver window, names the request kind in wParam and
// a global atom in lParam whose text holds the request's fields joined by
// '|' (a character no Windows path holds): first the file the answer goes
// to, then the request's own fields. velwin_rec copies the text before the
// message returns and answers in a task, writing the answer beside the
// file and renaming it into place once complete, so a reader that sees the
// file sees all of it.

constexpr const char kProbeMessageName[] = "VEL_REC_PROBE";
constexpr const char kProbeReceiverClass[] = "VEL_PROBE_rec";
constexpr char kProbeFieldSeparator = '|';
// Written first; renamed to the answer file when complete.
constexpr const char kProbeAnswerPartSuffix[] = ".part";

enum ProbeRequestKind {
    // Fields: answer file. Answer: the window records (window_probe.h).
    kProbeWindows = 1,
    // Fields: answer file, change (mkdir, write, rename, delete), path,
    // argument (write: the text written, rename: the new name). Answer:
    // "ok", or "error CODE" with the task error the change left; then a
    // line "event<TAB>EVENT" for each event the directory's listing heard
    // (tests/app/probe_changes.h), and the line "listed" followed by the
    // names it lists afterwards, each after a tab.
    kProbeFsChange = 2,
    // Fields: answer file, chooser ("file" for the file selection, "browser"
    // for the directory browser), start path, path kind, mask, title. Opens
    // the chooser in a task of its own as an edit field's browse button
    // would and answers once it has closed, with the caller's variables:
    // "flag<TAB>F", "path<TAB>P" and "kind<TAB>K", one a line.
    kProbeFileDialog = 3,
    // Fields: answer file, path, mode. Runs a Create Shortcut Command on the
    // path with the mode (a path kind, or a file window's serial id) as the
    // command runner would, in a task of its own, and answers "started"
    // once the command has run (the folder tree window may still be open).
    kProbeShortcutCommand = 4,
    // Fields: answer file, start path, found files. Opens a search-result
    // window as the find hands one over: the found files are paths inside
    // the start path's file system ("\A\B\NAME"), joined by ';'. Answers
    // "opened" or "failed" once the window is built.
    kProbeSearchResult = 5,
    // Fields: answer file, Command kind, path, mode. Runs a new Command of
    // that kind as a task of its own, as a menu entry would, and answers
    // "started" at once (its window or dialog may still be open).
    kProbeCommand = 6,
};

// The message returns this once the request is taken.
constexpr long kProbeRequestTaken = 1;
