/*
 * Turns INI keys into bits of one option word and back through a single table, so reading and
 * writing use the same keys. What is read passes through the forcing rule before it is returned,
 * while writing stores the word as it is given.
 */
#include "corvex/program/converter_options.h"

#include <windows.h>

#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"

namespace {

constexpr const char kIniFile[] = "CORVEX.INI";
constexpr const char kSection[] = "Options";

struct OptionKey {
    const char* key;
    uint32_t bit;
    bool onByDefault;
};

// The order in which the keys are written back.
constexpr OptionKey kKeys[] = {
    {"ForPrint", kOptionForPrint, true},   {"NoShg", kOptionNoShg, false},
    {"SplitRtf", kOptionSplitRtf, false},  {"PageBreak", kOptionPageBreak, false},
    {"EwSupport", kOptionEwSupport, true}, {"Jumps", kOptionJumps, false},
    {"PageLinks", kOptionPageLinks, false}, {"Index", kOptionIndex, true},
    {"Toc", kOptionToc, true},             {"Localize", kOptionLocalize, false},
};

// The picture-embedding and first-pass bits have no key in the table, so a word that was read can
// get them only from the forcing rule.
constexpr uint32_t kPrintingSet = kOptionNoShg | kOptionEmbedPictures | kOptionForPrint;
constexpr uint32_t kRecompilationSet = kOptionFirstPass | kOptionPageBreak | kOptionJumps;
constexpr uint32_t kPrintingOnly = kOptionEwSupport | kOptionPageLinks | kOptionToc | kOptionIndex;

}  // namespace

uint32_t ApplyForcingRule(uint32_t options) {
    if (options & kOptionForPrint) return (options | kPrintingSet) & ~static_cast<uint32_t>(kOptionLocalize);
    // Bits in neither set pass through: a word with kOptionToc and kOptionNoShg loses the first
    // and keeps the second.
    return (options | kRecompilationSet) & ~kPrintingOnly;
}

uint32_t ReadConverterOptions() {
    uint32_t options = 0;
    // The default counts only when the key is missing. A value that is not a number reads as 0 and
    // turns the option off.
    for (const OptionKey& key : kKeys)
        if (GetPrivateProfileIntA(kSection, key.key, key.onByDefault ? 1 : 0, kIniFile) != 0) options |= key.bit;
    return ApplyForcingRule(options);
}

void WriteConverterOptions(uint32_t options) {
    for (const OptionKey& key : kKeys)
        WritePrivateProfileStringA(kSection, key.key, (options & key.bit) ? "1" : "0", kIniFile);
}

bool ConversionEndBeeps() {
    return GetPrivateProfileIntA(kSection, "MessageBeep", 1, kIniFile) != 0;
}
