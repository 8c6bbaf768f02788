#include "tests/app/file_dialog_probe.h"

bool AddFileDialogProbeLines(WindowBase&, std::vector<std::string>*) { return false; }
