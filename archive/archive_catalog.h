#pragma once
#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/containers/sorted_vector.h"
// The catalog of an archive: one CatalogNode per directory, each holding the
// ArchiveEntry objects of its members, plus the display names that entries
// get from their stored name bytes. Format classes derive their entry types
// from ArchiveEntry; ArchiveFileSystem keeps the nodes.

struct CatalogNode;
struct DirEntry;

// Attribute bits an archive entry shows (read-only, hidden, system, archive).
constexpr int32_t kArchiveAttributeMask = 0x27;
constexpr int32_t kArchiveDirectoryAttribute = 0x10;

// Data offsets with a meaning of their own: an implicit directory (never
// stored, made for the path of a member) and a stored directory entry that
// has no place in the container yet.
constexpr int64_t kImplicitDataOffset = 0;
constexpr int64_t kStoredNoPlaceDataOffset = 1;

// A negative data offset names the spool (fs/containers/spool_store.h) holding the
// member's packed data: its one's complement.
inline int64_t SpoolDataOffset(int32_t spool) { return ~static_cast<int64_t>(spool); }
inline int32_t SpoolOfDataOffset(int64_t dataOffset) { return static_cast<int32_t>(~dataOffset); }

// Modes of CompareArchiveEntries.
constexpr uint32_t kEntryOrderByName = 0;   // display names, without case
constexpr uint32_t kEntryOrderByPlace = 1;  // data offset, then packed size (unsigned)

// The display name of stored name bytes: OEM to ANSI, characters that long
// names may not hold become '_', trailing blanks and dots are cut, and the
// name passes the shared entry-name check (so it never leaves its
// directory). A name left empty (or made only of dots and blanks) becomes
// text 326. Case mode 1. *changedForSafety (when given) becomes 1 when the
// shared check had to change or refuse the name (a device name, a
// separator), so that the archive can tell its caller.
[[nodiscard]] FileNameString MakeEntryDisplayName(const uint8_t* raw, int32_t length,
                                                  int32_t* changedForSafety = nullptr);
// The same for a name already in the ANSI code page; a character that long
// names may not hold also counts as changed for safety.
[[nodiscard]] FileNameString MakeAnsiEntryDisplayName(const RcString& ansi, int32_t* changedForSafety = nullptr);

// Base of the per-format entry classes. A plain object with public fields;
// the format constructors fill what the constructor leaves.
class ArchiveEntry {
public:
    // Copies the bytes as raw name and makes the display name from them;
    // raw prefix length -1, no date, everything else 0.
    ArchiveEntry(const uint8_t* raw, int32_t length);
    // Frees the raw name and releases the display name. Format entries free
    // their spools and leave their container list first.
    virtual ~ArchiveEntry();
    ArchiveEntry(const ArchiveEntry&) = delete;
    ArchiveEntry& operator=(const ArchiveEntry&) = delete;

    // Replaces the raw name bytes (the display name stays).
    void SetRawName(const uint8_t* raw, int32_t length);
    void SetDisplayName(const FileNameString& name);
    // A clash in the directory: a name that does not end in '.' and three
    // characters is cut before its first '.' and gets text 842; then its
    // last three characters become counter in base 36 ('0'-'9', 'A'-'Z').
    void MakeNameUnique(int32_t counter);
    // Leaves the container-order list the entry is in and joins list (null:
    // none). The list is ordered by data offset and packed size: change them
    // only while the entry is in no list (leave, change, join again).
    void SetContainerList(SortedVector* list);
    // A directory entry has a node of its own.
    bool IsDirectory() const { return ownNode != nullptr; }
    // The data lie in a spool.
    bool HasSpoolData() const { return dataOffset < 0; }
    // A new DirEntry of the entry: sizes, attributes (masked, 0x10 for a
    // directory) and last-write time; a directory's subdirectory state from
    // its node.
    [[nodiscard]] DirEntry* MakeDirEntry() const;

    FileNameString displayName;
    uint8_t* rawName;        // owned; the stored bytes (no NUL)
    int64_t dataOffset;      // see the constants above
    int32_t rawPrefixLength; // directory part of the raw stored path; -1 unset
    int32_t rawNameLength;
    int64_t packedSize;
    int64_t unpackedSize;
    int32_t attributes;      // DOS bits as stored
    DateTime time;           // last write
    uint32_t crc;
    CatalogNode* ownNode;    // a directory's node, else null
    CatalogNode* parentNode; // the node whose members hold it
    SortedVector* containerList;
    // 1 when the stored name had to be changed to keep it inside its
    // directory (see MakeEntryDisplayName); counted by AddToCatalog.
    int32_t nameChangedForSafety;
};

// One directory of an archive.
struct CatalogNode {
    // The directory's members (owning), kEntryOrderByName.
    SortedVector entries;
    // "" for the root, else the parent's path, '\' and the entry's name.
    FileNameString displayPath;
    int32_t rawPathLength;
    // Parent's raw path + the entry's raw name + the separator; null for the root.
    uint8_t* rawPath;
    ArchiveEntry* entry;     // null for the root
    // Where the search for a free counter of a clashing name goes on.
    int32_t uniqueHint;

    // The root: empty path, no raw path, no entry.
    CatalogNode();
    // The node of a directory entry below parent; points the entry's own
    // node at it.
    CatalogNode(CatalogNode* parent, ArchiveEntry* directoryEntry, uint8_t separator);
    // Frees the raw path and deletes the member entries.
    ~CatalogNode();
    CatalogNode(const CatalogNode&) = delete;
    CatalogNode& operator=(const CatalogNode&) = delete;

    // 1 when there is no entry or its entry was never stored (data offset 0).
    int HasNoStoredEntry() const;
    // A directory that only exists because of its members' paths (never
    // stored as an entry of its own) would vanish from the archive once it
    // holds no members; such a directory must then be stored. The root
    // needs no entry.
    bool VanishesWhenLeftWith(int32_t remainingMembers) const;
    // 1 when a member is a directory or has a container name.
    int HasSubdirectory() const;
    // The member with this display name (compared without case), or null.
    ArchiveEntry* FindMember(const FileNameString& name) const;
    // Gives the entry a name that no other member has (MakeNameUnique with
    // 0, 1, ...) and inserts it; its index, or -1 when every counter is
    // taken (the entry is then not inserted).
    int32_t InsertUnique(ArchiveEntry* member);
    // Inserts the entry under its name as it stands (a name its stored
    // bytes must keep): its index, or -1 when a member of that name is there
    // already (the entry is then not inserted and its parent not changed).
    int32_t InsertKeepingName(ArchiveEntry* member);
    // Replaces the first oldDisplayLength characters of the display path
    // and the first oldRawLength bytes of the raw path (a renamed directory
    // at or above this one).
    void ReplacePathPrefix(int32_t oldDisplayLength, const FileNameString& newDisplayPrefix,
                           int32_t oldRawLength, const uint8_t* newRawPrefix, int32_t newRawLength);
};

// The catalog's nodes by raw path, so that finding the directory of each
// member read from an archive takes constant time instead of a walk over
// every node. A hash table of node pointers (linear probing, at most half
// full); it does not own the nodes. Whoever changes a node's raw path
// removes the node first and adds it again afterwards: the table finds a
// node by the bytes it had when it was added.
class CatalogRawPathIndex {
public:
    CatalogRawPathIndex() = default;
    ~CatalogRawPathIndex();
    CatalogRawPathIndex(const CatalogRawPathIndex&) = delete;
    CatalogRawPathIndex& operator=(const CatalogRawPathIndex&) = delete;

    void Add(CatalogNode* node);
    // Removes this very node; a node not in the table changes nothing.
    void Remove(const CatalogNode* node);
    // The node whose raw path is exactly these bytes, or null. Should two
    // nodes have the same raw path, the one last in display-path order
    // (CompareCatalogNodes) answers.
    CatalogNode* Find(const uint8_t* raw, int32_t length) const;
    void Clear();
    int32_t Count() const { return count_; }

private:
    struct Slot {
        CatalogNode* node;  // null: free
        uint32_t hash;
    };
    static uint32_t HashBytes(const uint8_t* raw, int32_t length);
    // Doubles the table (16 slots at first) and places every node again.
    void Grow();
    void Place(CatalogNode* node, uint32_t hash);

    Slot* slots_ = nullptr;
    int32_t capacity_ = 0;  // a power of two, or 0
    int32_t count_ = 0;
};

// Entries: mode kEntryOrderByName or kEntryOrderByPlace.
int CompareArchiveEntries(const void* a, const void* b, uint32_t mode);
// Entry against a FileNameString name key; agrees with kEntryOrderByName.
int CompareArchiveEntryNameKey(const void* element, const void* key);
// Nodes by display path (ComparePaths), and against a FileNameString key.
int CompareCatalogNodes(const void* a, const void* b, uint32_t mode);
int CompareCatalogNodePathKey(const void* element, const void* key);

// Typed clean-up of entry and node vectors (elements made with new).
void ClearArchiveEntryVector(SortedVector* vector);
void RemoveArchiveEntryAt(SortedVector* vector, int32_t index);
// Removes a member from its directory's list without deleting it.
void DetachFromDirectory(ArchiveEntry* entry);
// Byte for byte, case included (FileNameString::Equals ignores case).
inline bool SameSpelling(const RcString& a, const RcString& b) { return a.Equals(b); }
// bytes begin with prefix.
bool RawStartsWith(const uint8_t* bytes, int32_t length, const uint8_t* prefix, int32_t prefixLength);
// A copy of the bytes in memory of the memory manager (MemFree), or null
// for none.
uint8_t* CopyBytes(const uint8_t* bytes, int32_t length);
void ClearCatalogNodeVector(SortedVector* vector);
void RemoveCatalogNodeAt(SortedVector* vector, int32_t index);
