# Tests of the tree model.
