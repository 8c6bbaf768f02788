/*
 * Works on bare bytes and explicit lengths to split, shorten and compare paths that may hold
 * container roots. It has no state and allocates nothing. The helpers return -1 when a character
 * is not found, and the public functions turn that into a length of 0 where they answer lengths.
 */
#include "windows/selection/selection_path_rules.h"

namespace {

constexpr int32_t kDriveLength = 2;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsInColon(const char* path, int32_t length) { return length > 0 && path[length - 1] == ':'; }

int32_t LastBackslashBefore(const char* path, int32_t end) {
    for (int32_t i = end - 1; i >= 0; --i)
        if (path[i] == '\\') return i;
    return -1;
}

}  // namespace

int32_t FindColonFrom(const char* path, int32_t length, int32_t from) {
    for (int32_t i = from < 0 ? 0 : from; i < length; ++i)
        if (path[i] == ':') return i;
    return -1;
}

SelectionUpStep ChooseUpStep(const char* path, int32_t length) {
    // The length test comes first because "C:" also ends in a colon and would otherwise pass for a
    // container root.
    if (length <= kDriveLength) return SelectionUpStep::kDefaultRoot;
    if (EndsInColon(path, length)) return SelectionUpStep::kContainerDirectory;
    return SelectionUpStep::kParentDirectory;
}

int32_t ContainerDirectoryLength(const char* root, int32_t length) {
    const int32_t fileLength = EndsInColon(root, length) ? length - 1 : length;
    const int32_t slash = LastBackslashBefore(root, fileLength);
    return slash < 0 ? 0 : slash;
}

int32_t NamedEntrySpan(const char* path, int32_t length, const char* directory, int32_t directoryLength,
                       int32_t* start) {
    *start = 0;
    // The length is checked before path[directoryLength] is read. For "C:\A" under "C:", 4 > 3
    // holds, so the name starts at 3 with length 1.
    if (length <= directoryLength + 1 || path[directoryLength] != '\\') return 0;
    for (int32_t i = 0; i < directoryLength; ++i)
        if (Upper(path[i]) != Upper(directory[i])) return 0;
    const int32_t first = directoryLength + 1;
    int32_t end = first;
    while (end < length && path[end] != '\\' && path[end] != ':') ++end;
    *start = first;
    return end - first;
}

bool RemembersDirectoryPart(int32_t requestKind, const char* path, int32_t length) {
    // The directory request, -9037, also lies at or below -9000, so it must be excluded by name.
    const bool fileRequest = requestKind == kSelectionFileKind ||
                             (requestKind <= kSelectionFixedKindLimit && requestKind != kSelectionDirectoryRequest);
    return fileRequest && !EndsInColon(path, length);
}
