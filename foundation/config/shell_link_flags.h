#pragma once
#include <cstdint>
// How a shell shortcut is read: the flags of the shortcut resolver.

constexpr uint32_t kResolveNoRoot = 1;    // a target ending in ':' is not taken
constexpr uint32_t kResolveIconFile = 2;  // the shortcut's icon file instead of its target
