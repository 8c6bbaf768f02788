#pragma once
#include <cstdint>
#include <string>

#include "foundation/text/rc_string.h"
// The one-line form in which tests and the taskbar probe record what a click
// asked for.

inline std::string ActionLine(int32_t code) { return "action " + std::to_string(code); }

inline std::string CommandLine(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    return "command " + std::to_string(kind) + " [" + path.CStr() + "] " + std::to_string(mode) + " [" +
           arguments.CStr() + "]";
}
