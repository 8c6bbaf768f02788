#include "tests/windows/rec/placement_rec.h"

void InstallPlacementRecording(void (*)(const char*, const char*)) {}
