#include "tests/app/search_result_probe.h"

std::string OpenSearchResultProbe(const std::string&, const std::string&) { return "failed\n"; }
