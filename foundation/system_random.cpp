#include "foundation/system_random.h"

#include <windows.h>

#include <cstring>

namespace {

// RtlGenRandom: exported by advapi32 under this name since Windows XP, and
// present wherever the program runs. Looked up rather than imported so that
// a system without it falls back instead of refusing to start.
using GenRandomCall = BOOLEAN(WINAPI*)(PVOID buffer, ULONG length);

GenRandomCall LookUpGenRandom() {
    static GenRandomCall call = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        HMODULE advapi = LoadLibraryA("advapi32.dll");
        if (advapi != nullptr) {
            call = reinterpret_cast<GenRandomCall>(
                reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
        }
    }
    return call;
}

// Spreads the bits of x over the whole word (a 32-bit finaliser), so that
// neighbouring process ids and tick counts give unrelated values.
uint32_t Scramble(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

int FillSystemRandom(void* out, int32_t count) {
    if (count <= 0) return 1;
    GenRandomCall call = LookUpGenRandom();
    if (call != nullptr && call(out, static_cast<ULONG>(count))) return 1;
    memset(out, 0, static_cast<size_t>(count));
    return 0;
}

uint32_t SystemRandom32() {
    uint32_t value = 0;
    if (FillSystemRandom(&value, sizeof(value))) return value;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return Scramble(GetCurrentProcessId() ^ Scramble(static_cast<uint32_t>(counter.QuadPart)) ^
                    Scramble(GetTickCount() + static_cast<uint32_t>(counter.QuadPart >> 32)));
}

int32_t SystemRandomBelow(int32_t limit) {
    if (limit <= 0) return 0;
    return static_cast<int32_t>(SystemRandom32() % static_cast<uint32_t>(limit));
}
