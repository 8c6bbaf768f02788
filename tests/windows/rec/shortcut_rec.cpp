#include "tests/windows/rec/shortcut_rec.h"

void InstallShortcutRecording(void (*)(const char*, const char*)) {}
