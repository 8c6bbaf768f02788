#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
// How one member's extraction ends. They travel as the decode machine's end
// code: the first code set wins, so a sink that must stop sets its code
// before it reports failure.

constexpr int32_t kSfxEndComplete = kCodecComplete;       // output written, data used up
constexpr int32_t kSfxEndEncrypted = -1;                  // "The file is encrypted."
constexpr int32_t kSfxEndWriteFailed = kCodecWriteFailed; // "Cannot write the file."
constexpr int32_t kSfxEndDamaged = kCodecDamaged;         // "The archive is damaged."
constexpr int32_t kSfxEndCancelled = -5;                  // the user cancelled: nothing shown
constexpr int32_t kSfxEndUnsupported = -6;                // "Version not supported."
