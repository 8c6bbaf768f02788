#include "foundation/system/system_random.h"

#include <windows.h>

#include <cstring>

namespace {

// Both generators live in advapi32 and are looked up rather than imported,
// so that a system without one of them still starts.
constexpr char kAdvapiName[] = "advapi32.dll";

// RtlGenRandom: exported under this name since Windows XP.
using GenRandomCall = BOOLEAN(WINAPI*)(PVOID buffer, ULONG length);

// The CryptoAPI generator of Windows NT 4.0 and Windows 95 with the
// cryptography update: the source where RtlGenRandom is missing.
using AcquireContextCall = BOOL(WINAPI*)(ULONG_PTR* provider, LPCSTR container, LPCSTR providerName,
                                         DWORD providerType, DWORD flags);
using CryptGenRandomCall = BOOL(WINAPI*)(ULONG_PTR provider, DWORD length, BYTE* buffer);
using ReleaseContextCall = BOOL(WINAPI*)(ULONG_PTR provider, DWORD flags);
// PROV_RSA_FULL and CRYPT_VERIFYCONTEXT of wincrypt.h: the default provider,
// without a key container (nothing is stored for the user).
constexpr DWORD kProviderRsaFull = 1;
constexpr DWORD kVerifyContext = 0xF0000000u;

struct CryptoApiCalls {
    AcquireContextCall acquire;
    CryptGenRandomCall generate;
    ReleaseContextCall release;
};

void* AdvapiFunction(const char* name) {
    HMODULE advapi = LoadLibraryA(kAdvapiName);
    return advapi != nullptr ? reinterpret_cast<void*>(GetProcAddress(advapi, name)) : nullptr;
}

// Looked up once; the statics' initialisation is guarded, so a worker that
// asks at the same moment as the main thread never sees a half-done lookup.
GenRandomCall GenRandomFunction() {
    static const GenRandomCall call = reinterpret_cast<GenRandomCall>(AdvapiFunction("SystemFunction036"));
    return call;
}

const CryptoApiCalls& CryptoApi() {
    static const CryptoApiCalls calls = {
        reinterpret_cast<AcquireContextCall>(AdvapiFunction("CryptAcquireContextA")),
        reinterpret_cast<CryptGenRandomCall>(AdvapiFunction("CryptGenRandom")),
        reinterpret_cast<ReleaseContextCall>(AdvapiFunction("CryptReleaseContext")),
    };
    return calls;
}

int FillFromGenRandom(void* out, int32_t count) {
    const GenRandomCall call = GenRandomFunction();
    return call != nullptr && call(out, static_cast<ULONG>(count)) ? 1 : 0;
}

int FillFromCryptoApi(void* out, int32_t count) {
    const CryptoApiCalls& api = CryptoApi();
    if (api.acquire == nullptr || api.generate == nullptr || api.release == nullptr) return 0;
    ULONG_PTR provider = 0;
    if (!api.acquire(&provider, nullptr, nullptr, kProviderRsaFull, kVerifyContext)) return 0;
    const BOOL filled = api.generate(provider, static_cast<DWORD>(count), static_cast<BYTE*>(out));
    api.release(provider, 0);
    return filled ? 1 : 0;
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

SystemRandomSources g_SystemRandomSources = {FillFromGenRandom, FillFromCryptoApi};

void ResetSystemRandomSources() { g_SystemRandomSources = {FillFromGenRandom, FillFromCryptoApi}; }

int FillSystemRandom(void* out, int32_t count) {
    if (count <= 0) return 1;
    if (g_SystemRandomSources.genRandom(out, count) || g_SystemRandomSources.cryptoApi(out, count)) return 1;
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
