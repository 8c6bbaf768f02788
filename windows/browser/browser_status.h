#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The directory browser's status line: how many directories and files the
// shown rows hold, and the files' total size, such as
// "12 directories and 3 files (6.0 GB)". Sizes add up in 64 bits, so files
// of 4 GB and more count in full. Empty when nothing is shown.
[[nodiscard]] RcString BrowserStatusText(int32_t directories, int32_t files, uint64_t fileBytes);
