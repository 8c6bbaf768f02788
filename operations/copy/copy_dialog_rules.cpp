#include "operations/copy/copy_dialog_rules.h"

#include <cstring>

#include "operations/copy/attribute_changes.h"

namespace {

constexpr uint32_t kCodeMask = 0xF;
constexpr uint32_t kCodeCount = 3;
constexpr uint32_t kLowHalf = 0xFFFF;
// Three marks per button: keep, clear, set.
constexpr char kMarks[] = "?-R?-H?-S?-A";

}  // namespace

int32_t AttributeButtonShift(int32_t button) {
    static const int32_t kShifts[kAttributeButtonCount] = {kAttributeShiftReadOnly, kAttributeShiftHidden,
                                                            kAttributeShiftSystem, kAttributeShiftArchive};
    return kShifts[button];
}

uint32_t AttributeButtonCode(uint32_t word, int32_t button) {
    return (word >> AttributeButtonShift(button)) & kCodeMask;
}

uint32_t WithAttributeButtonCode(uint32_t word, int32_t button, uint32_t code) {
    const int32_t shift = AttributeButtonShift(button);
    return ((word & ~(kCodeMask << shift)) | ((code & kCodeMask) << shift)) & ~kLowHalf;
}

uint32_t AdvanceAttributeButton(uint32_t word, int32_t button) {
    const uint32_t code = AttributeButtonCode(word, button);
    return WithAttributeButtonCode(word, button, code + 1 < kCodeCount ? code + 1 : kAttributeKeep);
}

char AttributeButtonMark(uint32_t word, int32_t button) {
    const uint32_t code = AttributeButtonCode(word, button);
    return kMarks[button * kCodeCount + (code < kCodeCount ? code : kAttributeKeep)];
}

int ArchiveTypeTarget(const char* target, bool valid, const char* suffix, char dot, char* out, int32_t outSize) {
    int32_t length = static_cast<int32_t>(strlen(target));
    if (valid && length > 2) {
        if (target[length - 1] == ':') --length;
        int32_t start = length;
        while (start > 0 && target[start - 1] != '\\' && target[start - 1] != ':') --start;
        for (int32_t i = length - 1; i >= start; --i) {
            if (target[i] == dot) {
                length = i;
                break;
            }
        }
    }
    const int32_t suffixLength = static_cast<int32_t>(strlen(suffix));
    if (length + suffixLength + 1 > outSize) return 0;
    memcpy(out, target, length);
    memcpy(out + length, suffix, suffixLength + 1);
    return 1;
}
