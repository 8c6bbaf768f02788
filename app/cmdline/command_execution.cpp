#include "app/cmdline/command_execution.h"

int32_t ExecuteCommandLine(CommandWindow&, int32_t) { return kLineHandled; }
void RunCommandLineProgram(CommandWindow&, const ProgramRun&) {}
int32_t FindExecutableFile(RcString*) { return kNoExecutable; }
RcString SearchProgramOnPath(const RcString&) {
    RcString result;
    result.InitCopy(SharedEmptyText());
    return result;
}
int32_t ResolveContainerProgram(RcString*) { return 0; }
