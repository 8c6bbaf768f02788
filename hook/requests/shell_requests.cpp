/*
 * Builds menu requests and checks the sizes and layouts of received ones. A sender takes the
 * length from ShellMenuRequestBytes and gives WriteShellMenuRequest a buffer of that length. A
 * receiver tests the declared size first, then lets ParseShellMenuRequest split its own copy into
 * parts. The two walks step through those parts afterwards; FurtherNameWalk relies on the
 * terminators the parser has found, so it must not run on unparsed bytes.
 */
#include "hook/requests/shell_requests.h"

#include <cstring>

int32_t ShellMenuRequestBytes(size_t verbLength, int64_t itemsLength) {
    // A huge verb length is turned away before the cast to int64_t, where it could become
    // negative.
    if (itemsLength < 1 || verbLength > size_t(kMaxMenuRequestBytes)) return 0;
    const int64_t bytes = kMenuRequestHeadBytes + int64_t(verbLength) + 1 + itemsLength;
    if (bytes < kMinMenuRequestBytes || bytes > kMaxMenuRequestBytes) return 0;
    return int32_t(bytes);
}

void WriteShellMenuRequest(uint8_t* out, int32_t csidl, const char* verb, size_t verbLength, const char* items,
                           int32_t itemsLength) {
    std::memcpy(out, &csidl, kMenuRequestHeadBytes);
    std::memcpy(out + kMenuRequestHeadBytes, verb, verbLength);
    // The parser takes the first NUL as the verb's end, so the verb itself must hold none; the
    // sender's strlen sees to that.
    out[kMenuRequestHeadBytes + verbLength] = 0;
    std::memcpy(out + kMenuRequestHeadBytes + verbLength + 1, items, size_t(itemsLength));
}

ShellRequestVerdict CheckMenuRequestSize(int64_t declaredBytes, uint64_t viewBytes) {
    if (declaredBytes < kMinMenuRequestBytes || declaredBytes > kMaxMenuRequestBytes) return kRequestBadSize;
    if (viewBytes < uint64_t(declaredBytes)) return kRequestShortView;
    return kRequestAccepted;
}

namespace {

// Every component of the first item's path names something.
ShellRequestVerdict CheckFolderPath(const char* path, int32_t length) {
    FolderPathWalk walk(path, length);
    FolderPathComponent component;
    bool first = true;
    // The path "C:\a\\" gives lengths 3, 1 and 0, and the 0 is refused; a leading lone backslash
    // has length 1 and counts as empty too.
    while (walk.Next(&component)) {
        // The first component carries its backslash.
        if (component.length <= (first ? 1 : 0)) return kRequestEmptyName;
        first = false;
    }
    return kRequestAccepted;
}

}  // namespace

ShellRequestVerdict ParseShellMenuRequest(const uint8_t* bytes, int32_t size, ShellMenuRequestParts* parts) {
    if (size < kMinMenuRequestBytes || size > kMaxMenuRequestBytes) return kRequestBadSize;
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* end = text + size;
    const char* verb = text + kMenuRequestHeadBytes;
    const char* verbEnd = static_cast<const char*>(std::memchr(verb, 0, size_t(end - verb)));
    if (!verbEnd) return kRequestVerbUnterminated;
    const char* items = verbEnd + 1;
    if (items == end) return kRequestNoItems;
    // Results gather here and reach the caller's struct only on acceptance, so a refused request
    // leaves that struct as it was.
    ShellMenuRequestParts found = {};
    std::memcpy(&found.csidl, bytes, kMenuRequestHeadBytes);
    found.verb = verb;
    found.folderPath = items;
    const char* folderEnd = static_cast<const char*>(std::memchr(items, 0, size_t(end - items)));
    if (!folderEnd) return kRequestFolderUnterminated;
    found.folderPathLength = int32_t(folderEnd - items);
    // A lone NUL names the special folder; any other first item is a path
    // closed by a backslash.
    if (found.folderPathLength == 0) {
        // The special folder's NUL must be the request's last byte: further names cannot follow
        // it, and the loop below then runs zero times.
        if (folderEnd + 1 != end) return kRequestFolderUnterminated;
    } else {
        if (items[found.folderPathLength - 1] != '\\') return kRequestFolderUnterminated;
        const ShellRequestVerdict pathVerdict = CheckFolderPath(items, found.folderPathLength);
        if (pathVerdict != kRequestAccepted) return pathVerdict;
    }
    found.names = folderEnd + 1;
    found.namesLength = int32_t(end - found.names);
    // Each search is bounded by end, and name lands exactly on end once the last name is closed.
    // With "a", NUL, "b", NUL the count is 2; without the final NUL the second search fails.
    for (const char* name = found.names; name < end;) {
        const char* nameEnd = static_cast<const char*>(std::memchr(name, 0, size_t(end - name)));
        if (!nameEnd) return kRequestNameUnterminated;
        if (nameEnd == name) return kRequestEmptyName;
        ++found.nameCount;
        name = nameEnd + 1;
    }
    *parts = found;
    return kRequestAccepted;
}

ShellRequestVerdict CheckStreamRequestSize(int64_t streamBytes, uint64_t viewBytes) {
    // Head and stream must fit the 32-bit size they travel in, so the sum
    // is checked before it is formed.
    if (streamBytes <= 0 || streamBytes > INT32_MAX - kStreamRequestHeadBytes) return kRequestBadSize;
    // An 8-byte head leaves room for at most 2147483639 stream bytes, so this total fits 32 bits.
    const int64_t total = streamBytes + kStreamRequestHeadBytes;
    if (uint64_t(total) > viewBytes) return kRequestShortView;
    return kRequestAccepted;
}

// Clamps before narrowing: 4294967297 becomes 20, where a plain cast would give 1.
int32_t ClampSkipCount(int64_t count) {
    if (count < 0) return 0;
    if (count > kMaxSkipWindows) return kMaxSkipWindows;
    return int32_t(count);
}

bool WideNameFits(int64_t wideCharsWithNul) { return wideCharsWithNul > 0 && wideCharsWithNul <= kMaxWideNameChars; }

bool FolderPathWalk::Next(FolderPathComponent* component) {
    if (position_ >= length_) return false;
    const char* start = path_ + position_;
    const char* backslash = static_cast<const char*>(std::memchr(start, '\\', size_t(length_ - position_)));
    // A component without a backslash behind it is not parsed.
    if (!backslash) {
        position_ = length_;
        return false;
    }
    component->text = start;
    // Only the first component starts at position 0 and gains its backslash: "C:\Dir\a.txt\" gives
    // "C:\" with 3, "Dir" with 3 and "a.txt" with 5.
    component->length = int32_t(backslash - start) + (position_ == 0 ? 1 : 0);
    position_ = int32_t(backslash - path_) + 1;
    return true;
}

bool FurtherNameWalk::Next(const char** name, int32_t* length) {
    if (left_ <= 0) return false;
    // This search has no bound of its own and needs names the parser accepted. For "ab" and "c"
    // with their NULs, left_ goes from 5 to 2 to 0.
    const size_t nameLength = std::strlen(names_);
    *name = names_;
    *length = int32_t(nameLength);
    names_ += nameLength + 1;
    left_ -= int32_t(nameLength) + 1;
    return true;
}
