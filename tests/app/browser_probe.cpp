#include "tests/app/browser_probe.h"

bool AddBrowserProbeLines(WindowBase&, std::vector<std::string>*) { return false; }
