/*
 * Keeps the members of an opened archive as a tree of catalog nodes and answers lookups from it.
 * Stored entries enter through AddToCatalog, which makes missing parent directories on the way,
 * and KeepOpened then either releases the archive for use or destroys it. A node is found by
 * display path in catalog_ and by stored bytes in rawPathIndex_, so both have to change together.
 * Entries without a place in the tree wait in looseEntries_, while containerOrder_ lists entries
 * without owning them. Outcomes travel in the task error beside the return value.
 */
#include "archive/archive_file_system.h"

#include <cstring>

#include "archive/codec/codec_result.h"
#include "archive/codec/decode_machine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"

namespace {

// The message when memory runs short while an archive is read: the head,
// the archive's path, the tail.
constexpr int kTextLowMemoryHead = 834;
constexpr int kTextCannotBeReadTail = 715;

void NoProgress(CopyProgressDialog*, int64_t, int64_t) {}
void DefaultShowMessage(const RcString& text, int buttonTextId) { g_ShowFsErrorText(text, buttonTextId); }
int GoOnOpening(const RcString&, int64_t) { return 1; }
void NoWriteBackReport(const RcString&, int32_t, int32_t) {}

// GetLastError is read straight after the failed flush, before another call can replace it. A
// device that does not support flushing counts as success; any other error, such as
// ERROR_ACCESS_DENIED, gives 0.
int FlushFileToDisk(FileHandle file) {
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(file))) return 1;
    // Devices without a cache of their own have nothing to flush.
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

}  // namespace

// The values are matched to the fields by position, in the order ResetArchiveHooks names them.
// Each hook has a working default, so it can be called without a null check.
ArchiveHooks g_ArchiveHooks = {NoProgress, DefaultShowMessage, FlushFileToDisk, GoOnOpening, NoWriteBackReport};

void ResetArchiveHooks() {
    g_ArchiveHooks.showProgress = NoProgress;
    g_ArchiveHooks.showMessage = DefaultShowMessage;
    g_ArchiveHooks.flushToDisk = FlushFileToDisk;
    g_ArchiveHooks.openProgress = GoOnOpening;
    g_ArchiveHooks.writeBackFailed = NoWriteBackReport;
}

// Both strings start as valid empty ones, so Assign and the destructor's Release have something to
// work on even if no path is ever set.
ArchiveOpenFile::ArchiveOpenFile()
    : mode(kArchiveOpenRead), changed(0), tempFileSystem(nullptr), tempFileSet(nullptr),
      handle(kInvalidFileHandle) {
    entryPath.InitCStr("", kCaseUndecided);
    tempPath.InitCStr("", kCaseUndecided);
    time.InitNull();
}

// The handle is not closed here; whoever opened it closes it before deleting the record, as
// ExtractTo and AddFrom do.
ArchiveOpenFile::~ArchiveOpenFile() {
    entryPath.Release();
    tempPath.Release();
}

// Whatever is neither complete nor a write failure counts as damage, so a codec result added later
// lands there too unless it gets its own line.
int MapCodecResult(int32_t codecResult) {
    if (codecResult == kCodecComplete) return 1;
    if (codecResult == kCodecWriteFailed) return kMemberWriteFailed;
    return kMemberDamaged;
}

// A format that states no limits of its own.
static const ArchiveFormatLimits kAnyArchiveLimits = {"archive", 1, INT64_MAX, nullptr, 0};

// The archive starts in kModifyRefused and becomes readable only in KeepOpened, once its catalog
// has been read.
ArchiveFileSystem::ArchiveFileSystem(const RcString& rootPath, FileStream* container)
    : FileSystem(rootPath),
      openFiles_(nullptr),
      openSlots_(0),
      writeBackDue_(0),
      separator_('/'),
      progress_(nullptr),
      encryptNew_(0),
      formatLimits_(&kAnyArchiveLimits),
      refusal_(0),
      container_(container),
      containerOperationKind_(kOpDataFile),
      window_(nullptr),
      machine_(nullptr),
      archiveStart_(0),
      archiveEnd_(0),
      tailOffset_(0),
      headersInPlace_(1),
      modifyState_(kModifyRefused),
      newContainer_(nullptr),
      changeSerial_(0),
      commitSerial_(0),
      commitStep_(0),
      commitCursor_(0) {
    parent_ = container->GetFileSystem();
    FileNameString path = container->GetPath();
    containerPath_.Assign(path);
    path.Release();
    caseMode_ = 1;
    compressionKind_ = 1;
    password_.InitCStr("");
    newContainerPath_.InitCStr("", kCaseUndecided);
    containerWriteTime_.InitNull();
    catalog_.Init(0, CompareCatalogNodes, 0);
    looseEntries_.Init(0, CompareArchiveEntries, kEntryOrderByName);
    // Not owning, because the entries listed here belong to nodes or to looseEntries_; the
    // destructor deletes the ones that belong to neither.
    containerOrder_.Init(kVectorNotOwning, CompareArchiveEntries, kEntryOrderByPlace);
    // The root node has to exist before any entry is added: MakeDirectoryNodes ends its search
    // there, and AddToCatalog takes it from place 0.
    InsertCatalogNode(new CatalogNode());
    // Running short of memory does not stop the constructor: window_ and machine_ then both stay
    // null.
    window_ = static_cast<uint8_t*>(TryAllocMem(kArchiveWindowBytes));
    if (window_ != nullptr) machine_ = new DecodeMachine(window_);
}

// The order matters: the machine works on the window and goes first, the raw path index refers to
// nodes and is cleared before they are freed, and the container is returned to reading before it
// is deleted.
ArchiveFileSystem::~ArchiveFileSystem() {
    AbandonNewContainer();
    delete machine_;
    MemFree(window_);
    DropOpenFiles();
    MemFree(openFiles_);
    rawPathIndex_.Clear();
    LeaveContainerOrderAtOnce();
    ClearCatalogNodeVector(&catalog_);
    ClearArchiveEntryVector(&looseEntries_);
    // Entries that are in no node any more but still have data in the
    // container; each leaves the list as it goes, from its end.
    while (containerOrder_.Count() > 0) {
        // The loop ends only because a deleted entry takes itself out of the list. These entries
        // still have containerList set, which LeaveContainerOrderAtOnce left alone.
        delete static_cast<ArchiveEntry*>(containerOrder_.GetAt(containerOrder_.Count() - 1));
    }
    containerOrder_.FreeArray();
    ReturnContainerToReading();
    delete container_;
    if (parent_ != nullptr) {
        parent_->Lock();
        parent_->Release(1);
        parent_ = nullptr;
    }
    password_.Release();
    newContainerPath_.Release();
}

// Unhooks the entries of the tree and of looseEntries_ in one pass, so that deleting them later
// does not search and shift the list once per entry. It is meant for teardown, as the list is
// incomplete afterwards.
void ArchiveFileSystem::LeaveContainerOrderAtOnce() {
    for (int32_t n = 0; n < catalog_.Count(); ++n) {
        const SortedVector& members = static_cast<const CatalogNode*>(catalog_.GetAt(n))->entries;
        for (int32_t i = 0; i < members.Count(); ++i) {
            ArchiveEntry* member = static_cast<ArchiveEntry*>(members.GetAt(i));
            if (member->containerList == &containerOrder_) member->containerList = nullptr;
        }
    }
    for (int32_t i = 0; i < looseEntries_.Count(); ++i) {
        ArchiveEntry* loose = static_cast<ArchiveEntry*>(looseEntries_.GetAt(i));
        if (loose->containerList == &containerOrder_) loose->containerList = nullptr;
    }
    // What stays listed is in neither: kept in order, it is deleted last.
    int32_t kept = 0;
    // Packs the list in place; kept never passes i, so no unread item is overwritten. With a and b
    // in the tree and x and y in neither, a, x, b, y becomes x, y with a count of 2.
    for (int32_t i = 0; i < containerOrder_.count; ++i) {
        ArchiveEntry* entry = static_cast<ArchiveEntry*>(containerOrder_.items[i]);
        if (entry->containerList == &containerOrder_) containerOrder_.items[kept++] = entry;
    }
    containerOrder_.count = kept;
}

// Gives 0 so that a caller can report and leave in one statement. The task error is set last, so
// nothing done while reporting can replace it.
int ArchiveFileSystem::Fail(int operation, int fileError, int32_t taskError) {
    ReportError(operation, fileError);
    SetTaskError(taskError);
    return 0;
}

// Catalog

void ArchiveFileSystem::SplitPath(const FileNameString& path, FileNameString* directory, FileNameString* name) {
    // For docs\a.txt cut is 4, giving docs and a.txt. Without a backslash cut is -1: the directory
    // is empty and the name starts at 0 with the full length. The caller releases both strings.
    int32_t cut = path.GetLength() - 1;
    while (cut >= 0 && path.CStr()[cut] != '\\') --cut;
    *directory = GetFileNameSubstring(path, 0, cut < 0 ? 0 : cut);
    *name = GetFileNameSubstring(path, cut + 1, path.GetLength() - cut - 1);
}

CatalogNode* ArchiveFileSystem::FindNode(const FileNameString& path) const {
    return static_cast<CatalogNode*>(catalog_.Search(CompareCatalogNodePathKey, &path));
}

ArchiveEntry* ArchiveFileSystem::FindEntry(const FileNameString& path) const {
    FileNameString directory;
    FileNameString name;
    SplitPath(path, &directory, &name);
    const CatalogNode* node = FindNode(directory);
    // An empty name finds nothing, so the root and a path ending in a backslash have no entry;
    // callers handle the root on their own.
    ArchiveEntry* entry = node != nullptr && !name.IsEmpty() ? node->FindMember(name) : nullptr;
    directory.Release();
    name.Release();
    return entry;
}

CatalogNode* ArchiveFileSystem::FindNodeByRawPath(const uint8_t* raw, int32_t length) const {
    return rawPathIndex_.Find(raw, length);
}

void ArchiveFileSystem::InsertCatalogNode(CatalogNode* node) {
    catalog_.Insert(node);
    rawPathIndex_.Add(node);
}

void ArchiveFileSystem::RemoveCatalogNode(CatalogNode* node) {
    const int32_t index = catalog_.IndexOf(node);
    if (index < 0) return;
    // The index goes first, while the node and its raw path still exist.
    rawPathIndex_.Remove(node);
    RemoveCatalogNodeAt(&catalog_, index);
}

void ArchiveFileSystem::ReplaceNodePathPrefix(CatalogNode* node, int32_t oldDisplayLength,
                                              const FileNameString& newDisplayPrefix, int32_t oldRawLength,
                                              const uint8_t* newRawPrefix, int32_t newRawLength) {
    // The index is keyed by the raw path, so the node must leave under its old path and return
    // under the new one; changed in place, it could no longer be found. The order of catalog_ is
    // not touched here.
    rawPathIndex_.Remove(node);
    node->ReplacePathPrefix(oldDisplayLength, newDisplayPrefix, oldRawLength, newRawPrefix, newRawLength);
    rawPathIndex_.Add(node);
}

// Finds the deepest known directory on the path, then adds implicit entries and nodes for the
// rest. For a/b/c/ with only a/ known, known goes 6, 4, 2, and then b and c are made.
CatalogNode* ArchiveFileSystem::MakeDirectoryNodes(const uint8_t* raw, int32_t length) {
    if (length < 0) length = 0;
    int32_t known = length;
    CatalogNode* node = FindNodeByRawPath(raw, known);
    while (node == nullptr) {
        // Starts at known - 2 to step over the separator that ends the current prefix; otherwise
        // the same prefix would be tried again.
        int32_t back = known - 2;
        while (back >= 0 && raw[back] != separator_) --back;
        known = back + 1;
        node = FindNodeByRawPath(raw, known);
    }
    int32_t start = known;
    while (start < length) {
        int32_t end = start;
        while (end < length && raw[end] != separator_) ++end;
        ArchiveEntry* entry = CreateEntry(raw + start, end - start);
        // Marks a directory that is only implied by a member's path. AddToCatalog looks for this
        // value when the stored entry turns up later.
        entry->dataOffset = kImplicitDataOffset;
        if (node->InsertUnique(entry) < 0) {
            // No free name is left in this directory: the rest of the path
            // joins the directory reached so far.
            delete entry;
            break;
        }
        CatalogNode* child = new CatalogNode(node, entry, separator_);
        InsertCatalogNode(child);
        node = child;
        start = end + 1;
    }
    return node;
}

// Takes a path without its closing separator and adds one, since directory nodes are looked up
// with it: a/b of length 3 is passed on as a/b/ of length 4.
int32_t ArchiveFileSystem::AddDirectoryToCatalog(ArchiveEntry* entry, const uint8_t* raw, int32_t prefixLength,
                                                 int32_t length) {
    uint8_t* path = static_cast<uint8_t*>(MemAlloc(length + 1));
    memcpy(path, raw, static_cast<size_t>(length));
    path[length] = separator_;
    const int32_t index = AddToCatalog(entry, 1, path, prefixLength, length + 1, nullptr);
    MemFree(path);
    return index;
}

// Returns the entry's place in its parent, or a negative number when it went to looseEntries_
// instead. The archive holds the entry either way, so the caller must not delete it. rest may be
// null when raw holds the whole path.
int32_t ArchiveFileSystem::AddToCatalog(ArchiveEntry* entry, int isDirectory, const uint8_t* raw,
                                        int32_t prefixLength, int32_t totalLength, const uint8_t* rest) {
    if (entry->nameChangedForSafety) NoteMappedName();
    CatalogNode* parent = MakeDirectoryNodes(raw, prefixLength);
    CatalogNode* root = static_cast<CatalogNode*>(catalog_.GetAt(0));
    int newNode = 0;
    if (isDirectory) {
        // A throwaway node, built only to get the full raw path for the lookup. Making it also
        // sets entry->ownNode, which is why that is set again below.
        CatalogNode* fresh = new CatalogNode(parent, entry, separator_);
        CatalogNode* existing = FindNodeByRawPath(fresh->rawPath, fresh->rawPathLength);
        if (existing == nullptr) {
            // The node is made once the entry has its final name in the
            // parent: a clash renames it, and the node's path must follow.
            delete fresh;
            entry->ownNode = nullptr;
            newNode = 1;
        } else if (existing->entry != nullptr && existing->entry->dataOffset == kImplicitDataOffset) {
            // The stored entry takes the place of the implicit one.
            ArchiveEntry* implicit = existing->entry;
            CatalogNode* holder = implicit->parentNode != nullptr ? implicit->parentNode : parent;
            // The existing node and those below it were built with this display name, so the
            // stored entry takes it over and their paths stay right.
            entry->SetDisplayName(implicit->displayName);
            const int32_t index = holder->entries.IndexOf(implicit);
            // The implicit entry must leave before the stored one is inserted, or InsertUnique
            // would see the name as taken and rename it. The node itself stays with all its
            // members, as when docs/a.txt is stored before docs/.
            if (index >= 0) holder->entries.RemoveAt(index);
            delete implicit;
            delete fresh;
            existing->entry = entry;
            entry->ownNode = existing;
            parent = holder;
        } else {
            // A directory stored twice: the second is kept for the
            // write-back outside the tree, under its whole stored path.
            delete fresh;
            const int32_t tail = totalLength - prefixLength;
            if (totalLength > 0 && tail >= 0) {
                uint8_t* full = static_cast<uint8_t*>(MemAlloc(totalLength));
                if (prefixLength > 0) memcpy(full, raw, static_cast<size_t>(prefixLength));
                if (tail > 0) memcpy(full + prefixLength, rest != nullptr ? rest : raw + prefixLength,
                                     static_cast<size_t>(tail));
                entry->SetRawName(full, totalLength);
                MemFree(full);
            }
            entry->rawPrefixLength = prefixLength;
            entry->parentNode = root;
            entry->ownNode = nullptr;
            looseEntries_.Insert(entry);
            return -1;
        }
    } else {
        entry->ownNode = nullptr;
    }
    const int32_t index = parent->InsertUnique(entry);
    if (index < 0) {
        // Every counter of the name is taken: kept outside the tree so that
        // its data still survive a write-back.
        if (entry->ownNode != nullptr) {
            if (catalog_.IndexOf(entry->ownNode) >= 0) {
                // Cut loose first, so that removing the node cannot touch the entry, which lives
                // on in looseEntries_.
                entry->ownNode->entry = nullptr;
                RemoveCatalogNode(entry->ownNode);
            }
            entry->ownNode = nullptr;
        }
        entry->parentNode = root;
        looseEntries_.Insert(entry);
    } else if (newNode) {
        InsertCatalogNode(new CatalogNode(parent, entry, separator_));
    }
    return index;
}

// The FileSystem methods over the catalog.

SortedVector* ArchiveFileSystem::ReadDirectory(const FileNameString& path) {
    const CatalogNode* node = FindNode(path);
    if (node == nullptr) {
        SetTaskError(kErrDirectoryUnreadable);
        return nullptr;
    }
    SortedVector* entries = NewDirEntryVector();
    for (int32_t i = 0; i < node->entries.Count(); ++i) {
        entries->Insert(static_cast<const ArchiveEntry*>(node->entries.GetAt(i))->MakeDirEntry());
        // Checked after each entry, so a huge directory stops early. The partial list is freed and
        // null returned; a complete list belongs to the caller.
        if (IsMemoryLow()) {
            DeleteDirEntryVector(entries);
            ReportError(kFsOpReadDirectory, kFileErrNotEnoughMemory);
            SetTaskError(kErrNoMemoryWhileReading);
            return nullptr;
        }
    }
    SetTaskError(kErrNone);
    return entries;
}

int ArchiveFileSystem::CopyEntryTo(const FileNameString& path, FileSystem* target,
                                   const FileNameString& targetPath) {
    int found = 0;
    return ExtractTo(path, kEntryAttrReadOnly, target, targetPath, nullptr, 0, &found) == kErrNone ? 1 : 0;
}

int32_t ArchiveFileSystem::GetFingerprint(const FileNameString& path) {
    const ArchiveEntry* entry = FindEntry(path);
    SetTaskError(kErrNone);
    // 0 also stands for a directory or a missing path, and the task error stays clear, so the
    // value alone does not prove that the file exists.
    return entry != nullptr && !entry->IsDirectory() ? static_cast<int32_t>(entry->crc) : 0;
}

int32_t ArchiveFileSystem::GetAttributes(const FileNameString& path) {
    if (path.IsEmpty()) {
        SetTaskError(kErrNone);
        return kArchiveDirectoryAttribute;
    }
    const ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    SetTaskError(kErrNone);
    // The directory bit comes from the entry's kind and is added after the mask.
    return (entry->attributes & kArchiveAttributeMask) | (entry->IsDirectory() ? kArchiveDirectoryAttribute : 0);
}

uint64_t ArchiveFileSystem::GetSpace(int) {
    SetTaskError(kErrCapacityUnknown);
    return ~uint64_t{0};
}

DirEntry* ArchiveFileSystem::GetEntry(const FileNameString& path) {
    const ArchiveEntry* entry = FindEntry(path);
    if (entry == nullptr) {
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    SetTaskError(kErrNone);
    return entry->MakeDirEntry();
}

int ArchiveFileSystem::HasSubdirsUncached(const FileNameString& path) {
    const CatalogNode* node = FindNode(path);
    SetTaskError(kErrNone);
    return node != nullptr ? node->HasSubdirectory() : 0;
}

void ArchiveFileSystem::InvalidateVolumeInfo() { SetTaskError(kErrNone); }

// For the root the directory is empty and the path becomes \a.txt, which SplitPath still cuts into
// an empty directory and a.txt.
int ArchiveFileSystem::RenameFile(const FileNameString& directory, const FileNameString& oldName,
                                  const FileNameString& newName) {
    FileNameString base = FileNameString::Join(directory, "\\");
    FileNameString oldPath = FileNameString::Join(base, oldName);
    FileNameString newPath = FileNameString::Join(base, newName);
    const int result = MoveEntryUpdateTree(oldPath, newPath);
    base.Release();
    oldPath.Release();
    newPath.Release();
    return result;
}

// An archive has no label, so only the empty one, which GetVolumeLabel gives back, can be set.
int ArchiveFileSystem::SetVolumeLabel(const RcString& label) {
    if (label.IsEmpty()) {
        SetTaskError(kErrNone);
        return 1;
    }
    SetTaskError(kErrLabelFailed);
    return 0;
}

RcString ArchiveFileSystem::GetVolumeLabel() {
    SetTaskError(kErrNone);
    RcString label;
    label.InitCStr("");
    return label;
}

void ArchiveFileSystem::BeginCrc() { crc_.Begin(); }

uint32_t ArchiveFileSystem::GetCrc() { return crc_.Get(); }

void ArchiveFileSystem::UpdateCrc(const uint8_t* bytes, int32_t count) {
    // A negative count turned into size_t would become an enormous length, so it is dropped
    // together with zero. The archive has a single CRC register, so two sums cannot run at once.
    if (count > 0) crc_.Update(bytes, static_cast<size_t>(count));
}

// Password

void ArchiveFileSystem::SetPassword(const RcString& text, int32_t encrypt) {
    password_.Assign(text);
    encryptNew_ = encrypt != 0 ? 1 : 0;
}

void ArchiveFileSystem::GetPassword(RcString* text, int32_t* encrypt) const {
    if (text != nullptr) text->Assign(password_);
    if (encrypt != nullptr) *encrypt = encryptNew_;
}

void ArchiveFileSystem::SetContainerOperationKind(int32_t kind) {
    containerOperationKind_ = kind;
    if (container_ != nullptr) container_->SetOperationKind(kind);
}

// Owns the two halves for as long as the object lives, so a caller with several returns need not
// release them by hand.
ArchivePathParts::ArchivePathParts(const FileNameString& path) { ArchiveFileSystem::SplitPath(path, &directory, &name); }

ArchivePathParts::~ArchivePathParts() {
    directory.Release();
    name.Release();
}

// Joining with an empty string gives a separate copy, so the conversion leaves the caller's name
// alone. display is then made back from the converted bytes: if it differs from name, a character
// was lost on the way and storable is 0. A name such as a/b is refused for its separator.
ArchiveOemName::ArchiveOemName(const FileNameString& name) : raw(ConcatStrCStr(name, "")), storable(0) {
    raw->AnsiToOem();
    int32_t changed = 0;
    display = MakeEntryDisplayName(Bytes(), Length(), &changed);
    storable = !raw->IsEmpty() && raw->Find(0, '/') < 0 && raw->Find(0, '\\') < 0 &&
                       FileNameString::Equals(display, name)
                   ? 1
                   : 0;
}

ArchiveOemName::~ArchiveOemName() { display.Release(); }

void ArchiveFileSystem::SetFormat(int32_t kind, const ArchiveFormatLimits* limits, int32_t containerOperationKind) {
    kind_ = kind;
    // Only the pointer is kept, so the limits must outlive the archive.
    formatLimits_ = limits;
    SetContainerOperationKind(containerOperationKind);
}

ArchiveBytes::~ArchiveBytes() { MemFree(data_); }

// The old block is freed first, so bytes must not point into it. A negative length counts as 0,
// one spare byte is allocated so that an empty array still asks for a block, and null bytes leave
// the contents for the caller to fill.
void ArchiveBytes::Reset(int32_t length, const uint8_t* bytes) {
    MemFree(data_);
    length_ = length > 0 ? length : 0;
    data_ = static_cast<uint8_t*>(MemAlloc(length_ + 1));
    if (data_ != nullptr && bytes != nullptr && length_ > 0) memcpy(data_, bytes, static_cast<size_t>(length_));
}

void ArchiveOemName::GiveTo(ArchiveEntry* entry, const FileNameString& display) const {
    entry->SetRawName(Bytes(), Length());
    entry->SetDisplayName(display);
}

int64_t ArchiveContainerBytes::Size() {
    const int64_t size = owner_->Container()->GetSize();
    SetTaskError(kErrNone);
    return size;
}

int32_t ArchiveContainerBytes::ReadAt(int64_t offset, uint8_t* buffer, int32_t count) {
    return owner_->ReadContainerAt(offset, buffer, count);
}

int RefuseDamagedArchive() {
    SetTaskError(kErrWrongFormat);
    return 0;
}

int RefuseOtherFormat() {
    SetTaskError(kErrOpenFailed);
    return 0;
}

// Shows the message itself but sets no task error; that is left to the caller that stops on 1.
int ArchiveFileSystem::ReadingRunsOutOfMemory() const {
    if (!IsMemoryLow()) return 0;
    AutoString text(FramePathText(kTextLowMemoryHead, rootPath_, kTextCannotBeReadTail, kFsMessagePathWidth));
    g_ArchiveHooks.showMessage(text, kTextFsOkButton);
    return 1;
}

FileSystem* ArchiveFileSystem::KeepOpened(ArchiveFileSystem* archive, int read) {
    if (read) {
        archive->modifyState_ = kModifyReadable;
        SetTaskError(kErrNone);
        return archive;
    }
    int32_t error = TakeTaskError(0);
    // Three errors keep their meaning for the caller; anything else, even no error at all, becomes
    // kErrWrongFormat. RefuseOtherFormat's kErrOpenFailed therefore passes through.
    if (error != kErrOutOfMemory && error != kErrOpenFailed && error != kErrDamagedContainer) {
        error = kErrWrongFormat;
    }
    // Detached so that the destructor does not delete the container, which stays with the caller
    // after a refusal. The error is set after the delete because tearing down may change it.
    archive->container_ = nullptr;
    delete archive;
    SetTaskError(error);
    return nullptr;
}
