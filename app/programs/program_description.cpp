#include "app/programs/program_description.h"

RcString GetProgramDescription(const RcString& path) {
    RcString result;
    result.InitCopy(path);
    return result;
}
