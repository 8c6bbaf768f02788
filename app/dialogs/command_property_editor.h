#pragma once
#include <cstdint>
// Editing a Command's options without running it: the menu editor, the main
// menu window and the command palette open the kind's own dialog on the
// Command through this entry.

class WindowBase;
struct Command;

constexpr int32_t kPropertiesChanged = 1;
constexpr int32_t kPropertiesUnchanged = 2;

// Opens the dialog of the Command's kind as a modal child of the owner and
// returns when it has closed: kPropertiesChanged when the Command changed,
// kPropertiesUnchanged when it did not or the kind has no properties. Runs
// in the caller's task.
int32_t EditCommandProperties(WindowBase* owner, Command& command);
