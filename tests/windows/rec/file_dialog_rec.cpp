/*
 * Puts recorders around the two path choosers and supplies the probe lines for dialog windows. A
 * chooser call enters the recorder, goes on to the saved upcall, and is recorded once that
 * returns, so the caller still gets the real answer.
 */
#include "tests/windows/rec/file_dialog_rec.h"

#include <string>
#include <vector>

#include "foundation/text/rc_string.h"
#include "tests/app/browser_probe.h"
#include "tests/app/file_dialog_probe.h"
#include "tests/app/window_probe.h"
#include "ui/ui_upcalls.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
UiUpcalls g_Chosen;

// The browser's lines are tried only when the file dialog probe returns false.
bool DescribeFileDialog(WindowBase& window, std::vector<std::string>* lines) {
    return AddFileDialogProbeLines(window, lines) || AddBrowserProbeLines(window, lines);
}

// Each chooser's outcome: what it answered, the path and the kind.
void RecordChooser(const char* what, int answer, const RcString& path, int32_t kind) {
    // A null path is written as empty text: answer 0 with kind 3 gives "0", two spaces, then "3".
    const std::string line = std::to_string(answer) + " " + (path.CStr() ? path.CStr() : "") + " " +
                             std::to_string(kind);
    g_Record(what, line.c_str());
}

int RecordBrowseForPath(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter,
                        const RcString& title) {
    const int answer = g_Chosen.browseForPath(window, path, kind, filter, title);
    RecordChooser("browse-path", answer, *path, *kind);
    return answer;
}

int RecordBrowseForDirectory(WindowBase* window, RcString* path, int32_t* kind, const RcString& filter,
                             const RcString& title) {
    const int answer = g_Chosen.browseForDirectory(window, path, kind, filter, title);
    RecordChooser("browse-directory", answer, *path, *kind);
    return answer;
}

}  // namespace

void InstallFileDialogRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    g_DescribeDialogWindow = DescribeFileDialog;
    // The upcalls must be saved before they are replaced, or each recorder would call itself
    // without end.
    g_Chosen = g_UiUpcalls;
    g_UiUpcalls.browseForPath = RecordBrowseForPath;
    g_UiUpcalls.browseForDirectory = RecordBrowseForDirectory;
}
