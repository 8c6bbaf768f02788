#include "app/cmdline/internal_commands.h"

InternalCommandMatch FindInternalCommand(const char*, size_t) { return {kNoInternalCommand, 0}; }
int32_t ProgramExtensionCount(bool) { return 0; }
const char* ProgramExtension(int32_t) { return ""; }
