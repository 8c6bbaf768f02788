#pragma once
#include <cstdint>

#include "sfx/runtime/sfx_frame.h"
// sfxrar's main loop: the two walks over the program's own file with the
// frame's questions, and each member decoded into its output file.

class SfxRarLoop final : public SfxFormatLoop {
public:
    // marker: the 7 marker bytes, completed by the start routine.
    explicit SfxRarLoop(const uint8_t* marker) : marker_(marker) {}
    void ExtractAll() override;

private:
    const uint8_t* marker_;
};
