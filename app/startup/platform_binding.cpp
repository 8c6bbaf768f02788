/*
 * Looks up the Windows version and fills g_Platform with function pointers found by name, taking
 * one of two branches. The Windows 95 branch needs the support library and, on newer builds, one
 * kernel call; the other branch needs two kernel calls. The first missing module or function ends
 * the binding with an error code, and modules loaded by then stay in the two file-level handles
 * for FreePlatformLibraries.
 */
#include "app/startup/platform_binding.h"

#include "foundation/tasks/task_error_codes.h"

const char* const kVelwin95FunctionNames[kVelwin95FunctionCount] = {
    "GetSubst", "GetFreeResources", "PJobOutChar", "PJobInit", "PJobStatus",
    "FormatEnd", "Format", "GetCompFileSize", "SetPifClose", "HasSubDirs",
};

PlatformFunctions g_Platform;

namespace {

constexpr DWORD kFirstNewKernelBuild = 1081;

HMODULE g_Velwin95Library;
HMODULE g_KernelLibrary;

int32_t BindWindows95(DWORD build) {
    g_Platform.windows95 = true;
    // On this family the high word of the build number holds the version, so only the low word
    // counts: 0x04000457 gives 0x0457, 1111, which is new.
    g_Platform.newKernel = LOWORD(build) >= kFirstNewKernelBuild;
    g_Velwin95Library = LoadLibraryA("VELWIN95.DLL");
    if (!g_Velwin95Library) return kErrVelwin95Missing;
    for (int i = 0; i < kVelwin95FunctionCount; ++i) {
        g_Platform.velwin95[i] = GetProcAddress(g_Velwin95Library, kVelwin95FunctionNames[i]);
        if (!g_Platform.velwin95[i]) return kErrVelwin95Missing;
    }
    // getDiskFreeSpaceEx stays null on an older kernel, so newKernel must be checked before
    // calling it.
    if (!g_Platform.newKernel) return 0;
    g_KernelLibrary = LoadLibraryA("KERNEL32.DLL");
    if (!g_KernelLibrary) return kErrSystemResource;
    g_Platform.getDiskFreeSpaceEx = GetProcAddress(g_KernelLibrary, "GetDiskFreeSpaceExA");
    return g_Platform.getDiskFreeSpaceEx ? 0 : kErrSystemResource;
}

int32_t BindNewerPlatform() {
    g_Platform.windows95 = false;
    g_KernelLibrary = LoadLibraryA("KERNEL32.DLL");
    if (!g_KernelLibrary) return kErrSystemResource;
    g_Platform.findFirstFileEx = GetProcAddress(g_KernelLibrary, "FindFirstFileExA");
    g_Platform.getDiskFreeSpaceEx = GetProcAddress(g_KernelLibrary, "GetDiskFreeSpaceExA");
    return g_Platform.findFirstFileEx && g_Platform.getDiskFreeSpaceEx ? 0 : kErrSystemResource;
}

}  // namespace

int32_t BindPlatformFunctions() {
    g_Platform = PlatformFunctions{};
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return kErrSystemResource;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return BindWindows95(version.dwBuildNumber);
    return BindNewerPlatform();
}

void FreePlatformLibraries() {
    if (g_Velwin95Library) FreeLibrary(g_Velwin95Library);
    if (g_KernelLibrary) FreeLibrary(g_KernelLibrary);
    // The pointers in g_Platform are not cleared here, so none may be called afterwards.
    g_Velwin95Library = g_KernelLibrary = nullptr;
}
