// Runs the shared entry-name rule over arbitrary names: the first byte
// gives the room a mended name may have beyond its own length (0 or 1, the
// device name's '_'), the rest is a stored '/'-separated path. The path is
// confined, then each of its parts and the whole input taken as one name
// are mended. Checks that confinement leaves nothing that climbs or names a
// drive, that a mended name stays inside its buffer and is one the rule
// leaves alone, and that a name the rule calls safe is kept as it is. Any
// crash, sanitizer report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/paths/entry_name_rule.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

// Mends text[0, length) in a buffer of exactly the room allowed, so that
// the sanitizer sees a write past it.
void CheckMend(const uint8_t* text, int32_t length, int32_t slack) {
    const int32_t capacity = length + slack;
    std::vector<char> name(static_cast<size_t>(capacity > 0 ? capacity : 1));
    for (int32_t i = 0; i < length; ++i) name[i] = static_cast<char>(text[i]);
    const bool safe = IsSafeEntryName(name.data(), length);
    bool changed = true;
    const int32_t mended = MendEntryName(name.data(), length, capacity, &changed);
    if (safe) {
        Check(mended == length && !changed);
        for (int32_t i = 0; i < length; ++i) Check(name[i] == static_cast<char>(text[i]));
        return;
    }
    Check(changed || mended == kEntryNameNone);
    if (mended == kEntryNameNone) return;
    Check(mended >= 1 && mended <= capacity);
    Check(IsSafeEntryName(name.data(), mended));
    Check(!IsDeviceName(name.data(), mended));
    for (int32_t i = 0; i < mended; ++i) {
        const uint8_t c = static_cast<uint8_t>(name[i]);
        Check(!IsUnsafeEntryNameChar(c));
        Check(!(c == '.' && i + 1 < mended && name[i + 1] == '.'));
    }
    Check(name[mended - 1] != '.' && name[mended - 1] != ' ');
}

bool IsDrive(const uint8_t* part, int32_t length) {
    return length >= 2 && part[1] == ':' && ((part[0] | 0x20) >= 'a' && (part[0] | 0x20) <= 'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int32_t slack = data[0] & 1;
    const int32_t length = static_cast<int32_t>(size - 1);
    std::vector<uint8_t> path(data + 1, data + size);
    CheckMend(path.data(), length, slack);

    const bool directory = length > 0 && path[length - 1] == '/';
    const int32_t confined = ConfineEntryPath(path.data(), length);
    Check(confined >= 0 && confined <= length);
    if (confined == 0) return 0;
    Check(path[0] != '/' && !IsDrive(path.data(), confined));
    Check((path[confined - 1] == '/') == directory);
    const int32_t end = directory ? confined - 1 : confined;
    int32_t start = 0;
    while (start <= end) {
        int32_t stop = start;
        while (stop < end && path[stop] != '/') ++stop;
        const int32_t part = stop - start;
        Check(part > 0);
        Check(!(part == 1 && path[start] == '.'));
        Check(!(part == 2 && path[start] == '.' && path[start + 1] == '.'));
        CheckMend(path.data() + start, part, slack);
        start = stop + 1;
    }
    return 0;
}
