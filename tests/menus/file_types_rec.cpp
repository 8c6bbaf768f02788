/*
 * Replaces the browse entry of g_UiUpcalls with a chooser that reads its answer from the
 * environment at each call and reports the title through the callback stored at installation.
 */
#include "tests/menus/file_types_rec.h"

#include <cstdlib>

#include "foundation/text/rc_string.h"
#include "ui/ui_upcalls.h"

namespace {

void (*g_Record)(const char*, const char*);

int ChooseGivenPath(WindowBase*, RcString* path, int32_t*, const RcString&, const RcString& title) {
    const char* chosen = getenv("VELWIN_REC_BROWSE_PATH");
    g_Record("browse", title.CStr());
    // Leaves path untouched.
    if (!chosen) return 0;
    path->AssignCStr(chosen);
    return 1;
}

}  // namespace

void InstallBrowseRecording(void (*record)(const char* what, const char* text)) {
    if (!getenv("VELWIN_REC_BROWSE_PATH")) return;
    g_Record = record;
    g_UiUpcalls.browseForPath = ChooseGivenPath;
}
