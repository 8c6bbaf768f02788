#pragma once
#include <string>
// The program as far as starting programs from the command line needs it:
// texts, configuration, dialog metrics and the bitmap strip (the
// command-line window's buttons), the file-system layer without its change watcher,
// the archive classes and a temporary directory for local copies.

void StartExecutionEnvironment(const std::string& temporaryDirectory);
void StopExecutionEnvironment();
