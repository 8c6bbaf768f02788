#include "tests/app/file_dialog_probe.h"

#include <cstring>

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"

// The build has no run-time type information: the dialog is known by the
// virtual table of its directory list (see tests/app/window_probe.cpp).
#define VEL_DIALOG_PROBE_TEXT(x) #x
#define VEL_DIALOG_PROBE_LABEL(prefix, symbol) VEL_DIALOG_PROBE_TEXT(prefix) symbol
#define VEL_DIALOG_PROBE_VTABLE(symbol) __asm__(VEL_DIALOG_PROBE_LABEL(__USER_LABEL_PREFIX__, symbol))
extern void* const g_DirectoryRowListTable[] VEL_DIALOG_PROBE_VTABLE("_ZTV16DirectoryRowList");

namespace {

// Entries of a class's table before the one its objects point at.
constexpr size_t kTableHead = 2;

std::string Field(const char* text) {
    std::string field = text ? text : "";
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return field;
}

std::string Line(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    return line;
}

FileSelectionDialog* AsFileSelectionDialog(WindowBase& window) {
    Control* list = window.FindControlById(kSelectionDirectoryListId);
    if (!list) return nullptr;
    void* const* table;
    memcpy(&table, list, sizeof(table));
    if (table != g_DirectoryRowListTable + kTableHead) return nullptr;
    // The dialog's window base is its first base.
    return static_cast<FileSelectionDialog*>(&window);
}

void AddRows(const char* what, ListBox* list, RcString (FileSelectionDialog::*pathOf)(int32_t) const,
             const FileSelectionDialog& dialog, std::vector<std::string>* lines) {
    if (!list) return;
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        AutoString path((dialog.*pathOf)(row));
        lines->push_back(Line({what, std::to_string(row), row == list->GetCurrent() ? "current" : "-",
                               Field(path.CStr())}));
    }
}

}  // namespace

bool AddFileDialogProbeLines(WindowBase& window, std::vector<std::string>* lines) {
    FileSelectionDialog* dialog = AsFileSelectionDialog(window);
    if (!dialog) return false;
    lines->push_back(Line({"selection", dialog->IsDirectoryMode() ? "directory" : "file"}));
    lines->push_back(Line({"directory", Field(dialog->CurrentDirectory().CStr())}));
    lines->push_back(Line({"levels", std::to_string(dialog->LevelCount())}));
    lines->push_back(Line({"kind", std::to_string(dialog->CurrentKind())}));
    lines->push_back(Line({"reload", dialog->IsReloadPending() ? "1" : "0"}));
    lines->push_back(Line({"notice", std::to_string(dialog->NoticeWindowId())}));
    AddRows("dir-row", dialog->GetDirectoryList(), &FileSelectionDialog::RowPath, *dialog, lines);
    AddRows("file-row", dialog->GetFileList(), &FileSelectionDialog::FilePath, *dialog, lines);
    if (window.FindControlById(kSelectionPathEditId))
        lines->push_back(Line({"path-edit", Field(AutoString(window.GetEditTextById(kSelectionPathEditId)).CStr())}));
    if (window.FindControlById(kSelectionMaskEditId))
        lines->push_back(Line({"mask-edit", Field(AutoString(window.GetEditTextById(kSelectionMaskEditId)).CStr())}));
    return true;
}

std::string RunFileDialogProbe(const std::string& chooser, const std::string& path, int32_t kind,
                               const std::string& mask, const std::string& title) {
    AutoString chosen(RcString{});
    chosen->InitCStr(path.c_str());
    AutoString filter(RcString{});
    filter->InitCStr(mask.c_str());
    AutoString heading(RcString{});
    heading->InitCStr(title.c_str());
    int32_t pathKind = kind;
    const int flag = chooser == "browser"
                         ? g_UiUpcalls.browseForDirectory(nullptr, &chosen.Get(), &pathKind, filter, heading)
                         : g_UiUpcalls.browseForPath(nullptr, &chosen.Get(), &pathKind, filter, heading);
    return "flag\t" + std::to_string(flag) + "\npath\t" + Field(chosen.CStr()) + "\nkind\t" +
           std::to_string(pathKind) + "\n";
}
