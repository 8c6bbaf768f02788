#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/codec/decode_machine.h"
#include "sfx/lha/sfx_lha_header.h"
#include "sfx/runtime/sfx_end_codes.h"
// Decodes one LHA member of the self-extractor with the archive engine's
// decoders on the decode machine, free of Windows: the stub's sink writes
// the output file, the fuzzer's discards it. Each decoder keeps the engine's
// end rule: -lh1-, -lzs- and -lz5- data must end with the output, -lh4- to
// -lh6- may carry spare bytes behind it.

struct AdaptiveHuffman;

// Work storage of the -lh1- decoder, allocated on first use through alloc
// (null when memory is short) and kept for later members.
struct SfxLhaWork {
    void* (*alloc)(size_t bytes) = nullptr;
    AdaptiveHuffman* tree = nullptr;
};

// Whether the stub decodes the member's method.
bool IsLhaMethodSupported(const SfxLhaHeader& header);

// The member end code: kSfxEndComplete (then *crc16 is the output's CRC-16,
// not yet compared with the header's), kSfxEndWriteFailed, kSfxEndDamaged,
// kSfxEndCancelled (set by the sink), kSfxEndUnsupported. The reader stands
// at the member's packed data.
int32_t DecodeLhaMember(DecodeMachine& machine, SfxReader& reader, const SfxLhaHeader& header, DecodedSink* sink,
                        SfxLhaWork& work, uint16_t* crc16);
