#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar15_state.h"
// The RAR 1.5 decoder: flag bits announce literals, short matches and long
// matches; their places in the adaptive character sets come in the fixed
// codes of rar15_tables.h.

// Decodes a member of `size` bytes from the machine's input (BeginInput
// done; the reader is switched to MSB-first here) into the window from
// position start. The caller has reset the state (ResetFull for a new
// stream, ResetMember for the next member of a solid one). Returns
// kCodecComplete when the output is whole and fewer than 9 packed bits
// follow it, kCodecDamaged, or kCodecWriteFailed.
int32_t DecodeRar15(DecodeMachine& m, Rar15State& state, int64_t size, int32_t start, DecodedSink* sink);
