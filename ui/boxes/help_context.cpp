#include "ui/boxes/help_context.h"

#include "foundation/config/config_upcalls.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kNoHelp = -1;

BOOL CallWinHelp(HWND window, const char* file, UINT command, ULONG_PTR data) {
    return WinHelpA(window, file, command, data);
}

WinHelpFunction g_WinHelp = CallWinHelp;

// The topic of a context with the top bit set. Negated as unsigned: the
// context 0x80000000 has no signed negation, and a negative int would widen
// to a 64-bit topic.
ULONG_PTR TopicOfContext(int32_t helpContext) { return ULONG_PTR(0u - uint32_t(helpContext)); }

// The help file lies beside the program (a new string).
RcString HelpFilePath() {
    RcString file = g_ConfigUpcalls.programDirectory();
    AppendStr(file, GetText(kTextHelpFileName));
    return file;
}

}  // namespace

int ShowHelpPopup(uint32_t topic) {
    AutoString file(HelpFilePath());
    // Without its file the help program would only stay behind, unseen,
    // after the program ended.
    if (!g_ConfigUpcalls.isExistingFile(file)) return 0;
    return g_WinHelp(g_MainWindow, file.CStr(), HELP_CONTEXTPOPUP, topic);
}

int ShowHelpContext(int32_t helpContext) {
    AutoString file(HelpFilePath());
    if (helpContext < kNoHelp) return g_WinHelp(g_MainWindow, file.CStr(), HELP_CONTEXT, TopicOfContext(helpContext));
    g_WinHelp(g_MainWindow, file.CStr(), HELP_CONTENTS, 0);
    return 0;
}

void SetWinHelpFunctionForTesting(WinHelpFunction help) { g_WinHelp = help ? help : CallWinHelp; }
