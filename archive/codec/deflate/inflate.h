#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// The deflate decoder: turns a raw deflate stream (stored, fixed and dynamic
// blocks) from the machine's input into exactly `size` bytes for sink.
//
// The caller has started the input (BeginInput, and a decryptor when the
// member is encrypted). Result: kCodecComplete when the output is complete
// and the packed data end with the last block (only the padding bits of its
// last byte may follow), kCodecWriteFailed when the sink failed, or
// kCodecDamaged for bad data, too little or too much output, or packed data
// that go on after the last block.

int32_t Inflate(DecodeMachine& m, int64_t size, DecodedSink* sink);

// A deflate stream whose output size is not known beforehand (a gzip
// member): decodes up to and including its last block, every byte to sink.
// kCodecComplete with *packedUsed the whole bytes the stream took (the
// input may go on behind it: a trailer, more members) and *produced the
// bytes decoded; kCodecWriteFailed or kCodecDamaged. sizeHint (or -1) only
// scales the progress.
int32_t InflateToEnd(DecodeMachine& m, int64_t sizeHint, DecodedSink* sink, int64_t* packedUsed, int64_t* produced);
