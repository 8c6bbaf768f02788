// CORVEX32.exe: converts the help file named by its command line, or the
// one chosen in the wizard when the command line is empty, into RTF in the
// current directory, with the options of CORVEX.INI, and ends with 2 after
// the conversion or the wizard, or 1 after a fatal error or a confirmed
// Cancel. The warnings of a conversion are written to a report file beside
// the output (see KeepWarnings). Only a conversion from the wizard writes
// its options back, and its progress dialog stays until the user closes it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "corvex/program/command_line.h"
#include "corvex/program/converter_options.h"
#include "corvex/program/converter_report.h"
#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/progress_dialog.h"
#include "corvex/program/temporary_folder.h"
#include "corvex/program/wizard.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/output_names.h"
#include "corvex/writer/topic_pass.h"

namespace {

constexpr int kExitConverted = 2;
constexpr int kExitFailed = 1;

char g_temporaryFolder[MAX_PATH];

void RemoveRunFolder() {
    if (g_temporaryFolder[0]) RemoveTemporaryFolder(g_temporaryFolder);
    g_temporaryFolder[0] = '\0';
}

// A confirmed Cancel ends the program at once; what was written stays.
void EndOnCancel() {
    RemoveRunFolder();
    ExitProcess(kExitFailed);
}

// The program's own directory with a '\' at its end (the template lies there).
void ProgramDirectory(char* directory, DWORD capacity) {
    DWORD length = GetModuleFileNameA(nullptr, directory, capacity);
    if (length == 0 || length >= capacity) length = 0;
    directory[length] = '\0';
    char* slash = strrchr(directory, '\\');
    if (slash) slash[1] = '\0';
}

// The warnings outlive the progress dialog in a report file beside the
// output, which the dialog's last line names; nothing waits for the user,
// so a run started by another program never stops halfway.
void KeepWarnings(const ConverterReport& report, const char* name) {
    bool written = report.WriteReportFile(name);
    HelpMessage message = {static_cast<HelpMessageId>(written ? CORVEX_TEXT_REPORT_WRITTEN : CORVEX_TEXT_REPORT_FAILED),
                           0, 0, name};
    char text[MAX_PATH + kConverterTextBytes];
    MessageText(message, text, sizeof text);
    AddProgressWarning(text);
}

void ReportCannotOpen(ConverterReport* report, const char* name) {
    HelpMessage message = {kMessageCannotOpen, 0, 0, name};
    report->Fatal(message);
}

enum class Started { kFromCommandLine, kFromWizard };

// The end of a conversion the user started in the wizard: the options go
// back to CORVEX.INI and the progress dialog waits for the user, its View
// opening the one RTF file written (none when the output was split).
void FinishWizardConversion(const char* input, uint32_t options) {
    WriteConverterOptions(options);
    if (ConversionEndBeeps()) MessageBeep(0);
    char rtf[kMaxOutputName] = "";
    bool split = (options & kOptionSplitRtf) != 0;
    if (!split) {
        OutputNames names;
        MakeOutputNames(input, false, (options & kOptionForPrint) != 0, &names);
        RtfFileName(names, false, 1, rtf, sizeof rtf);
    }
    KeepProgressOpen(split ? nullptr : rtf);
}

int Convert(const char* input, uint32_t options, Started started) {
    ConverterReport report;
    if (!CreateTemporaryFolder(g_temporaryFolder, sizeof g_temporaryFolder)) g_temporaryFolder[0] = '\0';
    char paper[kConverterTextBytes];
    char footer[kConverterTextBytes];
    char programDirectory[MAX_PATH];
    lstrcpynA(paper, LoadText(CORVEX_TEXT_PAPER), sizeof paper);
    lstrcpynA(footer, LoadText(CORVEX_TEXT_PAGE_OF_PAGES), sizeof footer);
    ProgramDirectory(programDirectory, sizeof programDirectory);
    char contents[kConverterTextBytes];
    char index[kConverterTextBytes];
    char page[kConverterTextBytes];
    lstrcpynA(contents, LoadText(CORVEX_TEXT_CONTENTS), sizeof contents);
    lstrcpynA(index, LoadText(CORVEX_TEXT_INDEX), sizeof index);
    lstrcpynA(page, LoadText(CORVEX_TEXT_PAGE), sizeof page);
    const TopicTexts topicTexts = {contents, index, page};
    uint32_t runOptions = options | kOptionProgress;
    char reportName[MAX_PATH];
    ReportFileName(input, reportName, sizeof reportName);
    BeginProgress({runOptions, input, EndOnCancel});
    // The conversion's own temporary folder goes inside ours, so a Cancel
    // that ends the program at once still leaves nothing behind.
    ConvertRequest request = {runOptions,       input,
                              &report,          paper,
                              footer,           programDirectory,
                              g_temporaryFolder[0] ? g_temporaryFolder : nullptr, &topicTexts,
                              OutputSpaceLimit(),   reportName};
    HelpStatus status = ConvertHelpFile(request);
    if (status == kHelpOk && report.WarningCount()) KeepWarnings(report, reportName);
    if (status == kHelpOk && started == Started::kFromWizard) FinishWizardConversion(input, options);
    EndProgress();
    RemoveRunFolder();
    return status == kHelpOk ? kExitConverted : kExitFailed;
}

int ConvertFromCommandLine(const char* commandLine, uint32_t options) {
    char input[MAX_PATH];
    if (!InputPathFromCommandLine(commandLine, input, sizeof input)) {
        ConverterReport report;
        ReportCannotOpen(&report, commandLine);
        return kExitFailed;
    }
    return Convert(input, options, Started::kFromCommandLine);
}

int ConvertFromWizard(uint32_t options) {
    char input[MAX_PATH];
    if (!RunWizard(&options, input)) return kExitConverted;
    return Convert(input, options, Started::kFromWizard);
}

int ConverterMain(const char* commandLine) {
    ChooseLanguage();
    uint32_t options = ReadConverterOptions();
    if (!commandLine[0]) return ConvertFromWizard(options);
    return ConvertFromCommandLine(commandLine, options);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return ConverterMain(commandLine);
}
