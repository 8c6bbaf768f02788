# Tests of the tree window.
