// Reads the module description of a 16-bit executable from arbitrary bytes.
// The description is never longer than its limit, ends where the reader
// says, and holds no terminator inside. Any crash, sanitizer report or
// abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/programs/ne_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) return 0;
    char description[kMaxModuleDescription + 1];
    const size_t length = ReadNeModuleDescriptionFromMemory(data, size, description);
    if (length > kMaxModuleDescription) abort();
    if (description[length] != '\0') abort();
    return 0;
}
