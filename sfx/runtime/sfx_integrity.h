#pragma once
#include <cstdint>
// The integrity word of a stub: the CRC-32 of the stub's own bytes (those
// before the archive) must come out at this value. The build patches the
// four bytes after kSfxIntegrityTag in the linked program so that it does;
// each architecture's stubs get their own value from the build.

#ifndef SFX_INTEGRITY_WORD
#error "the build defines SFX_INTEGRITY_WORD"
#endif
constexpr uint32_t kSfxIntegrityWord = SFX_INTEGRITY_WORD;
