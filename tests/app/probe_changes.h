#pragma once
#include <cstdint>
#include <string>
// Small changes that the host checks ask the running program to make
// through its own file-system layer, the way its operations make them, so
// that the listings (and the windows that show them) follow at once and
// containers are written back when the program lets them go.
//
//   mkdir  PATH           a directory
//   write  PATH TEXT      a file holding the text (created or replaced)
//   rename PATH NAME      the entry gets the new name in its directory
//   delete PATH           a file, or an empty directory
//
// PATH is a composite path (T:\A.ZIP:\NEW.TXT). Runs inside a task. The
// answer is the task error the change left: 0 when it was made; an unknown
// change or an unusable path gives kProbeChangeRefused.

constexpr int32_t kProbeChangeRefused = -1;

int32_t ApplyProbeChange(const std::string& change, const std::string& path, const std::string& argument);
