#pragma once
#include <cstdarg>
#include <cstdio>
// The one transcript of a check program: each event is a line, flushed at
// once, so that the host check sees it while the program runs.

bool OpenDriverLog(const char* path);
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
