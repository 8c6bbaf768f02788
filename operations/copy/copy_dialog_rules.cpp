/*
 * Computes the attribute buttons' codes and marks, the archive-type target text and the tail
 * shared by several paths. The button functions keep no state: each takes the change word and
 * finds its field through AttributeButtonShift. TrailingPathPart works in the caller's buffer,
 * which must outlive it and holds the result after the last Meet.
 */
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
    // Masking code keeps an oversized value from reaching bits above the button's own four.
    return ((word & ~(kCodeMask << shift)) | ((code & kCodeMask) << shift)) & ~kLowHalf;
}

uint32_t AdvanceAttributeButton(uint32_t word, int32_t button) {
    const uint32_t code = AttributeButtonCode(word, button);
    return WithAttributeButtonCode(word, button, code + 1 < kCodeCount ? code + 1 : kAttributeKeep);
}

char AttributeButtonMark(uint32_t word, int32_t button) {
    const uint32_t code = AttributeButtonCode(word, button);
    // Button 2 with code 2 reads index 2 * 3 + 2 = 8, the 'S'; a code of 3 or more shows the keep
    // mark.
    return kMarks[button * kCodeCount + (code < kCodeCount ? code : kAttributeKeep)];
}

int ArchiveTypeTarget(const char* target, bool valid, const char* suffix, char dot, char* out, int32_t outSize) {
    int32_t length = static_cast<int32_t>(strlen(target));
    if (valid && length > 2) {
        // The ':' has to go first, or the scan for start would stop at it and find an empty last
        // component. "C:\x.zip" with '.' and ".rar" gives start 3, length 4 and "C:\x.rar".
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
    // The extra 1 is the terminating zero; on 0 nothing has been written to out.
    if (length + suffixLength + 1 > outSize) return 0;
    memcpy(out, target, length);
    memcpy(out + length, suffix, suffixLength + 1);
    return 1;
}

TrailingPathPart::TrailingPathPart(const char* firstDirectory, char* out, int32_t outSize)
    : part_(out), length_(0) {
    const int32_t length = static_cast<int32_t>(strlen(firstDirectory));
    length_ = length < outSize ? length : outSize - 1;
    memcpy(part_, firstDirectory, length_);
    part_[length_] = 0;
    // A part must begin with '\\' to be rebuilt below the target.
    if (length_ > 0 && part_[0] != '\\') DropFirstComponent();
    // The root alone leaves nothing to rebuild.
    if (length_ == 1) length_ = 0;
    part_[length_] = 0;
}

void TrailingPathPart::DropFirstComponent() {
    const char* next = length_ > 1 ? strchr(part_ + 1, '\\') : nullptr;
    if (!next) {
        length_ = 0;
    } else {
        length_ -= static_cast<int32_t>(next - part_);
        // The ranges may overlap, hence memmove. "\a\b" has its next '\' at 2, so length 4 becomes
        // 2 and "\b" stays.
        memmove(part_, next, length_);
    }
    part_[length_] = 0;
}

void TrailingPathPart::Meet(const char* directory) {
    // The comparison is bytewise, so case counts. Part "\a\b\c" against "\x\c" shrinks to "\b\c"
    // for length, then to "\c", which matches; an empty part ends the loop at the latest.
    const int32_t length = static_cast<int32_t>(strlen(directory));
    while (length_ > 0 && (length < length_ || memcmp(directory + length - length_, part_, length_) != 0))
        DropFirstComponent();
}
