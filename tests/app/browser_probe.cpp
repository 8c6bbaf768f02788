/*
 * Describes an open directory browser as text records for the window probe: a summary, the edit
 * fields with the check box, the status text, then the shown rows in order. A window that is no
 * directory browser adds nothing and returns false.
 */
#include "tests/app/browser_probe.h"

#include "foundation/text/rc_string.h"
#include "tests/app/window_probe.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/directory_browser_dialog.h"

namespace {

// The leading :: is needed: without it the name would find this overload instead of the global
// one.
std::string ProbeField(const RcString& text) { return ::ProbeField(text.CStr()); }

// Gives "-" when the dialog lacks the control, so the record keeps its number of fields.
std::string EditText(DirectoryBrowserDialog& browser, int32_t id) {
    if (!browser.FindControlById(id)) return "-";
    return ProbeField(AutoString(browser.GetEditTextById(id)));
}

}  // namespace

bool AddBrowserProbeLines(WindowBase& window, std::vector<std::string>* lines) {
    DirectoryBrowserDialog* browser = FindDirectoryBrowser(&window);
    if (!browser) return false;
    // May be null; the summary then gives -1 as the current row.
    BrowserList* list = browser->GetList();
    // loaded, rows shown, directories, files, bytes, current row, start path
    lines->push_back(ProbeLine({"browser", browser->IsLoaded() ? "1" : "0", std::to_string(browser->ShownCount()),
                                std::to_string(browser->directoryCount_), std::to_string(browser->fileCount_),
                                std::to_string(browser->fileBytes_), std::to_string(list ? list->GetCurrent() : -1),
                                ProbeField(browser->StartPath())}));
    lines->push_back(ProbeLine({"browser-edits", EditText(*browser, kBrowserStartEditId),
                                EditText(*browser, kBrowserMaskEditId), EditText(*browser, kBrowserFilterEditId),
                                browser->FindControlById(kBrowserDirectoriesOnlyId)
                                    ? std::to_string(browser->GetCheckById(kBrowserDirectoriesOnlyId))
                                    : "-"}));
    lines->push_back(ProbeLine({"browser-status", ProbeField(AutoString(browser->StatusText()))}));
    for (int32_t row = 0; row < browser->ShownCount(); ++row) {
        BrowserItem* item = browser->ShownItem(row);
        // A missing item ends the rows, but the lines already added stay and the result is still
        // true.
        if (!item) break;
        AutoString path(BrowserItemPath(*item, browser->StartPath()));
        lines->push_back(ProbeLine({"browser-row", std::to_string(BrowserItemPathKind(*item)), ProbeField(path)}));
    }
    return true;
}
