#pragma once
#include <cstdint>
// Unpredictable bytes from the system's cryptographic generator, for what
// must differ from run to run and from process to process: the header bytes
// of the traditional ZIP cipher, the start of the temporary-name counter and
// the serial numbers of new disk images. The linear generator of
// utilities.h repeats itself on every start and is for nothing of that kind.

// The system's generators, tried in this order: RtlGenRandom (Windows XP
// and later), then the CryptoAPI generator (Windows NT 4.0, and Windows 95
// with the cryptography update). Each fills count bytes and gives 1, or 0
// when it is missing or refused. Tests replace them to take one away.
struct SystemRandomSources {
    int (*genRandom)(void* out, int32_t count);
    int (*cryptoApi)(void* out, int32_t count);
};
extern SystemRandomSources g_SystemRandomSources;
void ResetSystemRandomSources();

// Fills count bytes of out from the first system generator that gives
// them: 1, or 0 when none did (out is then zeroed, so that nobody mistakes
// stale memory for randomness).
int FillSystemRandom(void* out, int32_t count);

// A 32-bit value from the system generator; when the system refuses, a
// mix of the process id and the clocks, which still differs between two
// processes started together.
uint32_t SystemRandom32();

// 0 to limit - 1 (0 when limit <= 0), from SystemRandom32.
int32_t SystemRandomBelow(int32_t limit);
