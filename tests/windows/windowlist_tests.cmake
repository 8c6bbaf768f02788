# Tests of the window-list dialog and the window information.
