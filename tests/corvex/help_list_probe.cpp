// help_list_probe: CORVEX32's help-file list and the progress dialog's View
// for help_list_check.py, which drives them with windrive.
//
//   help_list_probe list START RESULTS INPUT OUTDIR
//       In START (a directory of the drive to search) shows the help-file
//       list again and again, writing "chosen<TAB>PATH" after each OK or
//       double click and "closed" after Cancel to RESULTS<n>.txt for the
//       n-th opening (from 1), the file written once the dialog is gone;
//       after Cancel, in OUTDIR, the progress dialog of a conversion of
//       INPUT with View enabled, as after a conversion from the wizard,
//       until Cancel is confirmed (RESULTS-cancelled.txt).
//   help_list_probe record OUT ARGUMENTS...
//       The program registered for .HLP and .RTF: appends its arguments as
//       one line to OUT.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/help_file_list.h"
#include "corvex/program/progress_dialog.h"
#include "corvex/writer/convert_help.h"

namespace {

constexpr int kPhaseLoading = 8;
constexpr int kExitUsage = 2;

const char* g_results = nullptr;

void Append(const char* path, const char* line) {
    FILE* file = fopen(path, "ab");
    if (!file) return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

// Writes RESULTS + suffix with one line.
void WriteResult(const char* suffix, const char* line) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s%s", g_results, suffix);
    Append(path, line);
}

void Cancelled() {
    WriteResult("-cancelled.txt", "cancelled");
    ExitProcess(0);
}

int ListThenView(char** argv) {
    g_results = argv[3];
    if (!SetCurrentDirectoryA(argv[2])) return kExitUsage;
    char fileName[MAX_PATH];
    char suffix[16];
    for (int opening = 1;; ++opening) {
        snprintf(suffix, sizeof suffix, "%d.txt", opening);
        if (!ShowHelpFileList(nullptr, fileName)) break;
        char line[MAX_PATH + 8];
        snprintf(line, sizeof line, "chosen\t%s", fileName);
        WriteResult(suffix, line);
    }
    WriteResult(suffix, "closed");
    if (!SetCurrentDirectoryA(argv[5])) return kExitUsage;
    BeginProgress({kOptionProgress, argv[4], Cancelled});
    ShowProgress(0, kPhaseLoading);
    EnableWindow(GetDlgItem(ProgressWindow(), CORVEX_CONTROL_VIEW), TRUE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(ProgressWindow(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int Record(int argc, char** argv) {
    char line[4 * MAX_PATH] = "";
    for (int n = 3; n < argc; ++n) {
        if (n > 3) strncat(line, " ", sizeof line - strlen(line) - 1);
        strncat(line, argv[n], sizeof line - strlen(line) - 1);
    }
    Append(argv[2], line);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ChooseLanguage();
    if (argc == 6 && strcmp(argv[1], "list") == 0) return ListThenView(argv);
    if (argc >= 3 && strcmp(argv[1], "record") == 0) return Record(argc, argv);
    fprintf(stderr, "usage: help_list_probe list START RESULTS INPUT OUTDIR | record OUT ARGUMENTS...\n");
    return kExitUsage;
}
