// Reads arbitrary bytes as a request that another process posted to the
// taskbar: the first 16 bytes are a claimed stream size and the bytes a
// mapping claims to hold, the rest a menu request. An accepted request must
// keep every string and name inside its bytes; an accepted stream size must
// fit its mapping with the head. Any crash, sanitizer report or abort is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hook/requests/request_forms.h"
#include "hook/requests/shell_requests.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

bool Inside(const char* text, int64_t length, const std::vector<uint8_t>& bytes) {
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    return text >= begin && length >= 0 && text + length <= begin + bytes.size();
}

void CheckMenuRequest(const std::vector<uint8_t>& bytes) {
    ShellMenuRequestParts parts;
    if (ParseShellMenuRequest(bytes.data(), int32_t(bytes.size()), &parts) != kRequestAccepted) return;
    Check(bytes.size() >= size_t(kMinMenuRequestBytes) && bytes.size() <= size_t(kMaxMenuRequestBytes));
    Check(Inside(parts.verb, int64_t(std::strlen(parts.verb)) + 1, bytes));
    Check(Inside(parts.folderPath, parts.folderPathLength + 1, bytes));
    Check(parts.folderPath[parts.folderPathLength] == 0);
    Check(parts.folderPathLength == 0 || parts.folderPath[parts.folderPathLength - 1] == '\\');
    FolderPathWalk walk(parts.folderPath, parts.folderPathLength);
    FolderPathComponent component;
    bool first = true;
    while (walk.Next(&component)) {
        Check(Inside(component.text, component.length, bytes));
        Check(component.length > (first ? 1 : 0));
        first = false;
    }
    FurtherNameWalk names(parts);
    const char* name;
    int32_t length;
    int32_t count = 0;
    while (names.Next(&name, &length)) {
        Check(length > 0 && Inside(name, length + 1, bytes) && name[length] == 0);
        ++count;
    }
    Check(count == parts.nameCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16 || size > (1u << 20)) return 0;
    int64_t stream;
    uint64_t view;
    std::memcpy(&stream, data, 8);
    std::memcpy(&view, data + 8, 8);
    if (CheckStreamRequestSize(stream, view) == kRequestAccepted)
        Check(stream > 0 && stream <= INT32_MAX - kStreamRequestHeadBytes &&
              uint64_t(stream) + kStreamRequestHeadBytes <= view);
    const int32_t skip = ClampSkipCount(stream);
    Check(skip >= 0 && skip <= kMaxSkipWindows);
    const int32_t value = int32_t(uint32_t(uint64_t(stream)));
    const ShellRequestForm form = ClassifyShellRequest(value, view & 1);
    Check(form != kShellRequestMenu || value < 0);
    Check(form != kShellRequestDrag || value > 0);
    // Copied as the hook copies a mapping: the checks read own memory.
    const std::vector<uint8_t> request(data + 16, data + size);
    CheckMenuRequest(request);
    return 0;
}
