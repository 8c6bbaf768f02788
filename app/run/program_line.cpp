#include "app/run/program_line.h"

RcString ResolveProgramLine(const RcString& line, bool) {
    RcString result;
    result.InitCopy(line);
    return result;
}

bool IsWin32Program(const RcString&) { return true; }

RcString ShortenFirstToken(const RcString& line) {
    RcString result;
    result.InitCopy(line);
    return result;
}
