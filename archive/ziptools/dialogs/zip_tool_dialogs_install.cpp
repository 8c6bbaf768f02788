/*
 * Stores the open functions of the three ZIP tool dialogs in the global command target table;
 * calling it again merely stores the same pointers.
 */
#include "archive/ziptools/dialogs/zip_tool_dialogs_install.h"

#include "app/commands/command_runner.h"
#include "archive/ziptools/dialogs/join_zip_dialog.h"
#include "archive/ziptools/dialogs/sfx_archive_dialog.h"
#include "archive/ziptools/dialogs/span_zip_dialog.h"

void InstallZipToolDialogs() {
    g_CommandTargets.sfxArchiveDialog = OpenSfxArchiveDialog;
    g_CommandTargets.spanZipDialog = OpenSpanZipDialog;
    g_CommandTargets.joinZipDialog = OpenJoinZipDialog;
}
