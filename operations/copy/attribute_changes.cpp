/*
 * Applies a packed word of four-bit codes to file attribute bits, one code each for read-only,
 * archive, system and hidden.
 */
#include "operations/copy/attribute_changes.h"

namespace {

struct AttributeCode {
    int shift;
    int32_t bit;
};

constexpr AttributeCode kCodes[] = {
    {kAttributeShiftReadOnly, 0x01},
    {kAttributeShiftArchive, 0x20},
    {kAttributeShiftSystem, 0x04},
    {kAttributeShiftHidden, 0x02},
};

}  // namespace

int32_t ApplyAttributeChanges(int32_t attributes, uint32_t changeWord) {
    for (const AttributeCode& code : kCodes) {
        const uint32_t value = (changeWord >> code.shift) & 0xf;
        // A code that is neither clear nor set leaves its bit as it was.
        if (value == kAttributeClear) attributes &= ~code.bit;
        if (value == kAttributeSet) attributes |= code.bit;
    }
    return attributes;
}
