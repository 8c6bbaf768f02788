/*
 * Copies the command line into the caller's buffer without one enclosing pair of quotes, and
 * refuses a long name instead of cutting it.
 */
#include "corvex/program/command_line.h"

#include <cstring>

bool InputPathFromCommandLine(const char* line, char* path, size_t capacity) {
    size_t length = strlen(line);
    if (length >= 2 && line[0] == '"' && line[length - 1] == '"') {
        ++line;
        length -= 2;
    }
    if (length >= capacity) return false;
    memcpy(path, line, length);
    path[length] = '\0';
    return true;
}
