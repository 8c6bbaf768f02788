#pragma once
#include <cstdint>
#include <string>
// The probe request that runs a new Command of any kind.

// Starts a new Command (kind, path, mode) as a task of its own, as a menu
// entry would: the answer of the probe request (tests/app/probe_channel.h).
std::string RunCommandProbe(int32_t kind, const std::string& path, int32_t mode);
