// Shows CORVEX32's progress dialog with its "Prog" bar set by the bar's own
// messages, and keeps it on the screen until the host check's cue file
// exists, so that the check can judge the painted bar. Two warnings are
// reported as the converter reports them; the lines of the warnings list
// are printed at the end.
//
//   progress_probe RANGE POSITION ADDED CUEFILE
// sends range (0x400), position (0x402) and an addition (0x404) to the bar.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "corvex/program/converter_report.h"
#include "corvex/program/converter_resource_ids.h"
#include "corvex/program/converter_texts.h"
#include "corvex/program/progress_bar.h"
#include "corvex/program/progress_dialog.h"
#include "corvex/writer/convert_help.h"

namespace {

constexpr int kReadingTopics = 7;
constexpr DWORD kHoldMs = 60000;
constexpr DWORD kPollMs = 20;
constexpr int kLineCapacity = 512;

void ReportWarnings() {
    ConverterReport report;
    report.Warning({kMessagePhraseSize, 0x100, 0x2FF, nullptr});
    report.Warning({kMessageCannotCreate, 0, 0, "first line\nsecond line"});
}

void PrintWarnings(HWND dialog) {
    HWND list = GetDlgItem(dialog, CORVEX_CONTROL_WARNINGS);
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char line[kLineCapacity];
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= kLineCapacity) continue;
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
        printf("%s\n", line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    ChooseLanguage();
    BeginProgress({kOptionProgress, "probe", nullptr});
    ShowProgress(0, kReadingTopics);
    HWND bar = GetDlgItem(ProgressWindow(), CORVEX_CONTROL_BAR);
    if (!bar) return 1;
    SendMessageA(bar, kBarSetRange, strtoul(argv[1], nullptr, 10), 0);
    SendMessageA(bar, kBarSetPosition, strtoul(argv[2], nullptr, 10), 0);
    SendMessageA(bar, kBarAddPosition, strtoul(argv[3], nullptr, 10), 0);
    ReportWarnings();
    DWORD start = GetTickCount();
    while (GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kHoldMs) {
        ShowProgress(0, kReadingTopics);
        Sleep(kPollMs);
    }
    PrintWarnings(ProgressWindow());
    EndProgress();
    return 0;
}
