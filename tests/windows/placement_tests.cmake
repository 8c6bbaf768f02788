# Tests of the file windows' placement.
