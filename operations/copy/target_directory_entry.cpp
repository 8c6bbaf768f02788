/*
 * Holds the two function pointers the copy driver calls and starts them on functions that open no
 * window, so both can be called before a dialog is installed.
 */
#include "operations/copy/target_directory_entry.h"

namespace {

int TargetDirectoryCancelled(WindowBase*, FileSystem**, const RcString&, bool, RcString*) {
    return kTargetDirectoryCancelled;
}

RcString* SourcePathPartCancelled(const RcString&, WindowBase*) { return nullptr; }

}  // namespace

TargetDirectoryDialogEntry g_OpenTargetDirectoryDialog = TargetDirectoryCancelled;
SourcePathPartEntry g_ChooseSourcePathPart = SourcePathPartCancelled;

void ResetTargetDirectoryEntries() {
    g_OpenTargetDirectoryDialog = TargetDirectoryCancelled;
    g_ChooseSourcePathPart = SourcePathPartCancelled;
}
