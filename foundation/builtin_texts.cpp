/*
 * Turns the included entry list into a constant array and finds a wording by scanning it for the
 * id.
 */
#include "foundation/builtin_texts.h"

namespace {

struct TextEntry {
    int id;
    const char* wording;
};

const TextEntry kTexts[] = {
#define VEL_TEXT(id, wording) {id, wording},
#include "foundation/builtin_texts.inc"
#undef VEL_TEXT
};

}  // namespace

const char* LookUpText(int id) {
    for (const TextEntry& entry : kTexts) {
        if (entry.id == id) return entry.wording;
    }
    return nullptr;
}
