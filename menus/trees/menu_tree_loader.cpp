/*
 * Turns stored sections into a flat pre-order array of entries, whose parents are implied by depth
 * alone. LoadMenuTreeEntries reads and deletes the entry sections one by one, then repairs the
 * depths, then checks the visible flags. That order matters, because the visibility check indexes
 * an array by depth and relies on a repaired shape. The objects come from the maker, and the array
 * holds them until the caller takes or discards them.
 */
#include "menus/trees/menu_tree_loader.h"

#include <cstring>

#include "menus/trees/menu_name_rules.h"

namespace {

constexpr int32_t kMaxTreeNumber = 99999;
constexpr int32_t kMinEntryCount = 1;
constexpr int32_t kMaxEntryCount = 99999;
constexpr int32_t kMaxDepth = 1000;
constexpr int32_t kFirstCapacity = 16;

// Reads one entry; false when it is to be left out. *cut is set when its
// name had to be cut.
bool ReadEntry(MenuStoreSource& source, const MenuStoreNames& names, const char* section, MenuEntryMaker& maker,
               LoadedEntry* entry, bool* cut) {
    if (!source.SectionExists(section)) return false;
    bool folder = false;
    int32_t depth = 0;
    if (!ReadStoreBool(source, names, section, names.folderKey, &folder)) return false;
    if (!ReadStoreNumber(source, section, names.depthKey, 0, kMaxDepth, &depth)) return false;
    bool visible = false;
    // Folder flag and depth are required, but a bad visible flag merely counts as hidden; the row
    // check after loading decides whether the resulting rows can stand.
    if (names.visibleKey && !ReadStoreBool(source, names, section, names.visibleKey, &visible)) visible = false;
    void* made = nullptr;
    if (folder) {
        StoreText name = {"", 0};
        // A missing name does not cost the folder: it is kept with an empty name, and this alone
        // does not report a repair.
        if (!source.FindValue(section, names.nameKey, &name)) name = StoreText{"", 0};
        const int32_t kept = KeptFolderNameLength(name.length);
        *cut = kept != name.length;
        int32_t icon = -1;
        // The full int32 range is accepted, so icon numbers are not checked here; an absent or
        // unreadable one becomes -1.
        if (!ReadStoreNumber(source, section, names.iconKey, INT32_MIN, INT32_MAX, &icon)) icon = -1;
        made = maker.MakeFolder(name.text, kept, icon);
    } else {
        made = maker.MakeCommand(section);
    }
    if (!made) return false;
    *entry = LoadedEntry{made, depth, folder, visible};
    return true;
}

}  // namespace

void LoadedEntries::Init() {
    items = nullptr;
    count = 0;
    capacity = 0;
}

void LoadedEntries::Append(const LoadedEntry& entry) {
    if (count == capacity) {
        // Capacity goes 0, 16, 32, 64 and so on. LoadedEntry is plain data, so memcpy moves the
        // entries, and the count test avoids passing the null array of an empty list.
        const int32_t grown = capacity < kFirstCapacity ? kFirstCapacity : capacity * 2;
        auto* larger = new LoadedEntry[size_t(grown)];
        if (count > 0) memcpy(larger, items, sizeof(LoadedEntry) * size_t(count));
        delete[] items;
        items = larger;
        capacity = grown;
    }
    items[count++] = entry;
}

void LoadedEntries::InsertFront(const LoadedEntry& entry) {
    // Appending first makes room and raises count; the copy at the end is then overwritten by the
    // shift. With a, b, c and new r: a b c r, then three entries move up and r lands in front,
    // giving r a b c.
    Append(entry);
    memmove(items + 1, items, sizeof(LoadedEntry) * size_t(count - 1));
    items[0] = entry;
}

void LoadedEntries::DiscardAll(MenuEntryMaker& maker) {
    for (int32_t i = 0; i < count; ++i) maker.Discard(items[i].entry);
    Free();
}

void LoadedEntries::Free() {
    delete[] items;
    Init();
}

bool RepairMenuTreeShape(LoadedEntries* entries, MenuEntryMaker& maker) {
    bool changed = false;
    // An empty list also gets a root, so the result has at least one entry even when none could be
    // read. A former first entry of depth 0 is pushed to index 1 and the loop below sets it to
    // depth 1.
    if (entries->count == 0 || !entries->items[0].folder || entries->items[0].depth != 0) {
        entries->InsertFront(LoadedEntry{maker.MakeRoot(), 0, true, true});
        changed = true;
    }
    for (int32_t i = 1; i < entries->count; ++i) {
        const LoadedEntry& previous = entries->items[i - 1];
        LoadedEntry& entry = entries->items[i];
        // Uses the previous entry's already repaired depth, so one pass is enough. Depths 0
        // (folder), 3 (command), 3 become 0, 1, 1: the command may sit one below the root, and the
        // next entry cannot go below a command. The limit is at least 1 here, since entry 0 is a
        // folder of depth 0.
        const int32_t deepest = previous.folder ? previous.depth + 1 : previous.depth;
        if (entry.depth > deepest) {
            entry.depth = deepest;
            changed = true;
        } else if (entry.depth < 1) {
            entry.depth = 1;
            changed = true;
        }
    }
    return changed;
}

bool ShownRowsAreSound(const LoadedEntries& entries) {
    if (entries.count == 0 || !entries.items[0].visible) return false;
    // For each depth, the index of the folder last seen there: the parent of
    // a node of depth d is the last folder of depth d - 1 (a sound shape).
    auto* folderAt = new int32_t[size_t(kMaxDepth) + 2];
    // Index of the next shown row after each node, to tell open folders.
    auto* nextShown = new int32_t[size_t(entries.count)];
    int32_t next = entries.count;
    for (int32_t i = entries.count - 1; i >= 0; --i) {
        // Scanning backwards, next holds the nearest shown row behind i; the value count means
        // there is none.
        nextShown[i] = next;
        if (entries.items[i].visible) next = i;
    }
    bool sound = true;
    for (int32_t i = 0; i < entries.count && sound; ++i) {
        const LoadedEntry& entry = entries.items[i];
        if (i > 0) {
            // Depth is at least 1 after the root, so the index is not negative.
            const int32_t parent = folderAt[entry.depth - 1];
            const LoadedEntry& folder = entries.items[parent];
            // A shown folder at depth 1 followed by the next shown row at depth 1 is closed, so
            // its children must be hidden; if that row has depth 2, it is open and all its direct
            // children must be shown.
            const bool parentOpen = folder.visible && nextShown[parent] < entries.count &&
                                    entries.items[nextShown[parent]].depth > folder.depth;
            if (entry.visible != parentOpen) sound = false;
        }
        if (entry.folder) folderAt[entry.depth] = i;
    }
    delete[] nextShown;
    delete[] folderAt;
    return sound;
}

void ShowRootLevel(LoadedEntries* entries) {
    for (int32_t i = 0; i < entries->count; ++i) entries->items[i].visible = entries->items[i].depth <= 1;
}

TreeLoadResult LoadMenuTreeEntries(MenuStoreSource& source, const MenuStoreNames& names, const char* treeSection,
                                   MenuEntryMaker& maker, LoadedEntries* entries) {
    int32_t treeNumber = 0;
    int32_t count = 0;
    // Both numbers are checked before any entry section is touched, so kMissing leaves the store
    // and the list unchanged.
    if (!ReadStoreNumber(source, treeSection, names.treeNumberKey, 0, kMaxTreeNumber, &treeNumber) ||
        !ReadStoreNumber(source, treeSection, names.entryCountKey, kMinEntryCount, kMaxEntryCount, &count)) {
        return TreeLoadResult::kMissing;
    }
    bool repaired = false;
    StoreName section;
    for (int32_t i = 0; i < count; ++i) {
        if (!section.Compose(names.entryPrefix, treeNumber, names.joiner, i)) {
            repaired = true;
            break;
        }
        LoadedEntry entry;
        bool cut = false;
        if (ReadEntry(source, names, section.CStr(), maker, &entry, &cut)) {
            entries->Append(entry);
            if (cut) repaired = true;
        } else {
            repaired = true;
        }
        // Done after ReadEntry because the maker reads a command from this section. Sections of
        // refused entries are deleted too.
        source.DeleteSection(section.CStr());
    }
    if (RepairMenuTreeShape(entries, maker)) repaired = true;
    // Without a visible key there are no stored rows to judge, so showing the first level is the
    // normal result and not a repair.
    if (!names.visibleKey) {
        ShowRootLevel(entries);
    } else if (!ShownRowsAreSound(*entries)) {
        ShowRootLevel(entries);
        repaired = true;
    }
    return repaired ? TreeLoadResult::kRepaired : TreeLoadResult::kLoaded;
}
