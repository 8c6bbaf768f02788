#pragma once
#include "sfx/runtime/sfx_frame.h"
// sfxzip's main loop: the two walks over the program's own file with the
// frame's questions, and each member written through the output files.

class SfxZipLoop final : public SfxFormatLoop {
public:
    void ExtractAll() override;
};
