// sfxlha: the program put in front of an LHA archive to make it extract
// itself. No C runtime: the entry is SfxMain and the process ends in the
// frame.
#include <cstdint>

#include "sfx/lha/sfx_lha_extract.h"
#include "sfx/runtime/sfx_frame.h"

// The tag and the four bytes the build sets so that the stub's CRC-32 is the
// integrity word (see sfx_integrity.h).
extern "C" __attribute__((used)) const volatile uint8_t g_SfxIntegrityPatch[12] = {
    'V', 'e', 'l', 'S', 'f', 'x', 'I', 'W', 0, 0, 0, 0};

extern "C" void __stdcall SfxMain() {
    // The link drops unreferenced sections: this read keeps the patch.
    (void)g_SfxIntegrityPatch[0];
    SfxLhaLoop loop;
    SfxRunProgram(loop);
}
