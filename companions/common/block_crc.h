#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/codec/crc.h"
// The CRC-32 of a block as the ZIP files and SETUP.DAT give it: the archive
// engine's table-driven CRC.
inline uint32_t BlockCrc32(const uint8_t* bytes, size_t count) { return ComputeCrc32(bytes, count); }
