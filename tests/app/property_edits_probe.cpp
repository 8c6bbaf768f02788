#include "tests/app/property_edits_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"

namespace {

void (*g_Record)(const char* what, const char* text);
constexpr int kMostEdits = 8;

void EditTask(void* argument) {
    const int number = int(reinterpret_cast<intptr_t>(argument));
    RcString path, none;
    path.InitCStr("C:\\");
    none.InitCStr("");
    auto* command = new Command(kCommandShowDirectory, CommandPath{path}, CommandMode{1}, CommandArguments{none});
    path.Release();
    none.Release();
    const int32_t result = EditCommandProperties(nullptr, *command);
    const std::string line = std::to_string(number) + " " + std::to_string(result) + " " + command->setName.CStr();
    delete command;
    g_Record("properties", line.c_str());
}

// From a task of its own, so that the start goes on into the input loop.
void LaunchEdits(void* argument) {
    const int edits = int(reinterpret_cast<intptr_t>(argument));
    for (int i = 1; i <= edits && i <= kMostEdits; ++i) {
        CreateTask(EditTask, reinterpret_cast<void*>(intptr_t(i)), kTaskOrdinary);
        // Each dialog comes up before the next task starts, so the last one
        // made is the one on top.
        for (int turn = 0; turn < 50; ++turn) YieldTask();
    }
}

}  // namespace

void StartPropertyEditsFromEnvironment(void (*record)(const char* what, const char* text)) {
    const char* count = getenv("VELWIN_REC_DIRECTORY_EDITS");
    if (!count) return;
    g_Record = record;
    CreateTask(LaunchEdits, reinterpret_cast<void*>(intptr_t(atoi(count))), kTaskOrdinary);
}
