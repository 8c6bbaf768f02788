# Tests of the file windows' menubar.
