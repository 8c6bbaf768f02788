#pragma once
#include <cstdint>
// Unpredictable bytes from the system's cryptographic generator, for what
// must differ from run to run and from process to process: the header bytes
// of the traditional ZIP cipher, the start of the temporary-name counter and
// the serial numbers of new disk images. The linear generator of
// utilities.h repeats itself on every start and is for nothing of that kind.

// Fills count bytes of out from the system generator: 1, or 0 when the
// system refused (out is then zeroed, so that nobody mistakes stale memory
// for randomness).
int FillSystemRandom(void* out, int32_t count);

// A 32-bit value from the system generator; when the system refuses, a
// mix of the process id and the clocks, which still differs between two
// processes started together.
uint32_t SystemRandom32();

// 0 to limit - 1 (0 when limit <= 0), from SystemRandom32.
int32_t SystemRandomBelow(int32_t limit);
