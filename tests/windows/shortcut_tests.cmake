# Tests of the shortcut-creation dialog.
