#pragma once
#include <cstdint>
// The copy dialog's small rules that need no window: the attribute buttons'
// codes and labels, and the target the archive-type menu makes. Plain text
// in and out, so that they are tested on their own.

// The attribute buttons in their order (read-only, hidden, system, archive)
// and the shift of each one's code in the attribute change word.
constexpr int32_t kAttributeButtonCount = 4;
int32_t AttributeButtonShift(int32_t button);

// The code of one button (0 keep, 1 clear, 2 set).
uint32_t AttributeButtonCode(uint32_t word, int32_t button);
// The word with the button's code replaced; bits 0-15 always end up 0.
uint32_t WithAttributeButtonCode(uint32_t word, int32_t button, uint32_t code);
// A plain click: keep, clear, set, keep ...
uint32_t AdvanceAttributeButton(uint32_t word, int32_t button);
// The character after the button's prefix: '?' keep, '-' clear, the letter
// (R, H, S, A) set.
char AttributeButtonMark(uint32_t word, int32_t button);

// The target field after the archive-type menu chose suffix, outside
// properties mode. target is the normalised field text; valid says it is a
// valid composite path. A valid path longer than two characters loses a
// trailing ':' and, when its last component holds dot, everything from the
// last dot of that component; then the suffix is appended. out receives at
// most outSize bytes with the terminating zero; 0 when it does not fit.
int ArchiveTypeTarget(const char* target, bool valid, const char* suffix, char dot, char* out, int32_t outSize);

// The common trailing part of source directories (each beginning with '\'):
// it starts as the first directory; for each other directory, while that
// one does not end with the part, the part loses its first component. The
// result begins with '\' or is empty. out holds at least outSize bytes.
class TrailingPathPart {
public:
    TrailingPathPart(const char* firstDirectory, char* out, int32_t outSize);
    void Meet(const char* directory);

private:
    void DropFirstComponent();

    char* part_;
    int32_t length_;
};
