/*
 * Makes a new directory by trying tagged names until mkdir accepts one, and removes it again. The
 * path that goes back to the caller ends with a separator, so a file name can be appended
 * directly; the removal cuts that separator off before rmdir. The path string is all the two
 * functions share.
 */
#include "corvex/writer/run_directory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
constexpr const char kPrefix[] = "cvx";
constexpr int kAttempts = 64;

constexpr char kSeparatorText[] = {kSeparator, '\0'};

bool MakeDirectory(const char* path) {
#ifdef _WIN32
    return _mkdir(path) == 0;
#else
    return mkdir(path, 0700) == 0;
#endif
}

// An empty variable counts as unset, so the search goes on to the next name.
const char* DefaultParent() {
    const char* names[] = {"TMP", "TEMP", "TMPDIR"};
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value && *value)
            return value;
    }
    return ".";
}

bool EndsWithSeparator(const char* path) {
    size_t length = strlen(path);
    return length > 0 && (path[length - 1] == '\\' || path[length - 1] == '/');
}

}  // namespace

bool MakeRunDirectory(const char* parent, char* path, uint32_t capacity) {
    if (!parent || !*parent)
        parent = DefaultParent();
    const char* joint = EndsWithSeparator(parent) ? "" : kSeparatorText;
    // A name taken by another run (or anything else) is simply passed over:
    // mkdir makes only a directory that did not exist.
    uint32_t seed = static_cast<uint32_t>(time(nullptr)) ^ static_cast<uint32_t>(clock()) ^
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&seed));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The multiplier is odd, so the 64 attempts give 64 different 20-bit tags, each printed as
        // five hex digits.
        uint32_t tag = (seed + static_cast<uint32_t>(attempt) * 0x9E3779B9u) & 0xFFFFFu;
        int length = snprintf(path, capacity, "%s%s%s%05x%c", parent, joint, kPrefix, tag, kSeparator);
        // The name has the same length on each attempt, so one that does not fit ends the search.
        if (length <= 0 || static_cast<uint32_t>(length) >= capacity)
            return false;
        // mkdir gets the name without its separator, which is put back whether or not the call
        // succeeds.
        path[length - 1] = '\0';
        bool made = MakeDirectory(path);
        path[length - 1] = kSeparator;
        if (made)
            return true;
    }
    return false;
}

void RemoveRunDirectory(const char* path) {
    char plain[512];
    snprintf(plain, sizeof plain, "%s", path);
    size_t length = strlen(plain);
    if (length > 1 && (plain[length - 1] == '\\' || plain[length - 1] == '/'))
        plain[length - 1] = '\0';
#ifdef _WIN32
    _rmdir(plain);
#else
    rmdir(plain);
#endif
}
