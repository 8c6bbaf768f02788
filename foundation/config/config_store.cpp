/*
 * Keeps sections in one vector sorted by name, each with a vector of pairs sorted by key, and
 * finds, creates, renames and removes them by binary-searchable order. A name starting with '!'
 * goes to a second table instead, which turns an id into the pair vector of a registered object;
 * FindConfigSection makes that choice, so value lookups work alike on both kinds.
 * CreateConfigStore resets the sections, the lock and the change flags but leaves the anonymous
 * table, g_StartWithoutConfig and g_SaveGeneration as they were. The store functions take no lock
 * themselves; callers bracket related accesses with LockConfig and UnlockConfig.
 */
#include "foundation/config/config_store.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"

// Pair vectors made elsewhere may be ordered by CompareStringsIgnoringMode on
// the pair itself; that holds while the key comes first.
static_assert(std::is_standard_layout<ConfigPair>::value && offsetof(ConfigPair, key) == 0, "key first");
static_assert(std::is_standard_layout<ConfigSection>::value && offsetof(ConfigSection, name) == 0, "name first");

namespace {

// Each order comparator sorts a vector and its key comparator searches it, so both must use the
// same member and the same byte order.
OrderComparator const kSectionOrder = CompareSecondStrings<ConfigSection, &ConfigSection::name>;
KeyComparator const kSectionKey = CompareSecondStringKey<ConfigSection, &ConfigSection::name>;
OrderComparator const kPairOrder = CompareSecondStrings<ConfigPair, &ConfigPair::key>;
KeyComparator const kPairKey = CompareSecondStringKey<ConfigPair, &ConfigPair::key>;

void DestroyPair(void* element) {
    ConfigPair* pair = static_cast<ConfigPair*>(element);
    pair->key.Release();
    pair->value.Release();
    delete pair;
}

void DestroySection(void* element) {
    ConfigSection* section = static_cast<ConfigSection*>(element);
    ClearConfigPairVector(&section->pairs);
    section->name.Release();
    delete section;
}

bool StartsWith(const RcString& text, const RcString& prefix) {
    return text.GetLength() >= prefix.GetLength() &&
           CompareBytes(text.CStr(), prefix.GetLength(), prefix.CStr(), prefix.GetLength()) == 0;
}

// 0 for a section whose name begins with the key; agrees with the name order,
// so the sections of one prefix form a run that a lower-bound search finds.
int CompareSectionPrefixKey(const void* element, const void* key) {
    const RcString& name = static_cast<const ConfigSection*>(element)->name;
    const RcString& prefix = *static_cast<const RcString*>(key);
    // With prefix "Net", "Ne" ties on 2 bytes and is shorter, giving -1; "Network" ties on 3 and
    // gives 0; "Nfs" differs at the second byte and sorts after.
    int32_t common = name.GetLength() < prefix.GetLength() ? name.GetLength() : prefix.GetLength();
    int order = CompareBytes(name.CStr(), common, prefix.CStr(), common);
    if (order != 0) return order;
    return name.GetLength() < prefix.GetLength() ? -1 : 0;
}

// Does not look for a duplicate or mark the store modified; callers check first that the name is
// free and not anonymous. The name is set before Insert because the position depends on it.
ConfigSection* NewSection(const RcString& name) {
    ConfigSection* section = new ConfigSection;
    section->name.InitCopy(name);
    InitConfigPairVector(&section->pairs);
    section->listed = 0;
    g_ConfigSections.Insert(section);
    return section;
}

// Anonymous sections: an id is a slot index (low 16 bits) and the slot's
// generation (high 16 bits, never 0). A slot's generation moves on when its
// vector is unregistered, so the names handed out for it resolve to nothing
// from then on; freed slots are reused oldest first, which keeps a stale
// name from meeting its old slot's generation again for 65535 reuses.
struct AnonymousSlot {
    SortedVector* pairs;  // null while free
    // Runs from 1 to 0xFFFF and then returns to 1, so an id is never 0.
    uint32_t generation;
    int32_t index;
    // Index of the next slot in the free queue, -1 at its end or while in use.
    int32_t nextFree;
};

// The index must fit the low 16 bits of an id, so 0xFFFF is the last one.
constexpr int32_t kMaxAnonymousSlots = 0x10000;

// Holds pointers rather than the slots themselves, so growing the array does not move a slot that
// g_SlotsByVector also points to.
AnonymousSlot** g_AnonymousSlots = nullptr;
int32_t g_AnonymousSlotCount = 0;
int32_t g_AnonymousSlotCapacity = 0;
int32_t g_FirstFreeSlot = -1;
int32_t g_LastFreeSlot = -1;

int CompareSlotsByVector(const void* a, const void* b, uint32_t) {
    uintptr_t left = reinterpret_cast<uintptr_t>(static_cast<const AnonymousSlot*>(a)->pairs);
    uintptr_t right = reinterpret_cast<uintptr_t>(static_cast<const AnonymousSlot*>(b)->pairs);
    return left < right ? -1 : (left > right ? 1 : 0);
}

// The key is the address of the pair vector itself, not a pointer to a variable holding it.
int CompareSlotVectorKey(const void* element, const void* key) {
    uintptr_t left = reinterpret_cast<uintptr_t>(static_cast<const AnonymousSlot*>(element)->pairs);
    uintptr_t right = reinterpret_cast<uintptr_t>(key);
    return left < right ? -1 : (left > right ? 1 : 0);
}

// The registered slots by pair vector, for registration and name making.
SortedVector g_SlotsByVector = {nullptr, 0, 0, kVectorNotOwning, 0, CompareSlotsByVector};

// Generation 2 in slot 5 gives 0x00020005.
uint32_t SlotId(const AnonymousSlot* slot) { return (slot->generation << 16) | uint32_t(slot->index); }

// Takes the head of the free queue, else makes a new slot; null once all 65536 are in use. The
// slot comes back with pairs still null, and the caller fills it in.
AnonymousSlot* TakeFreeSlot() {
    if (g_FirstFreeSlot >= 0) {
        AnonymousSlot* slot = g_AnonymousSlots[g_FirstFreeSlot];
        g_FirstFreeSlot = slot->nextFree;
        // The tail must be reset with the head, or the next unregistration would link its slot
        // behind one that is in use and leave the queue head empty.
        if (g_FirstFreeSlot < 0) g_LastFreeSlot = -1;
        slot->nextFree = -1;
        return slot;
    }
    if (g_AnonymousSlotCount >= kMaxAnonymousSlots) return nullptr;
    if (g_AnonymousSlotCount == g_AnonymousSlotCapacity) {
        // Grows 64, 128, 256 and so on, reaching exactly 65536 after ten doublings.
        int32_t capacity = g_AnonymousSlotCapacity ? g_AnonymousSlotCapacity * 2 : 64;
        if (capacity > kMaxAnonymousSlots) capacity = kMaxAnonymousSlots;
        AnonymousSlot** slots = static_cast<AnonymousSlot**>(MemAlloc(capacity * ptrdiff_t(sizeof(AnonymousSlot*))));
        for (int32_t i = 0; i < g_AnonymousSlotCount; ++i) slots[i] = g_AnonymousSlots[i];
        MemFree(g_AnonymousSlots);
        g_AnonymousSlots = slots;
        g_AnonymousSlotCapacity = capacity;
    }
    AnonymousSlot* slot = new AnonymousSlot;
    slot->pairs = nullptr;
    slot->generation = 1;
    slot->index = g_AnonymousSlotCount;
    slot->nextFree = -1;
    g_AnonymousSlots[g_AnonymousSlotCount++] = slot;
    return slot;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

SortedVector g_ConfigSections = {nullptr, 0, 0, 0, 0, kSectionOrder};
TaskLock g_ConfigLock = {nullptr, 0, 0};
int32_t g_ConfigTrackChanges = 1;
int32_t g_ConfigModified = 0;
int32_t g_StartWithoutConfig = 0;
int32_t g_SaveGeneration = 0;

// The old sections are freed before Init sets the vector up again, while it still refers to them.
void CreateConfigStore() {
    FreeConfigStore();
    g_ConfigSections.Init(0, kSectionOrder);
    g_ConfigLock.Init(0);
    g_ConfigTrackChanges = 1;
    g_ConfigModified = 0;
}

void FreeConfigStore() { ClearConfigSectionVector(&g_ConfigSections); }

void LockConfig() { g_ConfigLock.Lock(); }
void UnlockConfig() { g_ConfigLock.Unlock(); }
bool IsConfigLocked() { return g_ConfigLock.IsHeld(); }

void SetConfigChangeTracking(int on) { g_ConfigTrackChanges = on; }

void NoteConfigChange() {
    if (g_ConfigTrackChanges) g_ConfigModified = 1;
}

// The '!' test comes before the search, so even a malformed name such as "!abc" is never looked up
// in the store.
ConfigSection* FindNamedConfigSection(const RcString& name) {
    if (IsAnonymousSectionName(name)) return nullptr;
    return static_cast<ConfigSection*>(g_ConfigSections.Search(kSectionKey, &name));
}

SortedVector* FindConfigSection(const RcString& name) {
    if (IsAnonymousSectionName(name)) return ResolveAnonymousSection(name);
    ConfigSection* section = FindNamedConfigSection(name);
    return section ? &section->pairs : nullptr;
}

// The result points into the stored pair. Writing the same key changes the text behind it, and
// clearing or deleting the section destroys it; copy the value to keep it longer.
const RcString* FindConfigValue(const RcString& section, const RcString& key) {
    SortedVector* pairs = FindConfigSection(section);
    ConfigPair* pair = pairs ? FindConfigPair(pairs, key) : nullptr;
    return pair ? &pair->value : nullptr;
}

bool ConfigSectionExists(const RcString& name) { return FindConfigSection(name) != nullptr; }

SortedVector* CreateConfigSection(const RcString& name) {
    // Noted before the lookup, so an anonymous name that resolves to nothing still marks the
    // configuration modified. ClearConfigSection and DeleteConfigSection do the same.
    NoteConfigChange();
    if (IsAnonymousSectionName(name)) {
        SortedVector* pairs = ResolveAnonymousSection(name);
        if (pairs) ClearConfigPairVector(pairs);
        return nullptr;
    }
    ConfigSection* section = FindNamedConfigSection(name);
    if (!section) return &NewSection(name)->pairs;
    // An existing section loses its pairs but keeps its listed flag and its address.
    ClearConfigPairVector(&section->pairs);
    return &section->pairs;
}

void ClearConfigSection(const RcString& name) {
    NoteConfigChange();
    SortedVector* pairs = FindConfigSection(name);
    if (pairs) ClearConfigPairVector(pairs);
}

void DeleteConfigSection(const RcString& name) {
    NoteConfigChange();
    ConfigSection* section = FindNamedConfigSection(name);
    if (section) RemoveConfigSectionAt(&g_ConfigSections, g_ConfigSections.IndexOf(section));
}

// The list borrows the store's sections, so its entries dangle once a section is deleted or the
// store is freed. An empty prefix matches every section.
SortedVector* ListConfigSectionsByPrefix(const RcString& prefix) {
    SortedVector* list = new SortedVector;
    list->Init(kVectorNotOwning, kSectionOrder);
    int32_t index = g_ConfigSections.SearchIndex(CompareSectionPrefixKey, &prefix);
    for (; index >= 0 && index < g_ConfigSections.Count(); ++index) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(index));
        if (!StartsWith(section->name, prefix)) break;
        // The walk already runs in name order, so appending keeps the list sorted.
        list->Append(section);
    }
    return list;
}

RcString FindListedSectionByPrefix(const RcString& prefix) {
    RcString result;
    int32_t index = g_ConfigSections.SearchIndex(CompareSectionPrefixKey, &prefix);
    for (; index >= 0 && index < g_ConfigSections.Count(); ++index) {
        ConfigSection* section = static_cast<ConfigSection*>(g_ConfigSections.GetAt(index));
        if (!StartsWith(section->name, prefix)) break;
        // Unlisted sections inside the run are skipped rather than ending the search.
        if (section->listed) {
            result.InitCopy(section->name);
            return result;
        }
    }
    result.InitBlanks(0);
    return result;
}

void CollectMarkedKeys(const RcString& section, SortedVector* pairs) {
    SortedVector* source = FindConfigSection(section);
    // When both are the same vector, insertions would shift the pairs under the running index.
    if (!source || source == pairs) return;
    for (int32_t i = 0; i < source->Count(); ++i) {
        ConfigPair* pair = static_cast<ConfigPair*>(source->GetAt(i));
        // One mark is removed: "!Color" becomes "Color" and "!!X" becomes "!X". A key already in
        // pairs gets its value replaced.
        if (pair->key.GetLength() < 1 || pair->key.CStr()[0] != '!') continue;
        RcString key = pair->key.Mid(1, pair->key.GetLength() - 1);
        SetConfigPair(pairs, key, pair->value);
        key.Release();
    }
}

ConfigSection* AddNamedConfigSection(const RcString& name) {
    if (IsAnonymousSectionName(name) || FindNamedConfigSection(name)) return nullptr;
    return NewSection(name);
}

// Renaming to the same name returns 0, because the section itself is found under newName.
int RenameConfigSection(const RcString& oldName, const RcString& newName) {
    ConfigSection* section = FindNamedConfigSection(oldName);
    if (!section || IsAnonymousSectionName(newName) || FindNamedConfigSection(newName)) return 0;
    // The section leaves the vector before its name changes; altering the name in place would
    // break the order that searches rely on. The object survives, so pointers to its pair vector
    // stay good.
    g_ConfigSections.Remove(section);
    section->name.Assign(newName);
    g_ConfigSections.Insert(section);
    NoteConfigChange();
    return 1;
}

int CopyConfigSection(const RcString& source, const RcString& newName) {
    ConfigSection* original = FindNamedConfigSection(source);
    if (!original || IsAnonymousSectionName(newName) || FindNamedConfigSection(newName)) return 0;
    // The copy starts with listed 0, whatever the original has.
    ConfigSection* copy = NewSection(newName);
    for (int32_t i = 0; i < original->pairs.Count(); ++i) {
        ConfigPair* pair = static_cast<ConfigPair*>(original->pairs.GetAt(i));
        SetConfigPair(&copy->pairs, pair->key, pair->value);
    }
    NoteConfigChange();
    return 1;
}

void InitConfigPairVector(SortedVector* pairs) { pairs->Init(0, kPairOrder); }

ConfigPair* FindConfigPair(const SortedVector* pairs, const RcString& key) {
    return static_cast<ConfigPair*>(pairs->Search(kPairKey, &key));
}

// Copies key and value, and does not note a change; callers that alter the stored configuration
// call NoteConfigChange themselves.
void SetConfigPair(SortedVector* pairs, const RcString& key, const RcString& value) {
    ConfigPair* pair = FindConfigPair(pairs, key);
    if (pair) {
        pair->value.Assign(value);
        return;
    }
    pair = new ConfigPair;
    pair->key.InitCopy(key);
    pair->value.InitCopy(value);
    pairs->Insert(pair);
}

// Returns 0 for a null vector or a full table, a value no registered slot can have.
uint32_t RegisterAnonymousSection(SortedVector* pairs) {
    if (!pairs) return 0;
    AnonymousSlot* slot = static_cast<AnonymousSlot*>(g_SlotsByVector.Search(CompareSlotVectorKey, pairs));
    if (slot) return SlotId(slot);
    slot = TakeFreeSlot();
    if (!slot) return 0;
    // Set before Insert, since the slots are ordered by this address.
    slot->pairs = pairs;
    g_SlotsByVector.Insert(slot);
    return SlotId(slot);
}

void UnregisterAnonymousSection(SortedVector* pairs) {
    if (!pairs) return;
    AnonymousSlot* slot = static_cast<AnonymousSlot*>(g_SlotsByVector.Search(CompareSlotVectorKey, pairs));
    if (!slot) return;
    // Removed while pairs still holds the address it was sorted by; clearing that first would
    // spoil the order.
    g_SlotsByVector.Remove(slot);
    slot->pairs = nullptr;
    // If slot 5 had generation 1, "!00010005" stops matching here and the next owner of the slot
    // is named "!00020005".
    slot->generation = slot->generation == 0xFFFF ? 1 : slot->generation + 1;
    slot->nextFree = -1;
    // Freed slots join at the tail while TakeFreeSlot takes from the head, which gives the
    // oldest-first reuse.
    if (g_LastFreeSlot >= 0) {
        g_AnonymousSlots[g_LastFreeSlot]->nextFree = slot->index;
    } else {
        g_FirstFreeSlot = slot->index;
    }
    g_LastFreeSlot = slot->index;
}

RcString MakeAnonymousSectionName(SortedVector* pairs) {
    static const char kHex[] = "0123456789ABCDEF";
    uint32_t id = RegisterAnonymousSection(pairs);
    char name[9];
    name[0] = '!';
    // Writes the highest four bits first: the shift runs from 28 down to 0. The buffer has no
    // terminator, so its length is passed along.
    for (int i = 0; i < 8; ++i) name[1 + i] = kHex[(id >> (28 - 4 * i)) & 15];
    RcString result;
    result.InitBuffer(name, 9);
    return result;
}

// Tests the first character alone; whether the name resolves is left to ResolveAnonymousSection.
bool IsAnonymousSectionName(const RcString& name) { return name.GetLength() > 0 && name.CStr()[0] == '!'; }

SortedVector* ResolveAnonymousSection(const RcString& name) {
    if (name.GetLength() != 9 || name.CStr()[0] != '!') return nullptr;
    uint32_t id = 0;
    for (int i = 1; i < 9; ++i) {
        int digit = HexValue(name.CStr()[i]);
        if (digit < 0) return nullptr;
        id = (id << 4) | uint32_t(digit);
    }
    int32_t index = int32_t(id & 0xFFFF);
    if (index >= g_AnonymousSlotCount) return nullptr;
    AnonymousSlot* slot = g_AnonymousSlots[index];
    // Both tests are needed: a free slot already carries its next generation, which a name could
    // match, and a reused slot has a vector that an older name must not reach.
    return slot->pairs && slot->generation == (id >> 16) ? slot->pairs : nullptr;
}

void ClearConfigPairVector(SortedVector* pairs) { ClearVectorWith(pairs, DestroyPair); }

void ClearConfigSectionVector(SortedVector* sections) { ClearVectorWith(sections, DestroySection); }

void RemoveConfigSectionAt(SortedVector* sections, int32_t index) {
    RemoveVectorItemWith(sections, index, DestroySection);
}
