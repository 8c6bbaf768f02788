#pragma once
// Puts the file-selection dialog and the directory browser behind the
// program's browse entries: the edit fields' browse buttons, the release of
// a path for an operation, the drive rescan, the restore of a dialog's
// saved section, and the module slot of the open dialogs' list.
void InstallFileDialogs();
