#pragma once
#include <cctype>
#include <cstdint>
#include <string>

#include "fs/listing/walk_identity.h"
#include "tests/support/string_helpers.h"
// Directory identities for the tests of tree walks, where links cannot be
// made everywhere (SetWalkIdentitySourceForTesting).

// A directory named LOOP is the directory above it, as a link to its
// parent would be; every other path is its own directory.
inline WalkIdentity LoopsToItsParent(const RcString& path) {
    std::string text = Str(path);
    const size_t loop = text.find("\\LOOP");
    if (loop != std::string::npos) text.resize(loop);
    uint32_t hash = 2166136261u;
    for (char c : text) hash = (hash ^ uint32_t(std::toupper(uint8_t(c)))) * 16777619u;
    return WalkIdentity{7, 0, hash, 1};
}
