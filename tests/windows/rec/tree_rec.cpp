#include "tests/windows/rec/tree_rec.h"

#include <cstdlib>
#include <string>

#include "foundation/text/rc_string.h"
#include "windows/tree/window/tree_window_services.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
TreeWindowServices g_RealServices;

// The drive popup of the caption band: recorded, and shown as well with
// VELWIN_REC_DRIVE_POPUPS set.
void RecordDrivePopup(const RcString& path, int32_t kindMask) {
    g_Record("tree-drive-popup", (std::string(path.CStr()) + " " + std::to_string(kindMask)).c_str());
    if (getenv("VELWIN_REC_DRIVE_POPUPS")) g_RealServices.showDrivePopup(path, kindMask);
}

// The context menu of the tree's root: recorded and shown.
void RecordRootMenu(const RcString& path, int isDirectory, int mode, int show, int32_t caseMode) {
    g_Record("tree-root-menu", path.CStr());
    g_RealServices.showFileContextMenu(path, isDirectory, mode, show, caseMode);
}

}  // namespace

void InstallTreeRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    g_RealServices = g_TreeWindowServices;
    g_TreeWindowServices.showDrivePopup = RecordDrivePopup;
    g_TreeWindowServices.showFileContextMenu = RecordRootMenu;
}
