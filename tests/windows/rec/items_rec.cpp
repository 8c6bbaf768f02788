#include "tests/windows/rec/items_rec.h"

void InstallItemsRecording(void (*)(const char*, const char*)) {}
