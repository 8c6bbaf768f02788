#pragma once
#include <cstdint>

#include "ui/startup/outside_names.h"
// The program's whole life: the platform binding, the program's layers brought
// up in a fixed order, the saved windows restored, the command line's items
// run, the main input loop, everything taken down in the reverse order, a
// failed start reported, and the end-session thread let go last.

// Runs the program under the given outside names; answers the task error
// the start ended with (0 after a normal end, 3001 when a running instance
// took the command line).
int32_t RunVelwin(const UiOutsideNames& names, const char* commandLine);

// The box text that reports a start that ended with a task error; null for
// the codes that report nothing (0 and 3001).
const char* StartFailureText(int32_t code);
