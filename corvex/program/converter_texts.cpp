/*
 * Loads strings and resource ids by language, adding one shared offset to each English id. The
 * offset is 0, meaning English, until ChooseLanguage has found "DEU".
 */
#include "corvex/program/converter_texts.h"

#include <windows.h>

#include "corvex/program/converter_resource_ids.h"

namespace {

constexpr int kLanguageCapacity = 9;  // eight characters and the NUL

int g_languageOffset = 0;

}  // namespace

void ChooseLanguage() {
    char language[kLanguageCapacity];
    GetProfileStringA("Intl", "sLanguage", "ENG", language, sizeof language);
    g_languageOffset = lstrcmpiA(language, "DEU") == 0 ? CORVEX_GERMAN_OFFSET : 0;
}

int LocalId(int englishId) {
    return englishId + g_languageOffset;
}

const char* LoadText(int englishId) {
    static char buffers[2][kConverterTextBytes];
    static int next = 0;
    char* text = buffers[next];
    // Switches between 0 and 1, so a returned text survives one more call and is overwritten by
    // the second. Callers that need it longer must copy it.
    next ^= 1;
    if (LoadStringA(GetModuleHandleA(nullptr), LocalId(englishId), text, kConverterTextBytes) <= 0)
        lstrcpynA(text, "String Id not found", kConverterTextBytes);
    return text;
}
