#pragma once
// The converter's command line is one file name, blanks and all. The shell
// passes "%1" with quotes around it; Mandrex passes the bare path. One pair
// of enclosing quotes is dropped, anything else is taken as it is.

#include <cstddef>

// false when the name does not fit into capacity (including its NUL).
bool InputPathFromCommandLine(const char* line, char* path, size_t capacity);
