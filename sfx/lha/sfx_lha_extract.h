#pragma once
#include "sfx/runtime/sfx_frame.h"
// sfxlha's main loop: the scan for the archive, the two walks over the
// member headers with the frame's questions, and each member written
// through the output files.

class SfxLhaLoop final : public SfxFormatLoop {
public:
    void ExtractAll() override;
};
