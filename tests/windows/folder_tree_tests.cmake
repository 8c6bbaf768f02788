# Tests of the folder tree window.
