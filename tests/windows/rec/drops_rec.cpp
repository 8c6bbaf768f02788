#include "tests/windows/rec/drops_rec.h"

void InstallDropsRecording(void (*)(const char*, const char*)) {}
