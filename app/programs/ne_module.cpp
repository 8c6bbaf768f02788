/*
 * Finds and copies the description text of a 16-bit executable in at most four small reads through
 * the caller's callback. The DOS header leads to the new header, whose entry table offset and
 * length give the place just behind that table. There a length byte precedes the characters. Any
 * failed step ends with length 0 and an empty text.
 */
#include "app/programs/ne_module.h"

#include <cstring>

namespace {

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

struct MemoryBytes {
    const uint8_t* data;
    size_t size;
};

bool ReadMemory(void* context, uint32_t offset, uint8_t* buffer, uint32_t count) {
    const MemoryBytes& memory = *static_cast<const MemoryBytes*>(context);
    // Testing the offset first keeps the subtraction from wrapping: with size 100 and offset 90, a
    // count of 10 passes and 11 fails.
    if (offset > memory.size || count > memory.size - offset) return false;
    if (count) std::memcpy(buffer, memory.data + offset, count);
    return true;
}

// Where the description's length byte lies; 0 when the headers say the file
// is no 16-bit executable (0 is never a valid place: the DOS header is there).
uint32_t DescriptionOffset(const ExecutableBytes& bytes) {
    uint8_t dos[kDosHeaderBytes];
    if (!bytes.read(bytes.context, 0, dos, kDosHeaderBytes)) return 0;
    if (Word(dos) != kDosSignature) return 0;
    if (Word(dos + kRelocationOffsetAt) < kMinRelocationOffset) return 0;
    const uint32_t newHeader = Word(dos + kNewHeaderOffsetAt);
    uint8_t header[kNewHeaderBytes];
    if (!bytes.read(bytes.context, newHeader, header, kNewHeaderBytes)) return 0;
    if (header[0] != 'N' || header[1] != 'E') return 0;
    // Three 16-bit values: the sum cannot pass 32 bits.
    return newHeader + Word(header + kEntryTableOffsetAt) + Word(header + kEntryTableLengthAt);
}

}  // namespace

size_t ReadNeModuleDescription(const ExecutableBytes& bytes, char* description) {
    description[0] = '\0';
    const uint32_t offset = DescriptionOffset(bytes);
    if (offset == 0) return 0;
    uint8_t length = 0;
    if (!bytes.read(bytes.context, offset, &length, 1)) return 0;
    if (length == 0) return 0;
    if (!bytes.read(bytes.context, offset + 1, reinterpret_cast<uint8_t*>(description), length)) {
        // A failed read may already have written some characters, so the text is emptied again.
        description[0] = '\0';
        return 0;
    }
    // The length byte is at most 255, so the NUL lands within the caller's 256 bytes.
    description[length] = '\0';
    return length;
}

size_t ReadNeModuleDescriptionFromMemory(const uint8_t* data, size_t size, char* description) {
    MemoryBytes memory = {data, size};
    return ReadNeModuleDescription(ExecutableBytes{ReadMemory, &memory}, description);
}
