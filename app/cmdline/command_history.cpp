#include "app/cmdline/command_history.h"

int32_t CommandHistoryCount() { return 0; }
const RcString& CommandHistoryLine(int32_t) { return SharedEmptyText(); }
void RecordCommandLine(const RcString&) {}
