# Tests of the tree list.
