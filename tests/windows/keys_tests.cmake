# Tests of the file windows' keys.
