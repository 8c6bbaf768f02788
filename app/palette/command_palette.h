#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The command palette: one small window listing the user-visible command
// kinds in two lists, each row with the kind's default name and icon. From
// a row the user runs the kind, drops files or text on it, drags it into a
// menu, copies it to the menu clipboard and edits the kind's default
// options, name and icon. At most one palette is open.

class WindowBase;
struct Command;
struct CountedList;

// The kinds in the order the palette shows them; entries below
// kPaletteRowsPerList fill the left list, the others the right one.
constexpr int32_t kPaletteEntryCount = 28;
constexpr int32_t kPaletteRowsPerList = 14;
extern const int32_t kPaletteOrder[kPaletteEntryCount];

// Opens the palette, or brings the open one forward; either way it is moved
// out of the owner's way (null: no owner).
void ShowCommandPalette(WindowBase* owner);

// The open palette's window, or null. Read it inside a no-switch region.
WindowBase* OpenCommandPalette();

// The row popup of a kind: Run, Copy to the menu clipboard, Properties and
// Icon, Run greyed for the separator and Properties for a kind without
// properties. A new string.
[[nodiscard]] RcString BuildPaletteRowPopup(int32_t kind);
// The popup's entries by their index from 0.
enum PalettePopupEntry : int32_t {
    kPalettePopupRun = 0,
    kPalettePopupCopy = 1,
    kPalettePopupProperties = 2,
    kPalettePopupIcon = 3,
};

// The palette's neighbours: replaceable entries, each with a default that
// harms nothing, for the parts that come later and for tests. Commands
// handed to an entry belong to it.
struct PaletteNeighbours {
    // Runs a Command. Default: the runner as a task of its own.
    void (*runCommand)(Command* command);
    // Puts a Command into the menu clipboard. Default: nothing is copied.
    void (*copyToMenuClipboard)(Command* command);
    // Drags a Command as one command (drag kind 4) from the window with
    // that serial id. Default: no drag starts.
    void (*dragCommand)(Command* command, int32_t sourceWindow);
    // The icon chooser on a file's icons (empty: the program's own) with
    // the current icon and the name: the chosen icon id, or -1 when
    // cancelled. Default: cancelled.
    int32_t (*chooseIcon)(WindowBase* owner, const RcString& file, int32_t currentIcon, const RcString& name);
    // The lines of a text drag's payload, handed over (the payload keeps
    // nothing), or null. Default: null.
    CountedList* (*takeDroppedLines)(void* listingText);
    // The property dialog of a Command's kind. Default:
    // EditCommandProperties.
    int32_t (*editProperties)(WindowBase* owner, Command& command);
    // The text popup: the chosen entry from 0, or -1. Default: the text
    // popup menu.
    int32_t (*trackPopup)(const RcString& lines);
    // A message with an OK button. Default: the message box.
    void (*showMessage)(const RcString& text);
};
extern PaletteNeighbours g_PaletteNeighbours;
void ResetPaletteNeighbours();
