#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// The Shannon-Fano trees of imploded ZIP members: a tree is stored as a
// byte count, then one byte per run of codes of equal length (low nibble:
// length - 1, high nibble: count - 1), in symbol order. The codes are
// canonical but stored complemented, so the decode table is built inverted.

// Reads a tree of exactly n codes and builds its decode table into the
// machine's pool (first-level bits as asked, adjusted by the builder).
// Returns kCodecRunning on success; otherwise the run has been ended and the
// result is its code (kCodecDamaged for a bad tree, or the end code when the
// packed data ran out).
int32_t ReadShannonFanoTree(DecodeMachine& m, int32_t n, int32_t bits, HuffTable* out);

// Decodes one symbol with a table built by ReadShannonFanoTree (any
// LSB-first table of simple values). On an invalid code the run ends with
// kCodecDamaged and 0 is returned.
uint32_t DecodeShannonFanoSymbol(DecodeMachine& m, const HuffTable& table);
