#include "tests/windows/rec/tree_rec.h"

namespace {
void (*g_Record)(const char*, const char*) = nullptr;
}  // namespace

void InstallTreeRecording(void (*record)(const char* what, const char* text)) { g_Record = record; }
