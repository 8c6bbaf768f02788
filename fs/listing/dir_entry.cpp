/*
 * Creates, copies, describes and orders the records of single files and directories. A record owns
 * its name and only points to the listing it lies in, whose lock GetPath takes while it reads the
 * listing's path. Icon ids are worked out on the first request through the replaceable
 * g_EntryIconServices and then kept in the record. The comparators build on one another: the
 * single criteria are picked by CompareByCriterion, which CompareEntriesBySortWord and
 * CompareEntriesByKeys call once for each 4-bit key until one decides. The vector helpers at the
 * end free records as DirEntry, since the vectors hold plain pointers.
 */
#include "fs/listing/dir_entry.h"

#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"

namespace {

// 0 means that the shell has no icon, which sends GetIconId to its built-in ids.
int32_t NoShellIcon(const RcString&, int) { return 0; }
int IsProgramByName(const RcString& name, int) { return IsProgramName(name) ? 1 : 0; }

// One table serves both the initial value and ResetEntryIconServices, so the two cannot drift
// apart.
const EntryIconServices kDefaultIconServices = {NoShellIcon, IsProgramByName, GetFileTypeIcon};

// Position of the last '.' of a name, -1 without one.
int32_t LastDot(const FileNameString& name) {
    // The scan runs backwards, so "a.tar.gz" gives 5 and ".profile" gives 0; an empty name skips
    // the loop and gives -1.
    for (int32_t i = name.GetLength() - 1; i >= 0; --i) {
        if (name.text[i] == '.') return i;
    }
    return -1;
}

// The characters of a name from start up to end, compared where they lie:
// sorting compares names this way many times, and a substring each time
// would be an allocation each time.
struct NamePart {
    // A reference, not a copy: the part must not outlive the name it looks into.
    const FileNameString& name;
    int32_t start, end;

    // The byte at an offset into the part; 0 past its end, like the NUL of
    // a substring.
    uint8_t At(int32_t offset) const {
        // The cast keeps bytes above 127 positive; as a signed char they would index g_UpperCase
        // below its start.
        return start + offset < end ? static_cast<uint8_t>(name.text[start + offset]) : 0;
    }
};

// As FileNameString::Compare of the two parts as names of their own:
// case-insensitive through g_UpperCase up to the first NUL or end, the exact
// bytes breaking a tie only when both names are case-sensitive.
int CompareNameParts(const NamePart& a, const NamePart& b) {
    int32_t offset = 0;
    for (;; ++offset) {
        const uint8_t x = a.At(offset), y = b.At(offset);
        if (g_UpperCase[x] != g_UpperCase[y]) return g_UpperCase[x] < g_UpperCase[y] ? -1 : 1;
        // The folded bytes are equal here, so an end on either side finishes the first pass. A
        // part that is the beginning of the other has already lost one line earlier: for "ab"
        // against "abc" the third step compares 0 with 'C' and returns -1.
        if (x == 0 || y == 0) break;
    }
    if (a.name.caseMode != kCaseSensitive || b.name.caseMode != kCaseSensitive) return 0;
    // Only parts that are equal apart from case get here. "README" against "readme" is decided by
    // 'R' (82) being less than 'r' (114), giving -1.
    for (offset = 0;; ++offset) {
        const uint8_t x = a.At(offset), y = b.At(offset);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// The empty path (the shared empty text: nothing to release).
const FileNameString& EmptyPath() {
    // Filled on the first call and kept from then on, so callers may hold the returned reference.
    static FileNameString empty;
    static bool ready = false;
    if (!ready) {
        empty.InitCStr("", kCaseUndecided);
        ready = true;
    }
    return empty;
}

const FileNameString& OwnerPath(const DirEntry& entry) {
    // Hands out the listing's own path by reference, which is good only while the listing lives
    // and is not renamed.
    return entry.owner ? entry.owner->path : EmptyPath();
}

void AppendText(RcString& acc, int id) { AppendStr(acc, GetText(id)); }

// label, date, text 658, time, text 659 when the time is set.
void AppendTime(RcString& acc, int labelId, const DateTime& time) {
    // A time that is not set leaves out its label as well, so the line shows no empty field.
    if (!time.IsSet()) return;
    AppendText(acc, labelId);
    AppendOwned(acc, time.FormatDate());
    AppendText(acc, 658);
    AppendOwned(acc, time.FormatTime());
    AppendText(acc, 659);
}

// The difference is not returned as an int because it may not fit: sizes 4294967296 bytes apart
// would be cut to 0 and look equal.
int CompareInt64(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool IsContainerEntry(const DirEntry& entry) {
    // The directory flag is tested first, so a directory named like a container is not treated as
    // one.
    return !entry.IsDirectory() && IsContainerNameEntry(entry.name);
}

// The extension of a name in upper case, for comparing with text 643.
bool HasCommandProgramExtension(const FileNameString& name) {
    RcString extension = GetExtension(name);
    extension.ToUpper();
    bool result = extension.Equals(GetText(kTextCommandProgramExtension));
    extension.Release();
    return result;
}

RcString JoinDirectoryAndName(const RcString& directory, const RcString& name) {
    // "C:\dir" and "a" give "C:\dir\a", while "C:\" gets no second separator. An empty directory
    // gives "\a".
    bool hasSeparator = directory.GetLength() > 0 && directory.text[directory.GetLength() - 1] == '\\';
    RcString withSeparator = ConcatStrCStr(directory, hasSeparator ? "" : "\\");
    RcString full = ConcatStr(withSeparator, name);
    withSeparator.Release();
    return full;
}

int CompareByCriterion(const DirEntry& a, const DirEntry& b, uint32_t criterion) {
    switch (criterion) {
    case kSortByBaseName: return CompareEntriesByBaseName(a, b);
    case kSortByExtension: return CompareEntriesByExtension(a, b);
    case kSortBySize: return CompareEntriesBySize(a, b);
    case kSortByCreationTime: return CompareEntriesByCreationTime(a, b);
    case kSortByWriteTime: return CompareEntriesByWriteTime(a, b);
    case kSortByAccessTime: return CompareEntriesByAccessTime(a, b);
    case kSortByDirectory: return CompareEntriesByDirectory(a, b);
    // Callers pass three bits, so the default takes just the remaining value 7, kSortByAttributes.
    default: return CompareEntriesByAttributes(a, b);
    }
}

void DeleteEntryElement(void* element) { delete static_cast<DirEntry*>(element); }

}  // namespace

EntryIconServices g_EntryIconServices = kDefaultIconServices;

void ResetEntryIconServices() { g_EntryIconServices = kDefaultIconServices; }

// Size starts at 0, not -1, so a new entry does not count as a placeholder until someone makes it
// one.
DirEntry::DirEntry(const FileNameString& entryName)
    : smallIconId(0),
      largeIconId(0),
      subdirState(kSubdirsUnknown),
      size(0),
      packedSize(-1),
      attributes(0),
      isDirectory(0),
      stateFlags(0),
      inUseCount(0),
      owner(nullptr) {
    name.InitCopy(entryName);
    creationTime.InitNull();
    lastWriteTime.InitNull();
    lastAccessTime.InitNull();
}

DirEntry::~DirEntry() { name.Release(); }

DirEntry* DirEntry::CloneFrom(const DirEntry& other) {
    // The constructor supplies the fields that are not copied: both icon ids and the subdirectory
    // state. The owner pointer is copied below without the clone being inserted into that listing;
    // doing so is left to the caller.
    DirEntry* copy = new DirEntry(other.name);
    copy->size = other.size;
    copy->packedSize = other.packedSize;
    copy->creationTime = other.creationTime;
    copy->lastWriteTime = other.lastWriteTime;
    copy->lastAccessTime = other.lastAccessTime;
    copy->attributes = other.attributes;
    copy->isDirectory = other.isDirectory;
    copy->stateFlags = other.stateFlags;
    copy->inUseCount = other.inUseCount;
    copy->owner = other.owner;
    return copy;
}

int DirEntry::SameAs(const DirEntry& other) const {
    // Merge throws the new reading away when this answers 1, so a field left out here would not by
    // itself bring about a replacement.
    return isDirectory == other.isDirectory && FileNameString::Equals(name, other.name) &&
           DateTime::Compare(lastWriteTime, other.lastWriteTime) == 0 &&
           DateTime::Compare(lastAccessTime, other.lastAccessTime) == 0 &&
           DateTime::Compare(creationTime, other.creationTime) == 0 && size == other.size &&
           packedSize == other.packedSize && attributes == other.attributes;
}

int32_t DirEntry::GetContainerIconId(int large) const {
    int32_t length = name.GetLength();
    // The kind is told from the last one or two letters alone, in either case. A name ending in
    // "cp" or in "l" is a disk image, one ending in "ip" an archive; names too short for a letter
    // supply 0, which matches nothing.
    char last = length > 0 ? name.text[length - 1] : 0;
    char beforeLast = length > 1 ? name.text[length - 2] : 0;
    bool diskImage = last == 'L' || last == 'l' ||
                     ((beforeLast == 'C' || beforeLast == 'c') && (last == 'P' || last == 'p'));
    if (diskImage) return large ? kIconDiskImageLarge : kIconDiskImageSmall;
    return large ? kIconArchiveLarge : kIconArchiveSmall;
}

int32_t DirEntry::GetIconId(const RcString& directoryPath, int quick, int large) {
    // Files keep one id, in the small slot, whatever size is asked for.
    int32_t* slot = isDirectory && large ? &largeIconId : &smallIconId;
    // The first id found stays, including one found with quick set, so a later call without quick
    // does not ask the shell again.
    if (*slot != 0) return *slot;
    int32_t id = 0;
    if (isDirectory) {
        if (!quick) {
            // The closed folder at either size: the large one is drawn from it.
            RcString full = JoinDirectoryAndName(directoryPath, name);
            id = g_EntryIconServices.shellIconId(full, 0);
            full.Release();
        }
        // Reached with 0 both when quick left the shell out and when the shell had no icon.
        if (id == 0) id = large ? kIconDirectoryLarge : kIconDirectorySmall;
    } else if (quick) {
        if (g_EntryIconServices.isProgramFile(name, 7)) {
            // The shell would know a program's own icon, but quick excludes it, so other programs
            // show the plain file icon.
            id = HasCommandProgramExtension(name) ? kIconCommandProgram : kIconPlainFile;
        } else {
            RcString extension = GetExtension(name);
            id = g_EntryIconServices.fileTypeIcon(extension);
            extension.Release();
        }
    } else if (HasCommandProgramExtension(name)) {
        // The fixed icon is chosen before any path is built, so such programs are not looked up in
        // the shell in either mode.
        id = kIconCommandProgram;
    } else {
        RcString full = JoinDirectoryAndName(directoryPath, name);
        id = g_EntryIconServices.shellIconId(full, 0);
        full.Release();
        if (id == 0) id = kIconPlainFile;
    }
    *slot = id;
    return id;
}

RcString DirEntry::FormatAttributeLetters() const {
    static const int32_t kBits[4] = {kEntryAttrReadOnly, kEntryAttrHidden, kEntryAttrSystem,
                                     kEntryAttrArchive};
    // The letters stand at the even positions 0, 2, 4 and 6, in the order of kBits, which is why i
    // * 2 finds them. Attributes 0x21 give "R - - A".
    char letters[8] = "R H S A";
    for (int i = 0; i < 4; ++i) {
        if ((attributes & kBits[i]) == 0) letters[i * 2] = '-';
    }
    RcString text;
    text.InitCStr(letters);
    return text;
}

RcString DirEntry::FormatInfoLine(int longLayout) const {
    // Text ids of the two layouts: before and after the size, before the
    // attribute letters, before each of the three times.
    struct Layout {
        int sizeBefore, sizeAfter, attributes, written, created, accessed;
    };
    static const Layout kLongLayoutTexts = {655, 153, 656, 657, 660, 661};
    static const Layout kShortLayoutTexts = {0, 662, 663, 664, 665, 666};
    const Layout& layout = longLayout ? kLongLayoutTexts : kShortLayoutTexts;
    RcString line;
    line.InitCStr("");
    // A directory's line begins with the attributes; size and both texts around it are left out
    // together.
    if (!isDirectory) {
        AppendText(line, layout.sizeBefore);
        AppendOwned(line, DecimalText(size));
        AppendText(line, layout.sizeAfter);
    }
    AppendText(line, layout.attributes);
    AppendOwned(line, FormatAttributeLetters());
    AppendTime(line, layout.written, lastWriteTime);
    AppendTime(line, layout.created, creationTime);
    AppendTime(line, layout.accessed, lastAccessTime);
    return line;
}

FileNameString DirEntry::GetPath(FileSystem* fileSystem) const {
    FileNameString directory;
    if (owner) {
        // Recursive: callers such as the in-use checks already hold the lock.
        owner->lock.LockRecursive();
        // Read under the lock because RenamePath replaces the listing's path. The result is a
        // string of its own, so the lock can go before the joining starts.
        directory = owner->GetPathFor(fileSystem);
        owner->lock.Unlock();
    } else {
        directory.InitCopy(EmptyPath());
    }
    // The separator is added even to an empty listing path, so an entry "a" in the root has the
    // path "\a".
    FileNameString withSeparator = FileNameString::Join(directory, "\\");
    directory.Release();
    FileNameString path = FileNameString::Join(withSeparator, name);
    withSeparator.Release();
    return path;
}

RcString DirEntry::GetFullPath(FileSystem* fileSystem) const {
    FileNameString inner = GetPath(fileSystem);
    RcString full;
    if (fileSystem) {
        full = ConcatStr(fileSystem->RootPath(), inner);
    } else {
        // Without a file system there is no root to put in front, and the inner path is returned
        // as it is.
        full.InitCopy(inner);
    }
    inner.Release();
    return full;
}

int CompareEntriesByKind(const DirEntry& a, const DirEntry& b, uint32_t placement) {
    // Value 3 is not tested by name: it fails both the test for 2 and the one for 1 and so puts
    // directories last, like 0.
    uint32_t order = placement & 3;
    if (order == 2) return 0;
    bool directoriesFirst = order == 1;
    if (a.IsDirectory() != b.IsDirectory()) {
        int directoryFirst = a.IsDirectory() ? -1 : 1;
        return directoriesFirst ? directoryFirst : -directoryFirst;
    }
    if ((placement & 4) && !a.IsDirectory()) {
        bool containerA = IsContainerEntry(a);
        bool containerB = IsContainerEntry(b);
        if (containerA != containerB) {
            int containerFirst = containerA ? -1 : 1;
            // Containers follow the side of the directories, so they end up next to them:
            // directories, containers, files with placement 5, and files, containers, directories
            // with placement 4.
            return directoriesFirst ? containerFirst : -containerFirst;
        }
    }
    return 0;
}

int CompareEntriesByExtension(const DirEntry& a, const DirEntry& b) {
    int32_t dotA = LastDot(a.name);
    int32_t dotB = LastDot(b.name);
    // "Makefile" against "a.c" gives -1, and two names without a dot are equal. "a." has a dot and
    // therefore follows "Makefile", though nothing comes after the dot.
    if (dotA < 0 || dotB < 0) return dotA < 0 ? (dotB < 0 ? 0 : -1) : 1;
    return CompareNameParts(NamePart{a.name, dotA, a.name.GetLength()}, NamePart{b.name, dotB, b.name.GetLength()});
}

int CompareEntriesByBaseName(const DirEntry& a, const DirEntry& b) {
    int32_t dotA = LastDot(a.name);
    int32_t dotB = LastDot(b.name);
    // "a.tar.gz" is compared as "a.tar". ".profile" has its last dot at 0, so its base name is
    // empty and precedes the others.
    return CompareNameParts(NamePart{a.name, 0, dotA < 0 ? a.name.GetLength() : dotA},
                            NamePart{b.name, 0, dotB < 0 ? b.name.GetLength() : dotB});
}

int CompareEntriesByDirectory(const DirEntry& a, const DirEntry& b) {
    // Entries without a listing take the empty path, so two of them are equal here.
    return ComparePaths(OwnerPath(a), OwnerPath(b));
}

int CompareEntriesBySize(const DirEntry& a, const DirEntry& b) { return CompareInt64(a.size, b.size); }

int CompareEntriesByCreationTime(const DirEntry& a, const DirEntry& b) {
    return DateTime::Compare(a.creationTime, b.creationTime);
}

int CompareEntriesByWriteTime(const DirEntry& a, const DirEntry& b) {
    return DateTime::Compare(a.lastWriteTime, b.lastWriteTime);
}

int CompareEntriesByAccessTime(const DirEntry& a, const DirEntry& b) {
    return DateTime::Compare(a.lastAccessTime, b.lastAccessTime);
}

int CompareEntriesByAttributes(const DirEntry& a, const DirEntry& b) {
    static const int32_t kOrder[4] = {kEntryAttrReadOnly, kEntryAttrHidden, kEntryAttrSystem,
                                      kEntryAttrArchive};
    // The XOR keeps just the bits that differ. For 0x21 against 0x22 these are 0x01 and 0x02;
    // read-only is looked at first and the first entry has it, so the result is 1.
    int32_t differ = (a.attributes ^ b.attributes) & kEntryAttributeMask;
    for (int32_t bit : kOrder) {
        if (differ & bit) return (a.attributes & bit) ? 1 : -1;
    }
    return 0;
}

int CompareEntriesDirsFirst(const void* a, const void* b, uint32_t mode) {
    const DirEntry& entryA = *static_cast<const DirEntry*>(a);
    const DirEntry& entryB = *static_cast<const DirEntry*>(b);
    // Mode 0 mixes files and directories by name, the order in which listings are kept and merged.
    if (mode == 0) return FileNameString::Compare(entryA.name, entryB.name);
    if (entryA.IsDirectory() != entryB.IsDirectory()) return entryA.IsDirectory() ? -1 : 1;
    return CompareNamesNoCase(entryA.name.text, entryB.name.text, true);
}

int CompareEntryNameKey(const void* element, const void* key) {
    return FileNameString::Compare(static_cast<const DirEntry*>(element)->name,
                                   *static_cast<const FileNameString*>(key));
}

int CompareEntryKeyDirsFirst(const void* element, const void* key) {
    const DirEntry& entry = *static_cast<const DirEntry*>(element);
    const FileNameString& keyName = *static_cast<const FileNameString*>(key);
    int32_t keyLength = keyName.GetLength();
    bool keyIsFile = keyLength > 0 && keyName.text[keyLength - 1] == ':';
    // The two flags have opposite senses, so equal values mean that entry and key are of different
    // kinds. Here the entry's kind alone decides.
    if (entry.IsDirectory() == keyIsFile) return entry.IsDirectory() ? -1 : 1;
    if (!keyIsFile) return CompareNamesNoCase(entry.name.text, keyName.text, true);
    // The ':' is only a mark and must go before comparing: the key "notes.txt:" looks for the file
    // "notes.txt".
    RcString bare = keyName.Mid(0, keyLength - 1);
    int result = CompareNamesNoCase(entry.name.text, bare.text, true);
    bare.Release();
    return result;
}

int CompareEntriesBySortWord(const void* a, const void* b, uint32_t mode) {
    const DirEntry& entryA = *static_cast<const DirEntry*>(a);
    const DirEntry& entryB = *static_cast<const DirEntry*>(b);
    // Bit 31 is masked off and has no effect on the order.
    uint32_t placement = (mode >> 28) & 7;
    int kind = CompareEntriesByKind(entryA, entryB, placement);
    if (kind != 0) return kind;
    // Equal placement leaves both entries in one class, so entryA decides
    // whether names compare whole.
    bool mixed = (placement & 3) == 2;
    bool wholeName = !mixed && (entryA.IsDirectory() || ((placement & 4) && IsContainerEntry(entryA)));
    for (int key = 0; key < 7; ++key) {
        uint32_t bits = (mode >> (key * 4)) & 15;
        // A key of 0 is the base name ascending, so unused upper keys still order by name. Mode
        // 0x1000000A puts directories first, then sorts by size descending (0xA is 8 + 2), then by
        // base name.
        uint32_t criterion = bits & 7;
        bool descending = (bits & 8) != 0;
        int result;
        if (wholeName && (criterion == kSortByBaseName || criterion == kSortByExtension)) {
            result = FileNameString::Compare(entryA.name, entryB.name);
            // Whole names have already been compared, so an extension key would order directories
            // by the direction meant for extensions. With mode 0x10000081 files go by ascending
            // extension, while directories take the 8 of the second key and run by descending
            // name.
            if (result != 0 && criterion == kSortByExtension) {
                // The direction of the base-name key further up, if any.
                descending = false;
                for (int next = key + 1; next < 7; ++next) {
                    uint32_t nextBits = (mode >> (next * 4)) & 15;
                    if ((nextBits & 7) == kSortByBaseName) {
                        descending = (nextBits & 8) != 0;
                        break;
                    }
                }
            }
        } else {
            result = CompareByCriterion(entryA, entryB, criterion);
        }
        if (result != 0) return descending ? -result : result;
    }
    return 0;
}

int CompareEntriesByKeys(const void* a, const void* b, uint32_t mode) {
    const DirEntry& entryA = *static_cast<const DirEntry*>(a);
    const DirEntry& entryB = *static_cast<const DirEntry*>(b);
    for (int key = 0; key < 8; ++key) {
        // All 32 bits are keys here: the bits that hold the placement in CompareEntriesBySortWord
        // form the eighth key.
        uint32_t bits = (mode >> (key * 4)) & 15;
        int result = CompareByCriterion(entryA, entryB, bits & 7);
        if (result != 0) return (bits & 8) ? -result : result;
    }
    return 0;
}

void ClearDirEntryVector(SortedVector* vector) { ClearVectorWith(vector, DeleteEntryElement); }

void RemoveDirEntryAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DeleteEntryElement);
}

SortedVector* NewDirEntryVector() {
    SortedVector* vector = new SortedVector;
    // Comparator and mode are those that EnsureListingOrder expects, so a vector filled in order
    // reaches the cache without being sorted again.
    vector->Init(0, CompareEntriesDirsFirst, 0);
    return vector;
}

void DeleteDirEntryVector(SortedVector* vector) {
    if (!vector) return;
    // The entries must be deleted while the vector still lists them; afterwards nothing would lead
    // to them.
    ClearDirEntryVector(vector);
    delete vector;
}
