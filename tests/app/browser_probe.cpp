#include "tests/app/browser_probe.h"

#include "foundation/text/rc_string.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/directory_browser_dialog.h"

namespace {

std::string Field(const char* text, int32_t length) {
    std::string field(text ? text : "", text ? size_t(length) : 0);
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return field;
}

std::string Field(const RcString& text) { return Field(text.CStr(), text.GetLength()); }

std::string Line(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    return line;
}

std::string EditText(DirectoryBrowserDialog& browser, int32_t id) {
    if (!browser.FindControlById(id)) return "-";
    return Field(AutoString(browser.GetEditTextById(id)));
}

}  // namespace

bool AddBrowserProbeLines(WindowBase& window, std::vector<std::string>* lines) {
    DirectoryBrowserDialog* browser = FindDirectoryBrowser(&window);
    if (!browser) return false;
    BrowserList* list = browser->GetList();
    // loaded, rows shown, directories, files, bytes, current row, start path
    lines->push_back(Line({"browser", browser->IsLoaded() ? "1" : "0", std::to_string(browser->ShownCount()),
                           std::to_string(browser->directoryCount_), std::to_string(browser->fileCount_),
                           std::to_string(browser->fileBytes_), std::to_string(list ? list->GetCurrent() : -1),
                           Field(browser->StartPath())}));
    lines->push_back(Line({"browser-edits", EditText(*browser, kBrowserStartEditId),
                           EditText(*browser, kBrowserMaskEditId), EditText(*browser, kBrowserFilterEditId),
                           browser->FindControlById(kBrowserDirectoriesOnlyId)
                               ? std::to_string(browser->GetCheckById(kBrowserDirectoriesOnlyId))
                               : "-"}));
    lines->push_back(Line({"browser-status", Field(AutoString(browser->StatusText()))}));
    for (int32_t row = 0; row < browser->ShownCount(); ++row) {
        BrowserItem* item = browser->ShownItem(row);
        if (!item) break;
        AutoString path(BrowserItemPath(*item, browser->StartPath()));
        lines->push_back(Line({"browser-row", std::to_string(BrowserItemPathKind(*item)), Field(path)}));
    }
    return true;
}
