/*
 * Reports an open file-selection dialog as text lines for the window probe, and opens such a
 * dialog on request. The describing half finds the dialog behind a window, then adds its state,
 * its list rows and its edit fields in a fixed order. The opening half goes through the program's
 * own browse upcalls and turns what they hand back into one answer text.
 */
#include "tests/app/file_dialog_probe.h"

#include "foundation/text/rc_string.h"
#include "ui/controls/control.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "tests/app/window_probe.h"
#include "windows/selection/file_dialog_list.h"
#include "windows/selection/file_selection_dialog.h"
#include "windows/selection/file_selection_lists.h"

namespace {

// The open dialogs' list knows every file-selection dialog by serial id.
FileSelectionDialog* AsFileSelectionDialog(WindowBase& window) {
    // The id lookup alone is not enough: the pointer comparison makes sure that the dialog found
    // is this very window.
    FileSelectionDialog* dialog = FindFileSelectionDialog(window.GetId());
    return dialog && static_cast<WindowBase*>(dialog) == &window ? dialog : nullptr;
}

// The member pointer lets one loop serve both lists. A missing list adds no rows; row 2, when
// current, gives the fields WHAT, 2, current, PATH.
void AddRows(const char* what, ListBox* list, RcString (FileSelectionDialog::*pathOf)(int32_t) const,
             const FileSelectionDialog& dialog, std::vector<std::string>* lines) {
    if (!list) return;
    for (int32_t row = 0; row < list->GetCount(); ++row) {
        AutoString path((dialog.*pathOf)(row));
        lines->push_back(ProbeLine({what, std::to_string(row), row == list->GetCurrent() ? "current" : "-",
                                    ProbeField(path.CStr())}));
    }
}

}  // namespace

bool AddFileDialogProbeLines(WindowBase& window, std::vector<std::string>* lines) {
    FileSelectionDialog* dialog = AsFileSelectionDialog(window);
    // Leaves before anything is added, so the caller's lines stay as they were for other windows.
    if (!dialog) return false;
    lines->push_back(ProbeLine({"selection", dialog->IsDirectoryMode() ? "directory" : "file"}));
    lines->push_back(ProbeLine({"directory", ProbeField(dialog->CurrentDirectory().CStr())}));
    lines->push_back(ProbeLine({"levels", std::to_string(dialog->LevelCount())}));
    lines->push_back(ProbeLine({"kind", std::to_string(dialog->CurrentKind())}));
    lines->push_back(ProbeLine({"reload", dialog->IsReloadPending() ? "1" : "0"}));
    lines->push_back(ProbeLine({"notice", std::to_string(dialog->NoticeWindowId())}));
    AddRows("dir-row", dialog->GetDirectoryList(), &FileSelectionDialog::RowPath, *dialog, lines);
    AddRows("file-row", dialog->GetFileList(), &FileSelectionDialog::FilePath, *dialog, lines);
    // The edit fields are looked up first because a dialog need not have both.
    if (window.FindControlById(kSelectionPathEditId))
        lines->push_back(
            ProbeLine({"path-edit", ProbeField(AutoString(window.GetEditTextById(kSelectionPathEditId)).CStr())}));
    if (window.FindControlById(kSelectionMaskEditId))
        lines->push_back(
            ProbeLine({"mask-edit", ProbeField(AutoString(window.GetEditTextById(kSelectionMaskEditId)).CStr())}));
    return true;
}

std::string RunFileDialogProbe(const std::string& chooser, const std::string& path, int32_t kind,
                               const std::string& mask, const std::string& title) {
    // The path and its kind go in as the starting point and are read back after the call as the
    // answer.
    AutoString chosen(RcString{});
    chosen->InitCStr(path.c_str());
    AutoString filter(RcString{});
    filter->InitCStr(mask.c_str());
    AutoString heading(RcString{});
    heading->InitCStr(title.c_str());
    int32_t pathKind = kind;
    // Every chooser text other than "browser" opens the file selection.
    const int flag = chooser == "browser"
                         ? g_UiUpcalls.browseForDirectory(nullptr, &chosen.Get(), &pathKind, filter, heading)
                         : g_UiUpcalls.browseForPath(nullptr, &chosen.Get(), &pathKind, filter, heading);
    return "flag\t" + std::to_string(flag) + "\npath\t" + ProbeField(chosen.CStr()) + "\nkind\t" +
           std::to_string(pathKind) + "\n";
}
