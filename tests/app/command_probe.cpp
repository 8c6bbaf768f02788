#include "tests/app/command_probe.h"

#include "app/commands/command_runner.h"
#include "foundation/text/rc_string.h"

std::string RunCommandProbe(int32_t kind, const std::string& path, int32_t mode) {
    RcString text;
    text.InitBuffer(path.data(), int32_t(path.size()));
    // The Command's window or dialog may stay open: the probe does not wait.
    RunNewCommand(kind, text, mode, SharedEmptyText());
    text.Release();
    return "started\n";
}
