#include "app/programs/shell_links.h"

int CreateShellLink(const RcString&, const RcString&, const RcString&, const RcString&) { return 0; }

RcString ResolveShellLink(const RcString& path, uint32_t) {
    RcString result;
    result.InitCopy(path);
    return result;
}
