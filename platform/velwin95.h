#pragma once
#include <cstdint>
// The Windows 95 support library: the few calls the program makes on the
// Windows 95 family only, where the kernel lacks them or answers them
// differently. This is a stand-in built on plain Win32 calls that gives the
// same answers; the program calls it only when RunsOnWindows95() holds, but
// it builds and works on every target.

// VELWIN95.DLL exports these under their plain names, together with the
// calls that answer "not present" (velwin95_exports.cpp).
extern "C" {

// Size of the path buffers the library reads and writes (MAX_PATH).
constexpr uint32_t kVelwin95PathBuffer = 260;

// The compressed size of a file in bytes; 0 when it cannot be told (no
// such file, no compression support).
uint64_t GetCompFileSize(const char* path);

// Non-zero when the directory search of the pattern path (OEM code page,
// for example "C:\DIR\*.*") finds a subdirectory other than "." and "..".
int HasSubDirs(const char* oemPattern);

// buffer holds a drive root "X:\" and receives, in the OEM code page, the
// directory the drive is substituted for ("C:\DIR"), or the empty text when
// the drive is no SUBST drive. bufferSize bytes are available (at least
// kVelwin95PathBuffer); a target that does not fit counts as none.
// Returns 1 for a SUBST drive, else 0.
int GetSubst(char* buffer, uint32_t bufferSize);

// The free system resources in percent: system, GDI and user resources,
// into percentages[0..2]; 1 when told. The stand-in tells the fixed
// values below, so that what the program makes of them can be checked.
constexpr int32_t kStandInFreeSystemResources = 71;
constexpr int32_t kStandInFreeGdiResources = 64;
constexpr int32_t kStandInFreeUserResources = 58;
int GetFreeResources(int32_t* percentages);

// Ends a formatting session and releases what it held; without one open it
// does nothing.
void FormatEnd();

}  // extern "C"
