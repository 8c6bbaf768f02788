#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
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

// The property dialogs that live elsewhere, reached through replaceable
// entries until their owners install them.
struct PropertyEditorTargets {
    // The editor's file dialog on a path (kind 5): 1 when confirmed, with
    // *path changed in place. Default: 0, nothing confirmed.
    int (*editorFileDialog)(RcString* path, const RcString& title, WindowBase* owner, int32_t iconId);
};
extern PropertyEditorTargets g_PropertyEditorTargets;
void ResetPropertyEditorTargets();

constexpr int kTextPropertiesTitle = 1700;
constexpr int kTextExitSavesQuestion = 1701;
constexpr int kTextPropertiesActivity = 1702;
// Modes of a typed operation dialog opened for properties.
constexpr int32_t kPropertiesMode = -1;
constexpr int32_t kRunProgramPropertiesMode = -3;
// Exit's modes: save the configuration without asking, or ask.
constexpr int32_t kExitSaving = 0;
constexpr int32_t kExitAsking = -1;
