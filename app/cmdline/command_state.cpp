#include "app/cmdline/command_state.h"

RcString g_DriveDirectories[kDriveCount];
int32_t g_CurrentDrive = kDefaultCurrentDrive;
int32_t g_HistoryPosition;

bool CommandWindowStateLoaded() { return false; }
void InitCommandWindowState() {}
void SaveCommandWindowState() {}
const RcString& CurrentCommandDirectory() { return SharedEmptyText(); }
RcString ResolveCommandPath(const RcString& text) {
    RcString result;
    result.InitCopy(text);
    return result;
}
void SetCommandDirectory(CommandWindow*, const RcString&) {}
