#include "tests/windows/rec/menubar_rec.h"

void InstallWindowMenusRecording(void (*)(const char*, const char*)) {}
