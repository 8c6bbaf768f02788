#include "editor/dialogs/editor_dialogs.h"

// Built where the editor window is not: it has no entries to fill.
void InstallEditorWindowDialogs() {}
