# Tests of the tree directory.
