#pragma once
// The factory builds search-result windows (type 6; a description without
// its found list makes a multi-directory window).
void InstallSearchResultWindows();
