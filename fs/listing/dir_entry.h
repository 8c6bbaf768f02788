#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// One file or directory as the file-system layer knows it: the element of
// listings, directory readings, file sets and the rows of file windows.
// Offers construction and copying, the equality of the listing merge, the
// icon ids an entry shows, its one-line description, its paths, and the
// comparators by which entry lists are ordered and windows sort them.

class FileSystem;
struct DirListingCache;

// Attribute bits an entry keeps (readers mask with kEntryAttributeMask).
constexpr int32_t kEntryAttrReadOnly = 0x01;
constexpr int32_t kEntryAttrHidden = 0x02;
constexpr int32_t kEntryAttrSystem = 0x04;
constexpr int32_t kEntryAttrDirectory = 0x10;
constexpr int32_t kEntryAttrArchive = 0x20;
constexpr int32_t kEntryAttributeMask = 0x27;

// Subdirectory states.
constexpr int32_t kSubdirsNone = 0;     // none, or not shown
constexpr int32_t kSubdirsPresent = 1;  // subdirectories or container files
constexpr int32_t kSubdirsUnknown = 2;
constexpr int32_t kSubdirsFailed = 3;   // a container that could not be opened

// Icon-store ids an entry can show without asking the shell. A directory
// shows the closed folder at both sizes (drawn large from the same icon).
constexpr int32_t kIconDirectorySmall = 9037;
constexpr int32_t kIconDirectoryLarge = 9037;
constexpr int32_t kIconDirectoryOpen = 9038;  // where a path is shown opened
constexpr int32_t kIconPlainFile = 9039;       // a file without an icon of its own
constexpr int32_t kIconCommandProgram = 9041;  // a program of the extension of text 643
constexpr int32_t kIconArchiveSmall = 9063;
constexpr int32_t kIconArchiveLarge = 9069;
constexpr int32_t kIconDiskImageSmall = 9070;
constexpr int32_t kIconDiskImageLarge = 9071;

// Text id of the program extension with an icon of its own.
constexpr int kTextCommandProgramExtension = 643;

// A plain record; the fields in this order. Sizes are 64-bit so that files
// of 2 GiB and more are shown and compared correctly.
struct DirEntry {
    int32_t smallIconId;  // 0 = not yet computed
    int32_t largeIconId;  // 0 = not yet computed
    FileNameString name;  // with the case mode of its file system
    int32_t subdirState;  // kSubdirsNone, kSubdirsPresent, kSubdirsUnknown
    int64_t size;         // -1: a placeholder an operation is creating
    int64_t packedSize;   // compressed size; -1 = none
    DateTime creationTime;  // 0 = not set
    DateTime lastWriteTime;
    DateTime lastAccessTime;
    int32_t attributes;      // kEntryAttr... bits
    uint8_t isDirectory;     // 1 directory, 0 file
    uint8_t stateFlags;      // marks of the file windows (selection), kept across re-reads
    int32_t inUseCount;      // running operations holding it; -1 held exclusively
    DirListingCache* owner;  // the listing it belongs to; null until it enters one

    // Copies the name with its case mode; icons 0, subdirectory state
    // unknown, packed size -1, no times, state flags and in-use count 0.
    // Size, attributes and directory flag are 0: every reader sets them.
    explicit DirEntry(const FileNameString& entryName);
    // Releases the name.
    ~DirEntry();
    DirEntry(const DirEntry&) = delete;
    DirEntry& operator=(const DirEntry&) = delete;

    // A new entry with the other's name, sizes, times, attributes, directory
    // flag, state flags, in-use count and owner; icons and subdirectory
    // state are worked out again (0, 0, unknown).
    [[nodiscard]] static DirEntry* CloneFrom(const DirEntry& other);

    bool IsPlaceholder() const { return size < 0; }
    bool IsDirectory() const { return isDirectory != 0; }

    // 1 when directory flag, name, the three times, size, packed size and
    // attributes agree; icons, subdirectory state, marks, in-use count and
    // owner are not compared.
    int SameAs(const DirEntry& other) const;

    // For a container name: the disk-image or archive icon, small or large.
    int32_t GetContainerIconId(int large) const;
    // The icon id, computed once and kept in the entry. directoryPath is the
    // full path of the entry's directory (for the shell). quick skips the
    // shell. Files keep their id in the small slot whatever large says.
    int32_t GetIconId(const RcString& directoryPath, int quick, int large);

    // One line describing the entry: size, attribute letters and the set
    // times, in the long or the short layout. A new string.
    [[nodiscard]] RcString FormatInfoLine(int longLayout) const;
    // "R H S A" with '-' for every attribute that is not set.
    [[nodiscard]] RcString FormatAttributeLetters() const;

    // For display and outside programs: the file system's root path, the
    // owning listing's path as that file system sees it, "\", the name.
    [[nodiscard]] RcString GetFullPath(FileSystem* fileSystem) const;
    // The path inside the file system: listing path, "\", name (case mode
    // kept). An entry without a listing counts as lying in the root.
    [[nodiscard]] FileNameString GetPath(FileSystem* fileSystem) const;
};

// Services of the shell and icon layers; they install theirs at start. The
// defaults: no shell icons, programs recognised by IsProgramName, registered
// type icons from foundation/config/file_types.h.
struct EntryIconServices {
    // The icon-store id of the shell's icon for a path (a folder's open
    // picture when openIcon is set); 0 when it has none.
    int32_t (*shellIconId)(const RcString& path, int openIcon);
    // Whether a name is a program (flags as the menu layer defines them).
    int (*isProgramFile)(const RcString& name, int flags);
    // The registered icon of an extension (without '.').
    int32_t (*fileTypeIcon)(const RcString& extension);
};
extern EntryIconServices g_EntryIconServices;
void ResetEntryIconServices();

// Comparators over two entries; -1, 0 or 1. Sort layouts chain them.
//
// placement bits 0-1: 2 mixes directories and files; 1 puts directories
// first, 0 (and 3) last. Bit 2 (with 0 or 1) groups container files with
// the directories.
int CompareEntriesByKind(const DirEntry& a, const DirEntry& b, uint32_t placement);
// By the text after the last '.', including it; none is less than any.
int CompareEntriesByExtension(const DirEntry& a, const DirEntry& b);
// By the text before the last '.' (the whole name without one).
int CompareEntriesByBaseName(const DirEntry& a, const DirEntry& b);
// By the paths of the owning listings (ComparePaths).
int CompareEntriesByDirectory(const DirEntry& a, const DirEntry& b);
int CompareEntriesBySize(const DirEntry& a, const DirEntry& b);
int CompareEntriesByCreationTime(const DirEntry& a, const DirEntry& b);
int CompareEntriesByWriteTime(const DirEntry& a, const DirEntry& b);
int CompareEntriesByAccessTime(const DirEntry& a, const DirEntry& b);
// Bits 0x27 only; the first of read-only, hidden, system, archive that
// differs decides, the entry that has it being greater.
int CompareEntriesByAttributes(const DirEntry& a, const DirEntry& b);

// The default order of every entry vector. Mode 0: by name
// (FileNameString::Compare); otherwise directories first, then names
// without case with the byte tie-break.
int CompareEntriesDirsFirst(const void* a, const void* b, uint32_t mode);
// Entry against a FileNameString name key; agrees with mode 0 above.
int CompareEntryNameKey(const void* element, const void* key);
// Entry against a name key (FileNameString): a key ending in ':' stands for
// a file of the name before it, any other for a directory; directories
// first, then names without case with the byte tie-break. Agrees with
// CompareEntriesDirsFirst with a mode other than 0.
int CompareEntryKeyDirsFirst(const void* element, const void* key);

// Criteria of the 4-bit sort keys (bit 3 of a key reverses it).
enum EntrySortCriterion : uint32_t {
    kSortByBaseName = 0,
    kSortByExtension = 1,
    kSortBySize = 2,
    kSortByCreationTime = 3,
    kSortByWriteTime = 4,
    kSortByAccessTime = 5,
    kSortByDirectory = 6,
    kSortByAttributes = 7,
};
// The order of file lists. mode is a sort word: bits 28-30 the placement
// (CompareEntriesByKind), which decides first; bits 0-27 seven keys of 4
// bits, the lowest first. Directories (unless mixed) and grouped container
// files compare by their whole name under the name criteria.
int CompareEntriesBySortWord(const void* a, const void* b, uint32_t mode);
// mode = eight 4-bit keys, the lowest first, without placement or
// directory rules; the first key that tells the entries apart decides.
int CompareEntriesByKeys(const void* a, const void* b, uint32_t mode);

// Typed clean-up of entry vectors (entries made with new).
void ClearDirEntryVector(SortedVector* vector);
void RemoveDirEntryAt(SortedVector* vector, int32_t index);
// A new owning entry vector in the listing order (CompareEntriesDirsFirst,
// mode 0), as directory readers return it.
[[nodiscard]] SortedVector* NewDirEntryVector();
// Frees an entry vector made with new together with its entries; null is
// ignored.
void DeleteDirEntryVector(SortedVector* vector);
