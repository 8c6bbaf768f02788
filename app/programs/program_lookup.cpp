#include "app/programs/program_lookup.h"

#include "foundation/config/file_types.h"

RcString FindProgramPath(const RcString& name) {
    RcString result;
    result.InitCopy(name);
    return result;
}

int32_t GetFileIconId(const RcString&) { return kGenericFileIconId; }
