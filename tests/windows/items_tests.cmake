# Tests of the file windows' items.
