#include "tests/windows/rec/windowlist_rec.h"

void InstallWindowListRecording(void (*)(const char*, const char*)) {}
