#include "foundation/text/builtin_texts.h"

#include <cstddef>
#include <cstring>

#include "foundation/text/rc_string.h"

namespace {

// A text in the form of a string block: the count word, then the characters.
// The blocks are constant: a write through a shared text faults at once.
template <size_t N>
struct StaticText {
    uint32_t count;
    char text[N];
};

#define VEL_TEXT_NAME2(line) g_BuiltinText##line
#define VEL_TEXT_NAME(line) VEL_TEXT_NAME2(line)

#define VEL_TEXT(id, wording)                                                      \
    static_assert((id) >= 0 && (id) < kTextCount, "text id out of range");        \
    const StaticText<sizeof(wording)> VEL_TEXT_NAME(__LINE__) = {kRcStringStaticMark | 1, \
                                                                  wording};
#include "foundation/text/builtin_texts.inc"
#undef VEL_TEXT

struct TextEntry {
    int id;
    const char* wording;
};

// The same lines again, so __LINE__ names the block of each.
const TextEntry kTexts[] = {
#define VEL_TEXT(id, wording) {id, VEL_TEXT_NAME(__LINE__).text},
#include "foundation/text/builtin_texts.inc"
#undef VEL_TEXT
};

#undef VEL_TEXT_NAME
#undef VEL_TEXT_NAME2

static_assert(offsetof(StaticText<1>, text) == kRcStringCountBytes,
              "the count word must sit right before the text");

struct TextIndex {
    bool built;
    const char* wording[kTextCount];
    int32_t length[kTextCount];
};
TextIndex g_Index;

// The inc file lists texts in any order; the index is made once. With an id
// listed twice the first wording counts (the inventory test refuses doubles).
const TextIndex& Index() {
    if (!g_Index.built) {
        for (const TextEntry& entry : kTexts) {
            if (g_Index.wording[entry.id]) continue;
            g_Index.wording[entry.id] = entry.wording;
            g_Index.length[entry.id] = int32_t(strlen(entry.wording));
        }
        g_Index.built = true;
    }
    return g_Index;
}

}  // namespace

const char* LookUpText(int id) {
    if (id < 0 || id >= kTextCount) return nullptr;
    return Index().wording[id];
}

int32_t LookUpTextLength(int id) {
    if (id < 0 || id >= kTextCount) return 0;
    return Index().length[id];
}
