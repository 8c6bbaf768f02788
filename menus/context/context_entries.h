#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Building blocks of the context menus: Execute Commands that run an item
// through option letters, and command entries put right after a list's
// root.

struct Command;
struct CountedList;

// Texts of the Execute options the context entries set.
constexpr int kTextOptionLettersKey = 60;
constexpr int kTextProgramKey = 77;
constexpr int kTextVerbKey = 1025;
// Option letters: the item as the program to start (default entry, verbs),
// the item as a parameter of the viewer, the item for a program yet to be
// chosen.
constexpr int kTextRunItemLetters = 1260;
constexpr int kTextViewerLetters = 1529;
constexpr int kTextOpenWithLetters = 1557;

// A new Execute Command named name with an icon, whose options hold only
// the option letters of a text.
[[nodiscard]] Command* NewExecuteCommand(const RcString& name, int32_t iconId, int lettersText);
// Adds a key and value to a Command's options.
void SetCommandOption(Command* command, int keyText, const RcString& value);
// A command entry (child of the root) inserted at a position of the list;
// takes over the Command.
void InsertCommandEntry(CountedList* nodes, int32_t position, Command* command);
// A separator entry right after the root.
void InsertSeparatorEntry(CountedList* nodes);
