#include "tests/windows/rec/file_dialog_rec.h"

void InstallFileDialogRecording(void (*)(const char*, const char*)) {}
