#include "tests/windows/rec/keys_rec.h"

void InstallKeysRecording(void (*)(const char*, const char*)) {}
