# Tests of the file dialogs (see the file name).
