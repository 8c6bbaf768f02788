# Tests of the search-result window and its list of found directories.
