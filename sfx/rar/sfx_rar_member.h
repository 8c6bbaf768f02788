#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar15_state.h"
#include "archive/codec/rar/rar20_decoder.h"
#include "sfx/rar/sfx_rar_walk.h"
#include "sfx/runtime/sfx_end_codes.h"
// Decodes one RAR member of the self-extractor with the archive engine's
// RAR 1.5 and 2.0 decoders on a decode machine with a 1 MB window, free of
// Windows: the stub's sink writes the output file, the fuzzer's discards it.

// A member split across volumes: "The file is only partly in this archive."
constexpr int32_t kSfxRarEndPartial = -7;

// The decoding state of the one archive: the machine over the 1 MB window
// and the adaptive state of both versions. A solid member goes on where the
// previous one ended, in the window and in the state.
struct SfxRarDecoder {
    explicit SfxRarDecoder(uint8_t* window) : machine(window, kDecodeMaxWindowSize) {}
    DecodeMachine machine;
    Rar15State v15;
    Rar20State v20;
    bool fresh = true;     // the next member starts a new stream
    int32_t position = 0;  // where the previous member's output ended
};

// The member end code: kSfxEndComplete (the CRC is not checked yet: it is
// decoder.machine.crc), kSfxEndEncrypted, kSfxRarEndPartial,
// kSfxEndUnsupported, kSfxEndDamaged, kSfxEndWriteFailed, kSfxEndCancelled
// (set by the sink). The reader stands at the member's data.
int32_t DecodeRarMember(SfxRarDecoder& decoder, SfxReader& reader, const SfxRarFileHeader& header,
                        bool solidArchive, DecodedSink* sink);
