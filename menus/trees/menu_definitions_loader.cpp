/*
 * Reads stored menu definitions into plain records and repairs what cannot be kept as stored.
 * LoadMenuDefinitionRecords walks the numbered sections, reads each into a record, appends it to
 * the array and deletes the section from the source. Once all records are in memory, two passes
 * work on the names: repeated ones are numbered, then the language rule is applied to the built-in
 * ones. The caller must have called Init on the LoadedDefinitions before loading and frees them
 * with Free.
 */
#include "menus/trees/menu_definitions_loader.h"

#include <cstring>

#include "menus/trees/builtin_menus.h"
#include "menus/trees/menu_name_rules.h"

namespace {

constexpr int32_t kFirstCapacity = 8;

// Goes by the length, so the source needs no terminating NUL. A length of 0 gives an owned empty
// string without reading text.
OwnedText CopyText(const char* text, int32_t length) {
    OwnedText copy = {new char[size_t(length) + 1], length};
    if (length > 0) memcpy(copy.text, text, size_t(length));
    copy.text[length] = '\0';
    return copy;
}

void FreeText(OwnedText* text) {
    delete[] text->text;
    text->text = nullptr;
    text->length = 0;
}

bool SameText(const OwnedText& a, const char* text, int32_t length) {
    return a.length == length && memcmp(a.text, text, size_t(length)) == 0;
}

void AppendDefinition(LoadedDefinitions* definitions, const LoadedDefinition& definition) {
    if (definitions->count == definitions->capacity) {
        // Capacity runs 8, 16, 32 and so on.
        const int32_t grown = definitions->capacity < kFirstCapacity ? kFirstCapacity : definitions->capacity * 2;
        auto* larger = new LoadedDefinition[size_t(grown)];
        if (definitions->count > 0)
            memcpy(larger, definitions->items, sizeof(LoadedDefinition) * size_t(definitions->count));
        // The bytewise copy handed the name, mask and entry pointers to the new array, so only the
        // old array is freed and not what its records point to. This holds only while
        // LoadedDefinition has no destructor and can be copied as bytes.
        delete[] definitions->items;
        definitions->items = larger;
        definitions->capacity = grown;
    }
    definitions->items[definitions->count++] = definition;
}

// Masks up to the first missing key (or the count); true when one was
// missing.
bool ReadMasks(MenuStoreSource& source, const MenuStoreNames& names, const char* section, int32_t count,
               LoadedDefinition* definition) {
    // The capacity is not stored in the definition, so the definition must come in without masks,
    // as ReadMenuDefinitionRecord prepares it. The array grows with the masks actually found, so a
    // huge stored count reserves nothing in advance.
    int32_t capacity = 0;
    StoreName key;
    for (int32_t j = 0; j < count; ++j) {
        StoreText value;
        if (!key.Compose(names.maskPrefix, j) || !source.FindValue(section, key.CStr(), &value)) return true;
        if (definition->maskCount == capacity) {
            capacity = capacity < kFirstCapacity ? kFirstCapacity : capacity * 2;
            auto* larger = new OwnedText[size_t(capacity)];
            if (definition->maskCount > 0)
                memcpy(larger, definition->masks, sizeof(OwnedText) * size_t(definition->maskCount));
            delete[] definition->masks;
            definition->masks = larger;
        }
        definition->masks[definition->maskCount++] = CopyText(value.text, value.length);
    }
    return false;
}

}  // namespace

bool ReadMenuDefinitionRecord(MenuStoreSource& source, const MenuStoreNames& names, const char* section,
                              MenuEntryMaker& maker, LoadedDefinition* definition) {
    bool repaired = false;
    // The record may arrive uninitialized, as it does from LoadMenuDefinitionRecords, so its
    // fields are set before the masks and the tree are read into it.
    definition->masks = nullptr;
    definition->maskCount = 0;
    definition->entries.Init();
    int32_t maskCount = 0;
    if (!ReadStoreNumber(source, section, names.maskCountKey, 0, INT32_MAX, &maskCount)) {
        maskCount = 0;
        repaired = true;
    }
    if (ReadMasks(source, names, section, maskCount, definition)) repaired = true;
    const TreeLoadResult tree = LoadMenuTreeEntries(source, names, section, maker, &definition->entries);
    if (tree == TreeLoadResult::kMissing) {
        RepairMenuTreeShape(&definition->entries, maker);
        repaired = true;
    } else if (tree == TreeLoadResult::kRepaired) {
        repaired = true;
    }
    StoreText name = {"", 0};
    // A missing name is treated as an empty one, for which NormalizeMenuName puts in
    // names.unnamedMenu.
    if (!source.FindValue(section, names.nameKey, &name)) name = StoreText{"", 0};
    bool renamed = false;
    definition->name = NormalizeMenuName(name.text, name.length, names.unnamedMenu, &renamed);
    return repaired || renamed;
}

namespace {

bool NameTaken(const LoadedDefinitions& definitions, const char* text, int32_t length, int32_t except) {
    for (int32_t i = 0; i < definitions.count; ++i) {
        if (i != except && SameText(definitions.items[i].name, text, length)) return true;
    }
    return false;
}

int32_t BitCount(uint32_t bits) {
    int32_t count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0x2C, 0x28, 0x20, 0
    // counts 3.
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

}  // namespace

void LoadedDefinitions::Init() {
    items = nullptr;
    count = 0;
    capacity = 0;
    missingBuiltins = 0;
}

void FreeLoadedDefinition(LoadedDefinition* definition, MenuEntryMaker& maker) {
    FreeText(&definition->name);
    for (int32_t j = 0; j < definition->maskCount; ++j) FreeText(&definition->masks[j]);
    delete[] definition->masks;
    definition->masks = nullptr;
    definition->maskCount = 0;
    definition->entries.DiscardAll(maker);
}

void LoadedDefinitions::Free(MenuEntryMaker& maker) {
    for (int32_t i = 0; i < count; ++i) FreeLoadedDefinition(&items[i], maker);
    delete[] items;
    // Back to the empty state, so the object can be filled again and a second Free finds nothing
    // to release.
    Init();
}

OwnedText NormalizeMenuName(const char* text, int32_t length, const char* unnamed, bool* changed) {
    OwnedText name = CopyText(text, length);
    for (int32_t i = 0; i < name.length; ++i) {
        // Compared as unsigned: where char is signed, ANSI letters above 127 would be negative and
        // turn into blanks.
        if (static_cast<unsigned char>(name.text[i]) < 32) name.text[i] = ' ';
    }
    TextSpan span = TrimmedSpan(name.text, name.length);
    if (span.length > kMaxMenuNameLength) span.length = kMaxMenuNameLength;
    // The cut can leave a blank at the end, so the span is trimmed again: if character 64 is a
    // blank and character 63 is not, 63 characters remain.
    span = TextSpan{span.start, TrimmedSpan(name.text + span.start, span.length).length};
    // The substitute is copied as it is, so the caller's word must itself follow the name rule.
    OwnedText result = span.length > 0 ? CopyText(name.text + span.start, span.length)
                                       : CopyText(unnamed, int32_t(strlen(unnamed)));
    *changed = result.length != length || memcmp(result.text, text, size_t(length)) != 0;
    FreeText(&name);
    return result;
}

// Goes forward and compares each name with the earlier ones only, so the first holder keeps its
// name. A new name is checked against all other definitions, later ones included: "Tools",
// "Tools", "Tools 2" becomes "Tools", "Tools 3", "Tools 2".
bool NumberRepeatedNames(LoadedDefinitions* definitions) {
    bool renamed = false;
    for (int32_t i = 1; i < definitions->count; ++i) {
        OwnedText& name = definitions->items[i].name;
        bool repeated = false;
        for (int32_t k = 0; k < i && !repeated; ++k) repeated = SameText(definitions->items[k].name, name.text, name.length);
        if (!repeated) continue;
        char candidate[kMaxMenuNameLength + 1];
        // Ends because every number gives a different candidate and the other definitions can
        // occupy only a limited number of them.
        for (int64_t number = 2;; ++number) {
            StoreName suffix;
            suffix.Compose(" ", number);
            int32_t keep = name.length;
            // The name gives way to the number: 64 characters and the suffix " 2" leave 62 of the
            // name. Blanks at the cut are then dropped, so that only the suffix's own blank stands
            // before the number.
            if (keep + suffix.Length() > kMaxMenuNameLength) keep = kMaxMenuNameLength - suffix.Length();
            while (keep > 0 && name.text[keep - 1] == ' ') --keep;
            memcpy(candidate, name.text, size_t(keep));
            memcpy(candidate + keep, suffix.CStr(), size_t(suffix.Length()));
            const int32_t length = keep + suffix.Length();
            if (!NameTaken(*definitions, candidate, length, i)) {
                FreeText(&name);
                name = CopyText(candidate, length);
                break;
            }
        }
        renamed = true;
    }
    return renamed;
}

// Relies on NumberRepeatedNames having run, so that each built-in name occurs once at most. The
// first scan records which names of each language are present, one bit per menu.
bool ApplyBuiltinLanguageRule(LoadedDefinitions* definitions) {
    uint32_t german = 0;
    uint32_t english = 0;
    for (int32_t i = 0; i < definitions->count; ++i) {
        bool isGerman = false;
        const OwnedText& name = definitions->items[i].name;
        const int32_t number = FindBuiltinMenuNameBytes(name.text, name.length, &isGerman);
        if (number == kNotBuiltinMenu) continue;
        (isGerman ? german : english) |= 1u << (number - 1);
    }
    bool changed = false;
    bool swap = false;
    if (german == kAllBuiltinNames && english != kAllBuiltinNames) {
        swap = true;
    } else if (german != kAllBuiltinNames && english != kAllBuiltinNames) {
        // Here some built-in menu is missing whether or not the names are swapped, so the result
        // counts as changed either way. With German menus 1 to 3 and English menu 5 stored, the
        // masks are 0x07 and 0x10; three beat one, the names are swapped, and missingBuiltins
        // becomes 0x38, menus 4 to 6.
        changed = true;
        swap = BitCount(german) > BitCount(english);
    }
    if (swap) {
        // Each name changes to its partner in the same pair, so a menu stored under both names has
        // the two trade places and no new duplicate arises.
        for (int32_t i = 0; i < definitions->count; ++i) {
            bool isGerman = false;
            OwnedText& name = definitions->items[i].name;
            const int32_t number = FindBuiltinMenuNameBytes(name.text, name.length, &isGerman);
            if (number == kNotBuiltinMenu) continue;
            const char* other = OtherBuiltinMenuName(number, isGerman);
            FreeText(&name);
            name = CopyText(other, int32_t(strlen(other)));
        }
        // The masks trade places as the names did, which saves a second scan; english now
        // describes the names as they stand.
        const uint32_t swapped = english;
        english = german;
        german = swapped;
    }
    definitions->missingBuiltins = ~english & kAllBuiltinNames;
    return changed;
}

DefinitionsLoadResult LoadMenuDefinitionRecords(MenuStoreSource& source, const MenuStoreNames& names,
                                                MenuEntryMaker& maker, LoadedDefinitions* definitions) {
    // Set before the early returns, so that without a section or a readable count every built-in
    // menu is reported missing.
    definitions->missingBuiltins = kAllBuiltinNames;
    if (!source.SectionExists(names.definitionsSection)) return DefinitionsLoadResult::kNoneStored;
    int32_t count = 0;
    if (!ReadStoreNumber(source, names.definitionsSection, names.definitionCountKey, 0, INT32_MAX, &count))
        return DefinitionsLoadResult::kCountMissing;
    bool repaired = false;
    StoreName section;
    for (int32_t i = 0; i < count; ++i) {
        if (!section.Compose(names.definitionPrefix, i) || !source.SectionExists(section.CStr())) {
            repaired = true;
            break;
        }
        LoadedDefinition definition;
        if (ReadMenuDefinitionRecord(source, names, section.CStr(), maker, &definition)) repaired = true;
        // The array takes over the record's pointers with this copy, so the local record is not
        // freed.
        AppendDefinition(definitions, definition);
        // The name and masks are copies of their own by now, so the section they came from can go.
        source.DeleteSection(section.CStr());
    }
    // Numbering comes first because the language rule marks only one bit per name and could not
    // tell a repeated one.
    if (NumberRepeatedNames(definitions)) repaired = true;
    if (ApplyBuiltinLanguageRule(definitions)) repaired = true;
    return repaired ? DefinitionsLoadResult::kRepaired : DefinitionsLoadResult::kLoaded;
}
