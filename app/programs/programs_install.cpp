/*
 * Connects the program services to the dialogs and file types by storing functions in their shared
 * service tables. Small adapters fit the general shortcut functions to narrower slots, fixing the
 * flags or turning the result into a bool. InstallPrograms does nothing but assign, so running it
 * again stores the same functions.
 */
#include "app/programs/programs_install.h"

#include "app/programs/command_path_text.h"
#include "app/programs/program_description.h"
#include "app/programs/program_lookup.h"
#include "app/programs/shell_links.h"
#include "foundation/config/file_types.h"
#include "menus/file_types/file_types_neighbours.h"
#include "menus/icon_chooser/file_icons.h"
#include "windows/shortcuts/shell_link_services.h"

namespace {

bool WriteShellLink(const RcString& target, const RcString& linkPath, const RcString& description,
                    const RcString& arguments) {
    return CreateShellLink(target, linkPath, description, arguments) != 0;
}

// A target that is only a root is not accepted under this flag, and the shortcut's own path comes
// back instead.
RcString ShortcutTarget(const RcString& path) { return ResolveShellLink(path, kResolveNoRoot); }

// The icon file a shortcut names; the empty text for a path that is no
// shortcut or a shortcut without one.
RcString ShortcutIconFile(const RcString& path) {
    // ResolveShellLink starts with the path itself, overwrites it with an accepted target and then
    // with an accepted icon file; the unchanged path means that neither was accepted.
    AutoString resolved(ResolveShellLink(path, kResolveNoRoot | kResolveIconFile));
    if (resolved->Equals(path)) return SharedEmptyText();
    return resolved.Detach();
}

}  // namespace

void InstallPrograms() {
    g_FileTypeServices.findProgramPath = FindProgramPath;
    g_FileTypeServices.getProgramDescription = GetProgramDescription;
    g_FileTypeServices.resolveShellLink = ResolveShellLink;
    g_ShellLinkServices.createShellLink = WriteShellLink;
    g_ShellLinkServices.resolveShellLink = ShortcutTarget;
    g_IconChooserNeighbours.shortcutIconFile = ShortcutIconFile;
    g_FileTypesNeighbours.commandOfProgramPath = QuoteForCommandLine;
}
