#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The Properties command: the shell's property sheet of the chosen items,
// shown in the taskbar's process by the shell-hook library. Items of two
// folders cannot share one sheet and are refused with a message.

struct CommandOperands;
struct CountedList;

// The folder whose items the sheet is asked for: My Computer.
constexpr int32_t kMyComputerFolderId = 17;
// The verb of the sheet, in the spelling every shell answers.
constexpr char kPropertiesVerb[] = "properties";

// What BuildPropertiesItems makes of a list of paths.
enum PropertiesItems : int32_t {
    kPropertiesItemsReady = 0,
    kPropertiesItemsOfTwoFolders = 1,  // shown as a refusal
    kPropertiesItemsNameTooLong = 2,   // a name the shell could only take shortened
    kPropertiesItemsNone = 3,
};
// The request bytes of the sheet: the first path, '\', NUL, then the name of
// every further path with its NUL. Every further path must lie in the first
// one's folder and every name must fit the shell's wide names. bytes gets a
// new string (the caller releases it), empty unless they are ready.
int32_t BuildPropertiesItems(const CountedList& paths, RcString* bytes);

// The sheet of the paths, or the refusal of items of two folders.
void ShowPropertiesOfPaths(const CountedList& paths);
// The command's body: the empty operand text asks for My Computer's sheet;
// otherwise the operand paths of the text and mode (selections expanded
// unless mode names a file).
void ShowPropertiesOfItems(const RcString& operandText, int32_t mode);
// The command runner's entry for the command.
void ShowShellProperties(const CommandOperands& operands);
