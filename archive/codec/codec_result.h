#pragma once
#include <cstdint>
// How a decode or an encode ends. Every primitive of the codec machine that
// meets damaged data, a failed read or write, or the end of the output stops
// the whole run with one of these codes; the first code set wins and later
// primitives do nothing, so decoder loops only have to test Running().

// Still running (never the final result of a run).
constexpr int32_t kCodecRunning = 0;
// The output is complete and the packed data ended with it.
constexpr int32_t kCodecComplete = 1;
// An encoder asks its caller to store the member instead (it grew).
constexpr int32_t kCodecStoreInstead = 2;
// Writing the decoded data (or the packed data, for an encoder) failed.
constexpr int32_t kCodecWriteFailed = -2;
// The packed data are damaged or end too early, a Huffman table is invalid,
// a read failed, or more packed data follow after the output is complete.
constexpr int32_t kCodecDamaged = -3;
// The output is complete (finish-on-complete without the end check).
constexpr int32_t kCodecOutputDone = -4;
