/*
 * Points g_EditorDialogs at the entry functions; the initialiser is positional, so its order must
 * match EditorDialogEntries.
 */
#include "editor/dialogs/editor_dialogs.h"
#include "editor/window/editor_dialog_entries.h"

void InstallEditorWindowDialogs() {
    g_EditorDialogs = EditorDialogEntries{EditorFindReplaceEntry, EditorTabWidthEntry, EditorNumberEntry,
                                          EditorFileNameEntry};
}
