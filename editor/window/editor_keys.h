#pragma once
#include <cstdint>

#include "editor/window/editor_commands.h"
// The text editor's key table. Keys arrive as the program's key codes
// (characters 32 to 255, else the accelerator table's ids). After Ctrl+K or
// Ctrl+Q the next letter, plain or with Ctrl, is read as a two-key command
// with the code kPrefixedKeyBase + 32 x prefix + letter index (A = 0); any
// key clears the prefix, so a cursor key after Ctrl+K moves the caret.

constexpr int32_t kPrefixedKeyBase = 512;
constexpr int32_t kPrefixCtrlK = 10;
constexpr int32_t kPrefixCtrlQ = 16;
constexpr int32_t kNoKeyPrefix = 0;

class EditorKeyReader {
public:
    // The action of one key; updates the prefix.
    EditorActionItem Read(int32_t key);
    int32_t Prefix() const { return prefix_; }

private:
    int32_t prefix_ = kNoKeyPrefix;
};

// The code of a key read after the prefix: the prefixed code for a letter
// or Ctrl+letter, else the key itself.
int32_t PrefixedKeyCode(int32_t prefix, int32_t key);
// The action of a key code (prefixed codes included); kNone for keys
// without a binding.
EditorActionItem EditorKeyAction(int32_t code);
