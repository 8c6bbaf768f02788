#include "companions/setup/remove_log.h"

#include <cstring>

#include "foundation/system/byte_order.h"

namespace {

constexpr size_t kCreatedDirectoryOffset = 4;
// The older version's own removal shortcut marks its group's folder.
const char kOldRemovalLink[] = "\\Velwin Entfernen.lnk";

struct KindTag {
    const char* kind;
    const char* tag;
};
const KindTag kClassKinds[] = {{".ARJ", "ARJ"}, {".RAR", "RAR"}, {".ZIP", "ZIP"}, {".VEL", "VEL"}};

// The position of pattern inside text[0, length), or -1.
int32_t FindIn(const char* text, int32_t length, const char* pattern) {
    const int32_t patternLength = static_cast<int32_t>(strlen(pattern));
    for (int32_t i = 0; i + patternLength <= length; ++i) {
        if (memcmp(text + i, pattern, static_cast<size_t>(patternLength)) == 0) return i;
    }
    return -1;
}

// Adds one record unless its text does not fit; only memory fails the run.
bool AddFitting(RemoveRecordList* records, const char* tag, const char* payload, int32_t length) {
    return records->Add(tag, payload, length) || !records->OutOfMemory();
}

bool ConvertRecord(const uint8_t* record, RemoveRecordList* records) {
    const char* path = reinterpret_cast<const char*>(record);
    const uint8_t* pathEnd = static_cast<const uint8_t*>(memchr(record, 0, kRemoveRecordSize));
    if (pathEnd == nullptr) return true;
    const int32_t pathLength = static_cast<int32_t>(pathEnd - record);
    const uint8_t* kindStart = pathEnd + 1;
    const size_t kindRoom = static_cast<size_t>(record + kRemoveRecordSize - kindStart);
    if (kindRoom == 0 || memchr(kindStart, 0, kindRoom) == nullptr) return true;
    const char* kind = reinterpret_cast<const char*>(kindStart);
    if (strcmp(kind, "FILE") == 0) {
        // The pair goes in whole or not at all: a folder record without its
        // shortcut record would point at nothing the log named.
        const int32_t removal = FindIn(path, pathLength, kOldRemovalLink);
        if (pathLength + kRemoveTagSize > kRemoveTextMax) return true;
        if (!AddFitting(records, "LNK", path, pathLength)) return false;
        return removal < 0 || AddFitting(records, "LND", path, removal);
    }
    if (strcmp(kind, "DIR") == 0) return AddFitting(records, "GRP", path, pathLength);
    for (const KindTag& pair : kClassKinds) {
        if (strcmp(kind, pair.kind) == 0) return AddFitting(records, pair.tag, path, pathLength);
    }
    return true;
}

}  // namespace

bool ConvertRemoveLog(const uint8_t* log, size_t size, const char* targetDir, RemoveRecordList* records) {
    if (size < static_cast<size_t>(kRemoveLogHeaderSize)) return true;
    if (ReadLe32(log + kCreatedDirectoryOffset) != 0) {
        if (!AddFitting(records, "DIR", targetDir, static_cast<int32_t>(strlen(targetDir)))) return false;
    }
    const size_t count = (size - kRemoveLogHeaderSize) / kRemoveRecordSize;
    for (size_t i = 0; i < count; ++i) {
        if (!ConvertRecord(log + kRemoveLogHeaderSize + i * kRemoveRecordSize, records)) return false;
    }
    return true;
}
