#pragma once
#include <string>
// The probe request that opens a search-result window as the find hands
// one over (tests/app/probe_channel.h).

// foundFiles: paths inside the start path's file system joined by ';'.
std::string OpenSearchResultProbe(const std::string& startPath, const std::string& foundFiles);
