/*
 * Keeps an archive's directory tree in memory: nodes for directories, entries for members, and a
 * hash index that finds a node by the raw path bytes stored in the archive. Each entry carries its
 * raw name beside a checked display name; nodes sort their members by display name and build both
 * kinds of path from their parent's. A node owns the entries in its vector, while the index and an
 * entry's container list only refer to objects. Sort keys and hashes come from names, places and
 * paths, so an object has to leave a sorted vector or the index before the value it is filed under
 * changes.
 */
#include "archive/archive_catalog.h"

#include <cstring>

#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/entry_name_check.h"

// The caller owns the copy and frees it with MemFree. A length of zero or less gives null, which
// is how an empty raw name is held.
uint8_t* CopyBytes(const uint8_t* bytes, int32_t length) {
    if (length <= 0) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(MemAlloc(length));
    memcpy(copy, bytes, static_cast<size_t>(length));
    return copy;
}

namespace {

constexpr int kTextNoName = 326;
constexpr int kTextUniqueSuffix = 842;
// The raw-path index starts with this many slots and is at most half full.
constexpr int32_t kRawIndexFirstCapacity = 16;
// FNV-1a: cheap, and spreads the paths of one directory that differ only
// in their last bytes.
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// Three base-36 digits.
constexpr int32_t kUniqueCounterLimit = 36 * 36 * 36;
// The case mode of display names: kept as stored, compared without case.
constexpr int32_t kDisplayCaseMode = 1;

char Base36Digit(int32_t value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

void DeleteEntryElement(void* element) { delete static_cast<ArchiveEntry*>(element); }
void DeleteNodeElement(void* element) { delete static_cast<CatalogNode*>(element); }

FileNameString NoName() {
    FileNameString name;
    name.Init(GetText(kTextNoName), kDisplayCaseMode);
    return name;
}

}  // namespace

// Treats the raw bytes as OEM text and converts them to ANSI before the name check. Null or empty
// input gives the placeholder name with the flag left at 0, because no stored name was altered.
FileNameString MakeEntryDisplayName(const uint8_t* raw, int32_t length, int32_t* changedForSafety) {
    if (changedForSafety != nullptr) *changedForSafety = 0;
    if (raw == nullptr || length <= 0) return NoName();
    RcString oem;
    oem.InitBuffer(reinterpret_cast<const char*>(raw), length);
    AutoString text(oem);
    text->OemToAnsi();
    return MakeAnsiEntryDisplayName(text.Get(), changedForSafety);
}

FileNameString MakeAnsiEntryDisplayName(const RcString& ansi, int32_t* changedForSafety) {
    if (changedForSafety != nullptr) *changedForSafety = 0;
    if (ansi.IsEmpty()) return NoName();
    RcString text;
    // The check gets a pointer to the text and may rewrite it, so it works on a copy and the
    // caller's string stays as it was.
    text.InitCopy(ansi);
    const int32_t verdict = CheckEntryName(&text);
    // Any change moves the name a member is extracted under.
    if (verdict != kEntryNameAccepted && changedForSafety != nullptr) *changedForSafety = 1;
    // A refused name is replaced by the placeholder, so several members of one directory can end
    // up with the same name; InsertUnique tells them apart.
    if (verdict == kEntryNameRefused) {
        text.Release();
        return NoName();
    }
    FileNameString name;
    name.Init(text, kDisplayCaseMode);
    text.Release();
    return name;
}

ArchiveEntry::ArchiveEntry(const uint8_t* raw, int32_t length)
    : rawName(CopyBytes(raw, length)),
      dataOffset(0),
      rawPrefixLength(-1),
      rawNameLength(length > 0 ? length : 0),
      packedSize(0),
      unpackedSize(0),
      attributes(0),
      crc(0),
      ownNode(nullptr),
      parentNode(nullptr),
      containerList(nullptr),
      nameChangedForSafety(0) {
    displayName = MakeEntryDisplayName(raw, length, &nameChangedForSafety);
    time.InitNull();
}

ArchiveEntry::~ArchiveEntry() {
    // Has to come before the display name is released: finding this entry in a list sorted by name
    // compares that name. The parent node's vector is not touched here, so an entry deleted on its
    // own must first go through DetachFromDirectory.
    SetContainerList(nullptr);
    MemFree(rawName);
    displayName.Release();
}

void ArchiveEntry::SetRawName(const uint8_t* raw, int32_t length) {
    // Copied before the old block is freed, so raw may point into the entry's present name.
    uint8_t* copy = CopyBytes(raw, length);
    MemFree(rawName);
    rawName = copy;
    rawNameLength = length > 0 ? length : 0;
}

void ArchiveEntry::SetDisplayName(const FileNameString& name) { displayName.Assign(name); }

// Writes the counter as three base-36 digits over the last three characters of the name. With
// counter 37 the digits are 0, 1 and 1, so "readme.txt" becomes "readme.011". A name without a dot
// in fourth place from the end is first cut at its dot, if it has one, and given the suffix text,
// whose end the digits then overwrite.
void ArchiveEntry::MakeNameUnique(int32_t counter) {
    const int32_t length = displayName.GetLength();
    if (length < 4 || displayName.CStr()[length - 4] != '.') {
        int32_t dot = displayName.Find(0, '.');
        if (dot < 0) dot = length;
        FileNameString base = GetFileNameSubstring(displayName, 0, dot);
        FileNameString joined = FileNameString::Join(base, GetText(kTextUniqueSuffix));
        base.Release();
        displayName.Release();
        displayName = joined;
    }
    // The digits are written straight into the text, which other strings may share; without a copy
    // of its own, their names would change too.
    displayName.MakeUnique();
    char* tail = displayName.text + displayName.GetLength() - 3;
    tail[0] = Base36Digit(counter / (36 * 36) % 36);
    tail[1] = Base36Digit(counter / 36 % 36);
    tail[2] = Base36Digit(counter % 36);
}

// Moves the entry from its present list to another; null only takes it out. The entry itself is
// not deleted.
void ArchiveEntry::SetContainerList(SortedVector* list) {
    if (containerList != nullptr) {
        int32_t index = containerList->IndexOf(this);
        // An entry whose place changed while it was listed is no longer
        // where the order says; it is found by a plain search then.
        for (int32_t i = 0; index < 0 && i < containerList->Count(); ++i) {
            if (containerList->GetAt(i) == this) index = i;
        }
        if (index >= 0) containerList->RemoveAt(index);
    }
    containerList = list;
    if (list != nullptr) list->Insert(this);
}

// The caller owns the result. Creation and access times are set to null, since an archive entry
// carries a single time.
DirEntry* ArchiveEntry::MakeDirEntry() const {
    DirEntry* entry = new DirEntry(displayName);
    entry->lastWriteTime = time;
    entry->creationTime.InitNull();
    entry->lastAccessTime.InitNull();
    if (IsDirectory()) {
        entry->size = 0;
        entry->packedSize = -1;
        entry->isDirectory = 1;
        entry->attributes = (attributes & kArchiveAttributeMask) | kArchiveDirectoryAttribute;
        entry->subdirState = ownNode->HasSubdirectory();
    } else {
        entry->size = unpackedSize >= 0 ? unpackedSize : 0;
        // A packed size is passed on only when it is positive and below the unpacked size,
        // otherwise -1. Of 100 bytes, a packed size of 40 stays 40, while 100 or 0 gives -1.
        entry->packedSize = packedSize != 0 && packedSize < entry->size && packedSize > 0 ? packedSize : -1;
        entry->isDirectory = 0;
        entry->attributes = attributes & kArchiveAttributeMask;
    }
    return entry;
}

// Makes the root: no entry of its own and empty paths. The hint starts at 1 because InsertUnique
// tries counter 0 by itself.
CatalogNode::CatalogNode() : rawPathLength(0), rawPath(nullptr), entry(nullptr), uniqueHint(1) {
    entries.Init(0, CompareArchiveEntries, kEntryOrderByName);
    displayPath.InitCStr("", kDisplayCaseMode);
}

// Builds both paths once from the parent's, so the parent's must be final; later changes go
// through ReplacePathPrefix. The raw path ends in the separator: "docs" below the root takes 4 + 1
// = 5 bytes, and "a" below that 5 + 1 + 1 = 7. The new node is linked to its entry but not added
// to any vector.
CatalogNode::CatalogNode(CatalogNode* parent, ArchiveEntry* directoryEntry, uint8_t separator)
    : rawPathLength(0), rawPath(nullptr), entry(directoryEntry), uniqueHint(1) {
    entries.Init(0, CompareArchiveEntries, kEntryOrderByName);
    FileNameString withSeparator = FileNameString::Join(parent->displayPath, "\\");
    displayPath = FileNameString::Join(withSeparator, directoryEntry->displayName);
    withSeparator.Release();
    displayPath.SetCaseMode(kDisplayCaseMode);
    rawPathLength = parent->rawPathLength + directoryEntry->rawNameLength + 1;
    rawPath = static_cast<uint8_t*>(MemAlloc(rawPathLength));
    if (parent->rawPathLength > 0) memcpy(rawPath, parent->rawPath, static_cast<size_t>(parent->rawPathLength));
    if (directoryEntry->rawNameLength > 0) {
        memcpy(rawPath + parent->rawPathLength, directoryEntry->rawName,
               static_cast<size_t>(directoryEntry->rawNameLength));
    }
    rawPath[rawPathLength - 1] = separator;
    directoryEntry->ownNode = this;
}

CatalogNode::~CatalogNode() {
    MemFree(rawPath);
    rawPath = nullptr;
    displayPath.Release();
    // Deletes the member entries as well. The nodes of subdirectories survive, because an entry's
    // destructor leaves its ownNode alone; they have to be deleted separately.
    ClearArchiveEntryVector(&entries);
}

// A directory without a stored entry exists only through its members, so it goes with the last of
// them. The root has no entry and stays.
bool CatalogNode::VanishesWhenLeftWith(int32_t remainingMembers) const {
    return entry != nullptr && remainingMembers == 0 && HasNoStoredEntry();
}

// Needs a parent node, and the display name under which the entry was inserted, as the search
// follows the name order. The entry is not deleted and its parentNode is left set.
void DetachFromDirectory(ArchiveEntry* entry) {
    SortedVector& members = entry->parentNode->entries;
    const int32_t index = members.IndexOf(entry);
    if (index >= 0) members.RemoveAt(index);
}

bool RawStartsWith(const uint8_t* bytes, int32_t length, const uint8_t* prefix, int32_t prefixLength) {
    return length >= prefixLength && memcmp(bytes, prefix, static_cast<size_t>(prefixLength)) == 0;
}

int CatalogNode::HasNoStoredEntry() const {
    return entry == nullptr || entry->dataOffset == kImplicitDataOffset;
}

int CatalogNode::HasSubdirectory() const {
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const ArchiveEntry* member = static_cast<const ArchiveEntry*>(entries.GetAt(i));
        // A member whose name marks it as a container counts as a subdirectory too, so a directory
        // holding just such files still reports one.
        if (member->IsDirectory() || IsContainerName(member->displayName, false)) return 1;
    }
    return 0;
}

ArchiveEntry* CatalogNode::FindMember(const FileNameString& name) const {
    return static_cast<ArchiveEntry*>(entries.Search(CompareArchiveEntryNameKey, &name));
}

// Returns the insertion index, or -1 when all 46656 counters are taken; the member then stays
// outside with a changed name and still belongs to the caller. Adding "a.txt" four times gives
// "a.txt", "a.000", "a.001" and "a.002": the third finds counter 0 taken and uses 1, leaving the
// hint at 2 for the fourth.
int32_t CatalogNode::InsertUnique(ArchiveEntry* member) {
    if (entries.FindEqual(member) != nullptr) {
        // The first clash tries counter 0; later ones go on where the last
        // free counter was found, so many equal names are not quadratic.
        member->MakeNameUnique(0);
        int32_t tried = 1;
        int32_t counter = uniqueHint > 0 && uniqueHint < kUniqueCounterLimit ? uniqueHint : 1;
        while (entries.FindEqual(member) != nullptr) {
            if (tried >= kUniqueCounterLimit) return -1;
            member->MakeNameUnique(counter);
            ++tried;
            // Wraps to 1 and not 0, since 0 was tried before the loop.
            counter = counter + 1 < kUniqueCounterLimit ? counter + 1 : 1;
        }
        uniqueHint = counter;
    }
    member->parentNode = this;
    return entries.Insert(member);
}

// On a clash it returns -1 and leaves the member unchanged, so the caller can choose another name
// and still owns it.
int32_t CatalogNode::InsertKeepingName(ArchiveEntry* member) {
    if (entries.FindEqual(member) != nullptr) return -1;
    member->parentNode = this;
    return entries.Insert(member);
}

// Exchanges the leading part of both paths, as needed when a directory above is renamed or moved.
// Raw "old/sub/" with an old length of 4 and the new prefix "new2/" keeps a tail of 8 - 4 = 4
// bytes and becomes the 9 bytes "new2/sub/". A node in the raw-path index must be removed before
// this call and added again after it, because its hash changes.
void CatalogNode::ReplacePathPrefix(int32_t oldDisplayLength, const FileNameString& newDisplayPrefix,
                                    int32_t oldRawLength, const uint8_t* newRawPrefix, int32_t newRawLength) {
    FileNameString rest =
        GetFileNameSubstring(displayPath, oldDisplayLength, displayPath.GetLength() - oldDisplayLength);
    FileNameString joined = FileNameString::Join(newDisplayPrefix, rest);
    rest.Release();
    displayPath.Release();
    displayPath = joined;
    displayPath.SetCaseMode(kDisplayCaseMode);

    // Keeps the tail length from going negative when the stated prefix is longer than the path.
    if (oldRawLength > rawPathLength) oldRawLength = rawPathLength;
    const int32_t tail = rawPathLength - oldRawLength;
    const int32_t length = newRawLength + tail;
    uint8_t* raw = length > 0 ? static_cast<uint8_t*>(MemAlloc(length)) : nullptr;
    if (newRawLength > 0) memcpy(raw, newRawPrefix, static_cast<size_t>(newRawLength));
    if (tail > 0) memcpy(raw + newRawLength, rawPath + oldRawLength, static_cast<size_t>(tail));
    // Freed only after the copying, because the tail is read from the old block.
    MemFree(rawPath);
    rawPath = raw;
    rawPathLength = length;
}

CatalogRawPathIndex::~CatalogRawPathIndex() { Clear(); }

uint32_t CatalogRawPathIndex::HashBytes(const uint8_t* raw, int32_t length) {
    uint32_t hash = kFnvOffset;
    for (int32_t i = 0; i < length; ++i) hash = (hash ^ raw[i]) * kFnvPrime;
    return hash;
}

// Linear probing: takes the first free slot from the home slot on. It relies on a free slot being
// there, or the loop would not end, and on a power-of-two capacity, so that the mask can replace a
// division.
void CatalogRawPathIndex::Place(CatalogNode* node, uint32_t hash) {
    const uint32_t mask = static_cast<uint32_t>(capacity_) - 1;
    uint32_t at = hash & mask;
    while (slots_[at].node != nullptr) at = (at + 1) & mask;
    slots_[at] = Slot{node, hash};
}

void CatalogRawPathIndex::Grow() {
    Slot* old = slots_;
    const int32_t oldCapacity = capacity_;
    // Starting at 16 and doubling keeps the capacity a power of two. The stored hashes are reused,
    // so no path is read again.
    capacity_ = oldCapacity > 0 ? oldCapacity * 2 : kRawIndexFirstCapacity;
    slots_ = static_cast<Slot*>(MemAlloc(static_cast<ptrdiff_t>(sizeof(Slot)) * capacity_));
    for (int32_t i = 0; i < capacity_; ++i) slots_[i] = Slot{nullptr, 0};
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].node != nullptr) Place(old[i].node, old[i].hash);
    }
    MemFree(old);
}

void CatalogRawPathIndex::Add(CatalogNode* node) {
    if (node == nullptr) return;
    // Grows before the table would pass half full: with 16 slots the eighth node still fits (2 * 8
    // = 16), the ninth doubles it to 32. The first node triggers the first allocation.
    if (2 * (count_ + 1) > capacity_) Grow();
    Place(node, HashBytes(node->rawPath, node->rawPathLength));
    ++count_;
}

void CatalogRawPathIndex::Remove(const CatalogNode* node) {
    if (node == nullptr || count_ == 0) return;
    const uint32_t mask = static_cast<uint32_t>(capacity_) - 1;
    // The search starts from the node's present path, so the path must still be the one it was
    // added with. It matches the pointer and not the bytes, since different nodes may share a raw
    // path.
    uint32_t hole = HashBytes(node->rawPath, node->rawPathLength) & mask;
    while (slots_[hole].node != nullptr && slots_[hole].node != node) hole = (hole + 1) & mask;
    if (slots_[hole].node == nullptr) return;
    // Later members of the probe run move back into the hole when their home
    // slot does not lie between the hole and them, so no run is broken.
    uint32_t next = (hole + 1) & mask;
    while (slots_[next].node != nullptr) {
        const uint32_t home = slots_[next].hash & mask;
        // Compares how far the member lies from its home with how far it lies from the hole, both
        // modulo the capacity, so runs that wrap round the end work too. With the hole at 5 and a
        // member at 7, home 5 gives 2 >= 2 and it moves; home 6 gives 1 and it stays, as a lookup
        // from 6 never passes the hole.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
        next = (next + 1) & mask;
    }
    slots_[hole] = Slot{nullptr, 0};
    --count_;
}

// Several nodes may have the same raw path, so the whole probe run is walked and the one with the
// greatest display path wins, whatever order they were added in. The length must include the
// trailing separator that node paths carry.
CatalogNode* CatalogRawPathIndex::Find(const uint8_t* raw, int32_t length) const {
    if (count_ == 0 || length < 0) return nullptr;
    const uint32_t hash = HashBytes(raw, length);
    const uint32_t mask = static_cast<uint32_t>(capacity_) - 1;
    CatalogNode* best = nullptr;
    for (uint32_t at = hash & mask; slots_[at].node != nullptr; at = (at + 1) & mask) {
        CatalogNode* node = slots_[at].node;
        if (slots_[at].hash != hash || node->rawPathLength != length) continue;
        if (length > 0 && memcmp(node->rawPath, raw, static_cast<size_t>(length)) != 0) continue;
        if (best == nullptr || CompareCatalogNodes(node, best, 0) > 0) best = node;
    }
    return best;
}

// Frees the slots but not the nodes, which the index does not own. The zero capacity makes the
// next Add allocate afresh.
void CatalogRawPathIndex::Clear() {
    MemFree(slots_);
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

int CompareArchiveEntries(const void* a, const void* b, uint32_t mode) {
    const ArchiveEntry* x = static_cast<const ArchiveEntry*>(a);
    const ArchiveEntry* y = static_cast<const ArchiveEntry*>(b);
    if (mode == kEntryOrderByPlace) {
        if (x->dataOffset != y->dataOffset) return x->dataOffset < y->dataOffset ? -1 : 1;
        // Compared as unsigned, so a negative packed size sorts after the others at the same
        // offset.
        const uint64_t px = static_cast<uint64_t>(x->packedSize);
        const uint64_t py = static_cast<uint64_t>(y->packedSize);
        return px < py ? -1 : px > py ? 1 : 0;
    }
    return FileNameString::Compare(x->displayName, y->displayName);
}

// Must order names just as CompareArchiveEntries does by name, or FindMember's search would miss
// members of the sorted vector.
int CompareArchiveEntryNameKey(const void* element, const void* key) {
    return FileNameString::Compare(static_cast<const ArchiveEntry*>(element)->displayName,
                                   *static_cast<const FileNameString*>(key));
}

int CompareCatalogNodes(const void* a, const void* b, uint32_t) {
    return ComparePaths(static_cast<const CatalogNode*>(a)->displayPath,
                        static_cast<const CatalogNode*>(b)->displayPath);
}

int CompareCatalogNodePathKey(const void* element, const void* key) {
    return ComparePaths(static_cast<const CatalogNode*>(element)->displayPath,
                        *static_cast<const FileNameString*>(key));
}

void ClearArchiveEntryVector(SortedVector* vector) { ClearVectorWith(vector, DeleteEntryElement); }

void RemoveArchiveEntryAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DeleteEntryElement);
}

// Deleting a node deletes its member entries with it, but does not clear the ownNode of its
// directory entry or its slot in a raw-path index. Take nodes out of the index first, as Remove
// reads their paths.
void ClearCatalogNodeVector(SortedVector* vector) { ClearVectorWith(vector, DeleteNodeElement); }

void RemoveCatalogNodeAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DeleteNodeElement);
}
