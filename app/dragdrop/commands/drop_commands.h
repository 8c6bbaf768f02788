#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Commands made from dropped things.

struct Command;
struct DragItem;

// A Copy of the dropped paths (several files joined with the list
// separator) to target, run as a task. The item stays the caller's. A name
// that holds the list separator itself cannot be told apart from two names
// once joined: it is left out of a list of several files.
void RunCopyForDrop(DragItem* item, const RcString& target);
// The Command of a menu entry for a dropped file or folder, or null (a
// path inside an archive, a cancelled question or icon choice); x and y
// place the boxes and the icon chooser.
Command* MakeCommandForFile(const RcString& path, HWND owner, int32_t x, int32_t y);

// The buttons of the question about a document without an associated
// program, numbered as the box numbers them.
enum AssociationAnswer : int32_t {
    kAssociateNow = 1,
    kAddWithoutAssociation = 2,
    kCancelAssociation = 3,
};

// What the dropped things' Commands reach outside: the runner, the boxes,
// the dialogs and the shell's answers. Defaults are the program's own;
// tests replace them to script the answers.
struct DropCommandServices {
    // Runs a Command as a task (taking it over).
    void (*runCommand)(Command* command);
    // A box with the text and count buttons at x, y: the chosen button's
    // number from 1 (the last one is what Esc chooses).
    int32_t (*showMessage)(const RcString& text, const RcString* const* buttons, int32_t count, HWND owner,
                           int32_t x, int32_t y);
    // The path shortened to the width boxes give their text.
    RcString (*shortenForMessage)(const RcString& path);
    // What a path names (PathKind).
    int32_t (*pathKind)(const RcString& path);
    // The directory Command for a path ("X:\DIR" or a container "...:"),
    // confirmed in its dialog; null when cancelled.
    Command* (*makeDirectoryCommand)(const RcString& path, HWND owner);
    // The icon-store id of a program file's own icon, or -1 when the shell
    // gives none.
    int32_t (*programIcon)(const RcString& path);
    // FindExecutableA's result for the name in the directory; *program the
    // program found (a new string, empty when none).
    uintptr_t (*findExecutable)(const RcString& directory, const RcString& name, RcString* program);
    // The file-type dialog over owner for an extension.
    void (*openFileTypes)(const RcString& extension, HWND owner, const RcString& title, int32_t iconId);
    // The icon chooser on a file's icons, the name preset in *name (and the
    // answer there unless cancelled): the chosen id, or -1.
    int32_t (*chooseIcon)(HWND owner, const RcString& file, RcString* name, int32_t x, int32_t y);
    // The display name of a document.
    RcString (*describe)(const RcString& path);
};
extern DropCommandServices g_DropCommandServices;
void ResetDropCommandServices();

// The icon of a program whose own icon cannot be had.
constexpr int32_t kPlainProgramIcon = 9039;
