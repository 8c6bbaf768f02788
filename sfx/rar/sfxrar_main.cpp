// sfxrar: the program put in front of a RAR archive to make it extract
// itself. No C runtime: the entry is SfxMain and the process ends in the
// frame.
#include <cstdint>

#include "sfx/rar/sfx_rar_extract.h"
#include "sfx/rar/sfx_rar_walk.h"
#include "sfx/runtime/sfx_frame.h"

// The tag and the four bytes the build sets so that the stub's CRC-32 is the
// integrity word (see sfx_integrity.h).
extern "C" __attribute__((used)) const volatile uint8_t g_SfxIntegrityPatch[12] = {
    'V', 'e', 'l', 'S', 'f', 'x', 'I', 'W', 0, 0, 0, 0};

// The archive's marker with its first byte altered, in writable data, so
// that the program's own file never holds the marker and the scan cannot
// stop inside the stub; SfxMain writes the real first byte.
volatile uint8_t g_SfxRarMarker[kSfxRarMarkerSize] = {'r', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr uint8_t kMarkerFirstByte = 'R';

extern "C" void __stdcall SfxMain() {
    g_SfxRarMarker[0] = kMarkerFirstByte;
    uint8_t marker[kSfxRarMarkerSize];
    for (int32_t i = 0; i < kSfxRarMarkerSize; ++i) marker[i] = g_SfxRarMarker[i];
    SfxRarLoop loop(marker);
    SfxRunProgram(loop);
}
