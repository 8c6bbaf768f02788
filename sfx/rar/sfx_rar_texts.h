#pragma once
// The texts only the RAR stub shows (resource ids beside the runtime's).

#define SFX_TEXT_NO_RAR_ARCHIVE 40
#define SFX_TEXT_ONLY_PARTLY 41
