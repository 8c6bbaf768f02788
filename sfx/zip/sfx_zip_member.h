#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/codec/decode_machine.h"
#include "sfx/runtime/sfx_end_codes.h"
#include "sfx/zip/sfx_zip_walk.h"
// Decodes one ZIP member of the self-extractor with the archive engine's
// decoders on the decode machine, free of Windows: the stub's sink writes
// the output file, the fuzzer's discards it.

struct UnshrinkWork;
struct UnreduceWork;

// Work storage of the LZW and reduce decoders, allocated on first use
// through alloc (null when memory is short) and kept for later members.
struct SfxZipWork {
    void* (*alloc)(size_t bytes) = nullptr;
    UnshrinkWork* unshrink = nullptr;
    UnreduceWork* unreduce = nullptr;
};

// The member end code: kSfxEndComplete (the CRC is not checked yet: it is
// machine.crc), kSfxEndEncrypted, kSfxEndWriteFailed, kSfxEndDamaged,
// kSfxEndCancelled (set by the sink), kSfxEndUnsupported.
int32_t DecodeZipMember(DecodeMachine& machine, SfxReader& reader, const SfxZipCentral& entry, DecodedSink* sink,
                        SfxZipWork& work);
