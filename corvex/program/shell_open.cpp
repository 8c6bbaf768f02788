#include "corvex/program/shell_open.h"

#include <shellapi.h>

namespace {

// ShellExecuteA answers an instance value above 32 on success.
constexpr INT_PTR kShellExecuteFailedLimit = 32;

}  // namespace

bool OpenWithShell(HWND owner, const char* path, const char* directory) {
    HINSTANCE started = ShellExecuteA(owner, nullptr, path, nullptr, directory, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > kShellExecuteFailedLimit;
}
