# Tests of the file windows' drops.
