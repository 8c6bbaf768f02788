/*
 * Holds the replaceable shortcut entries and their defaults: creating answers false, and resolving
 * answers a new copy of the path it was given.
 */
#include "windows/shortcuts/shell_link_services.h"

namespace {

bool NoLinkWritten(const RcString&, const RcString&, const RcString&, const RcString&) { return false; }

RcString PlainFile(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

}  // namespace

ShellLinkServices g_ShellLinkServices = {NoLinkWritten, PlainFile};

void ResetShellLinkServices() { g_ShellLinkServices = ShellLinkServices{NoLinkWritten, PlainFile}; }
