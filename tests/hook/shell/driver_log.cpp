/*
 * Appends formatted lines to one shared log file; lines logged before OpenDriverLog succeeds are
 * dropped.
 */
#include "tests/hook/shell/driver_log.h"

namespace {
FILE* g_log = nullptr;
}

bool OpenDriverLog(const char* path) {
    // Binary mode keeps '\n' a single byte.
    g_log = fopen(path, "ab");
    return g_log != nullptr;
}

void LogLine(const char* format, ...) {
    if (!g_log) return;
    va_list args;
    va_start(args, format);
    vfprintf(g_log, format, args);
    va_end(args);
    fputc('\n', g_log);
    fflush(g_log);
}
