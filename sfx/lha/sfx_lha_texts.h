#pragma once
// The texts only the LHA stub shows, beside the runtime's (so a plain
// macro: the resource compiler reads it too).

#define SFX_TEXT_NO_LHA_ARCHIVE 200
