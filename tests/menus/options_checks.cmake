# Tests of this part are added below.
