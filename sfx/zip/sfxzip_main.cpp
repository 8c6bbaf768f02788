// sfxzip: the program put in front of a ZIP archive to make it extract
// itself. No C runtime: the entry is SfxMain and the process ends in the
// frame.
#include <cstdint>

#include "sfx/runtime/sfx_frame.h"
#include "sfx/zip/sfx_zip_extract.h"

// The tag and the four bytes the build sets so that the stub's CRC-32 is the
// integrity word (see sfx_integrity.h).
extern "C" __attribute__((used)) const volatile uint8_t g_SfxIntegrityPatch[12] = {
    'V', 'e', 'l', 'S', 'f', 'x', 'I', 'W', 0, 0, 0, 0};

extern "C" void __stdcall SfxMain() {
    SfxZipLoop loop;
    SfxRunProgram(loop);
}
