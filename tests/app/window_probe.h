#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class WindowBase;
// What the host checks learn about the program's windows from inside the
// program, where a Wine shell desktop keeps titles and geometry from X: a
// text record of every window of the framework's window list, one field a
// line, the fields tab-separated.
//
//   window  SERIAL
//   type    FILE-WINDOW-TYPE, or "-" for other windows
//   title   TEXT
//   rect    LEFT TOP RIGHT BOTTOM          (GetWindowRect)
//   shown   1 when the system shows it, else 0 (IsWindowVisible)
//   pane    PANE LEFT TOP RIGHT BOTTOM     (the client area, pane -1, and
//                                          each sub window, in screen
//                                          coordinates: a text record's
//                                          place on the screen is its
//                                          pane's left and top plus its own)
//   text    PANE LEFT TOP RIGHT BOTTOM COLOUR BACKGROUND FONT TEXT
//                                          (each text record of the display
//                                          list, in drawing order)
//   control ID LEFT TOP RIGHT BOTTOM STATE TEXT
//                                          (each control of the window in
//                                          id order: its rectangle on the
//                                          screen, right and bottom
//                                          inclusive; STATE the words that
//                                          apply joined by ',' or "-":
//                                          focused, default (the active
//                                          button), greyed, checked,
//                                          masked (a secret's field, whose
//                                          TEXT is one '*' a character),
//                                          current=ITEM for a list; TEXT a
//                                          button's or edit field's text,
//                                          a list's current item, else the
//                                          texts drawn inside the control)
//   item    ID INDEX STATE TEXT            (after a list's control record:
//                                          every item of the list, STATE
//                                          the words current and marked)
//   and for file windows:
//   instance NUMBER
//   row     TOP {LEFT COLOUR BACKGROUND TEXT}...
//                                          (the list pane's texts of one
//                                          line, left to right; a
//                                          transparent text has the colour
//                                          of the fill drawn under it)
//   current ROW                            (-1: none)
//   marks   ROW...
//   counters C1 ... C8
//   hidden  COUNT
//   status  LINE TEXT                      (one line each, from 1)
//   menu    CODE LEFT TOP RIGHT BOTTOM STATE TEXT
//                                          (each item of the menu bar, in
//                                          menu order: its item code, the
//                                          screen rectangle of a top item
//                                          (0s below the bar), STATE the
//                                          words greyed, checked,
//                                          separated, submenu)
//   end     SERIAL
//
// Control characters in texts become '?', so that every record stays one
// line of fields; the accelerator mark of a label is left out.

constexpr int kFileWindowCounterCount = 8;

// The fields only a file window has.
struct FileWindowFacts {
    int32_t type = 0;
    int32_t instance = 0;
    // The pane the entry list draws in: its texts are the rows.
    int32_t listPane = -1;
    int32_t currentRow = -1;
    std::vector<int32_t> markedRows;
    int64_t counters[kFileWindowCounterCount] = {};
    int32_t hiddenCount = 0;
    std::vector<std::string> statusTexts;
    // The menu bar's records, each a whole line without its line end.
    std::vector<std::string> menuLines;
    // Records a kind of file window adds of its own, whole lines without
    // their line ends.
    std::vector<std::string> ownLines;
};

// The replaceable entry through which the file windows describe
// themselves. Called inside a no-switch region while the window list is
// walked. Default: no window is a file window.
struct FileWindowProbe {
    // True when the window is a file window; fills facts.
    bool (*describe)(WindowBase& window, FileWindowFacts* facts);
};
extern FileWindowProbe g_FileWindowProbe;
void ResetFileWindowProbe();

// Lines of their own for the windows that are no file windows (the file
// dialogs), added before the record's end: true when the window is one of
// them. Called as describe above. Default: none.
extern bool (*g_DescribeDialogWindow)(WindowBase& window, std::vector<std::string>* lines);

// A text as one field of a record (control characters as '?'), and the
// fields joined into one line.
std::string ProbeField(const char* text);
std::string ProbeLine(std::initializer_list<std::string> fields);

// The records of every window of the window list, newest first.
std::string DescribeProgramWindows();
// The record of one window.
std::string DescribeWindow(WindowBase& window);
