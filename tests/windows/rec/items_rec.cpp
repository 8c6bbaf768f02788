#include "tests/windows/rec/items_rec.h"

#include <cstdio>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "windows/items/item_command_services.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
void (*g_RecordedBefore)(const Command&) = nullptr;

// The Command's extra value on a line of its own after its "command" line:
// a move's 1, or a window's serial id.
void RecordCommandAndExtra(const Command& command) {
    g_RecordedBefore(command);
    char line[32];
    snprintf(line, sizeof(line), "%lld", static_cast<long long>(command.extra));
    g_Record("command-extra", line);
}

void RecordCdDoor() { g_Record("cd-door", ""); }

}  // namespace

void InstallItemsRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    g_RecordedBefore = g_CommandTargets.accepted;
    g_CommandTargets.accepted = RecordCommandAndExtra;
    g_ItemCommandServices.startCdDoor = RecordCdDoor;
}
