#pragma once
#include "foundation/text/rc_string.h"
// Shell shortcut files as the shortcut dialog uses them. The program part
// that knows the shell's link objects installs the real entries; until
// then no link is written (the dialog asks whether to stop) and every file
// counts as a plain file.

struct ShellLinkServices {
    // Writes a shortcut at linkPath to target, with the description and the
    // arguments; true when it was written.
    bool (*createShellLink)(const RcString& target, const RcString& linkPath, const RcString& description,
                            const RcString& arguments);
    // The target of the shortcut file at path; the path itself when it is
    // no shortcut. New string.
    RcString (*resolveShellLink)(const RcString& path);
};
extern ShellLinkServices g_ShellLinkServices;
void ResetShellLinkServices();
