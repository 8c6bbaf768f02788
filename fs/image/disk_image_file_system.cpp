/*
 * Serves the directories and files inside a FAT disk image as a FileSystem, on top of volume_,
 * which reads and writes the image through the container's stream. A path is walked from the root
 * by LocateDirectory and LocateEntry, which hand back a loaded directory and the item found in it.
 * Operations that change the image first pass EnsureWritable, which reopens the stream for
 * writing, and end in ScheduleWriteBack. ReleaseDeferred later lets FlushImage write the FAT and
 * commit the stream, and the destructor makes a last attempt for a FAT still dirty. Volume calls
 * leave their cause in volume_.LastError(), which Fail turns into a report and a task error.
 */
#include "fs/image/disk_image_file_system.h"

#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/text/size_text.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/listing/dir_entry.h"
#include "fs/entry_name_check.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/file_system_factory.h"

// The operation kind the image stream's file set carries.
constexpr int32_t kImageStreamOperationKind = kOpDiskImage;

namespace {

void DefaultShowMessage(const RcString& text) { g_ShowFsErrorText(text, kTextFsOkButton); }

// FAT keeps a date but no time for the last access, so that field gets the date alone while
// creation and write get both.
void StoreTimes(uint8_t* entry, const DateTime& now) {
    uint16_t time = 0;
    uint16_t date = 0;
    now.GetDosDateTime(&time, &date);
    entry[kDirOffCreateHundredths] = static_cast<uint8_t>(now.GetHundredths());
    WriteLe16(entry + kDirOffCreateTime, time);
    WriteLe16(entry + kDirOffCreateDate, date);
    WriteLe16(entry + kDirOffAccessDate, date);
    WriteLe16(entry + kDirOffWriteTime, time);
    WriteLe16(entry + kDirOffWriteDate, date);
}

}  // namespace

// A fresh short entry with the times now.
void NewImageShortEntry(uint8_t* entry, uint8_t attributes, uint32_t cluster) {
    // Zeroing everything first leaves size, case bits and reserved bytes at 0; the name is then
    // filled with blanks because FAT pads short names with them.
    memset(entry, 0, kDirEntryBytes);
    memset(entry, ' ', kShortNameBytes);
    entry[kDirOffAttributes] = attributes;
    DateTime now;
    now.SetNow();
    StoreTimes(entry, now);
    // The cluster field is 16 bits wide; 0 stands for an entry without data, as a volume label
    // needs.
    WriteLe16(entry + kDirOffCluster, cluster);
}

// A path's directory part and last name ("\a\b" gives "\a" and "b").
void SplitImagePath(const FileNameString& path, FileNameString* parent, FileNameString* leaf) {
    // For "\a\b" the scan stops at index 2, so the parent is the first 2 characters and the name
    // starts at 3. For "\a\" it stops at the last character and the name comes out empty, which
    // LocateEntry refuses.
    int32_t cut = path.GetLength() - 1;
    while (cut >= 0 && path.CStr()[cut] != '\\') --cut;
    // Without a backslash cut has run to -1; at 0 the parent becomes empty, meaning the root, and
    // the whole path is the name.
    if (cut < 0) cut = 0;
    *parent = GetFileNameSubstring(path, 0, cut);
    // Skips the separator only when there is one at cut, so that "b" does not lose its first
    // letter.
    const int32_t start = cut < path.GetLength() && path.CStr()[cut] == '\\' ? cut + 1 : cut;
    *leaf = GetFileNameSubstring(path, start, path.GetLength() - start);
}

DiskImageHooks g_DiskImageHooks = {DefaultShowMessage};

void ResetDiskImageHooks() { g_DiskImageHooks.showMessage = DefaultShowMessage; }

void RegisterDiskImageClass() { RegisterContainerClass(kContainerDiskImage, OpenDiskImageFileSystem); }

FileSystem* OpenDiskImageFileSystem(const RcString& rootPath, FileStream* stream) {
    DiskImageFileSystem* image = new DiskImageFileSystem(rootPath);
    if (!image->Load(stream)) {
        // The stream stays the caller's.
        image->stream_ = nullptr;
        // Load has not touched stream_, so the destructor run by this release neither writes to
        // nor deletes the caller's stream, but it does give back parent_ if Load got that far.
        image->Release(0);
        // Set after the release, so nothing done while the object goes away can replace it. A load
        // stopped by low memory ends with this code too, after its own message.
        SetTaskError(kErrWrongFormat);
        return nullptr;
    }
    // Ownership passes here and not earlier: from now on the destructor deletes the stream.
    image->stream_ = stream;
    SetTaskError(kErrNone);
    return image;
}

// Starts read-only, whatever the stream can do; the first change asks for write access. The
// strings are made valid at once because Load and the destructor release them without a test.
DiskImageFileSystem::DiskImageFileSystem(const RcString& rootPath)
    : FileSystem(rootPath),
      stream_(nullptr),
      labelOffset_(0),
      writeState_(kWriteReadOnly),
      files_(nullptr),
      fileCapacity_(0),
      writeBackDue_(0) {
    kind_ = kFsKindDiskImage;
    caseMode_ = 1;
    label_.InitCStr("");
    displayName_.InitCStr("");
}

// Returns 1 when the image can be used. The label is looked up after the volume is loaded and the
// display name is built last, since it needs both the label and the free space.
int DiskImageFileSystem::Load(FileStream* stream) {
    parent_ = stream->GetFileSystem();
    FileNameString path = stream->GetPath();
    containerPath_.Assign(path);
    path.Release();
    stream->SetOperationKind(kImageStreamOperationKind);
    if (!volume_.Load(stream)) return 0;
    if (IsMemoryLow()) {
        RcString text = ConcatStr(GetText(834), rootPath_);
        AppendStr(text, GetText(715));
        g_DiskImageHooks.showMessage(text);
        text.Release();
        return 0;
    }
    // Gives up the constructor's empty string, since FindLabel fills label_ anew. A labelOffset_
    // of 0 afterwards means the root holds no label entry.
    label_.Release();
    if (!volume_.FindLabel(&label_, &labelOffset_)) return 0;
    BuildDisplayName();
    return 1;
}

DiskImageFileSystem::~DiskImageFileSystem() {
    if (stream_ != nullptr) {
        // An image that refused writing is left alone; for one still read-only with a dirty FAT,
        // write access is asked for once more.
        if (volume_.IsFatDirty() && writeState_ != kWriteRefused) {
            const int32_t mode = errorReportMode_;
            // Reports are silenced during the reopen, so a failure shows the FAT message below and
            // not a second one about the stream.
            errorReportMode_ = kReportNothing;
            const int writable = EnsureWritable();
            errorReportMode_ = mode;
            if (!writable || !volume_.WriteFat()) ShowFatWriteFailure();
        }
        // The stream goes before parent_ is released further down, because it belongs to a file of
        // that file system.
        delete stream_;
    }
    for (int32_t i = 0; i < fileCapacity_; ++i) delete files_[i];
    delete[] files_;
    label_.Release();
    displayName_.Release();
    if (parent_ != nullptr) parent_->Release(0);
}

// Needs stream_ for the path, so the destructor calls it before deleting the stream.
void DiskImageFileSystem::ShowFatWriteFailure() {
    AutoString path(stream_->GetDisplayPath());
    AutoString text(ConcatStr(GetText(835), path));
    AppendStr(text.Get(), GetText(kTextFsSentenceEnd));
    g_DiskImageHooks.showMessage(text);
}

// The 0 it returns lets callers end with "return Fail(...)". The task error is set after the
// report, so that the report cannot change it.
int DiskImageFileSystem::Fail(int operation, int fileError, int32_t taskError) {
    ReportError(operation, fileError);
    SetTaskError(taskError);
    return 0;
}

// Moves writeState_ from read-only to open, and answers at once when it is open or refused. On
// failure the volume error is set, so callers can pass LastError() to Fail as they do after a
// volume call.
int DiskImageFileSystem::EnsureWritable() {
    if (writeState_ == kWriteOpen) return 1;
    if (writeState_ == kWriteRefused) {
        volume_.SetError(kFileErrDriveNotReady);
        return 0;
    }
    // Clears an older error, so that the test after a failed reopen sees the reopen's own.
    SetTaskError(kErrNone);
    if (stream_->ReopenForWriting()) {
        writeState_ = kWriteOpen;
        return 1;
    }
    // A failed open makes the refusal lasting, and LocateDirectory then stops serving the image as
    // well. After any other error the state stays read-only and the next change tries again.
    if (TakeTaskError(0) == kErrFileOpenFailed) writeState_ = kWriteRefused;
    volume_.SetError(kFileErrDriveNotReady);
    return 0;
}

// Free slots in files_ are null and are skipped; any mode other than reading counts as writing.
int DiskImageFileSystem::HasWritingFiles() const {
    for (int32_t i = 0; i < fileCapacity_; ++i) {
        if (files_[i] != nullptr && files_[i]->mode != kFileOpenRead) return 1;
    }
    return 0;
}

// Each call moves the due time on, so a run of changes is written back together after the last
// one. Nothing is queued while a file is open for writing, since its data and FAT chain may still
// change.
void DiskImageFileSystem::ScheduleWriteBack() {
    if (HasWritingFiles()) return;
    writeBackDue_ = GetCoarseTicks() + kImageWriteBackDelayTicks;
    QueueDeferredRelease(this, writeBackDue_);
}

// Returns 1 when nothing is left to save: the FAT is written and the stream committed. Without
// write access there is nothing to commit, and the answer depends on the FAT alone.
int DiskImageFileSystem::FlushImage() {
    if (writeState_ != kWriteOpen) return volume_.IsFatDirty() ? 0 : 1;
    int clean = 1;
    if (volume_.IsFatDirty() && !volume_.WriteFat()) {
        // The FAT stays dirty: the next write-back or the destructor tries again.
        ShowFatWriteFailure();
        clean = 0;
    }
    SetTaskError(kErrNone);
    // The commit is made even if the FAT failed, since directory entries and data may have been
    // written already. Success returns to read-only, so the next change reopens the stream;
    // failure closes the image to further use.
    writeState_ = stream_->Commit() ? kWriteReadOnly : kWriteRefused;
    return clean && writeState_ == kWriteReadOnly;
}

// Does nothing when a later change has moved the due time on, a file is being written or the
// stream is not open for writing. The lock is held across the flush and given back by the release.
void DiskImageFileSystem::ReleaseDeferred(int dueTime) {
    Lock();
    // The unsigned difference read as signed survives a wrap of the tick counter: due at
    // 0xFFFFFFF0 and called with 0x10 gives 32, not a huge negative age. A call for an earlier due
    // time gives a negative age and is skipped.
    const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(dueTime) - writeBackDue_);
    if (writeState_ == kWriteOpen && age >= 0 && !HasWritingFiles()) FlushImage();
    Release(1);
}

// The name contains the free space and the label, so it goes stale when either changes;
// SetVolumeLabel and InvalidateVolumeInfo rebuild it.
void DiskImageFileSystem::BuildDisplayName() {
    RcString text = ConcatStr(GetText(836), rootPath_);
    AppendOwned(text, FormatSizeText(6, GetSpace(kSpaceFree)));
    if (label_.IsEmpty()) {
        AppendStr(text, GetText(806));
    } else {
        AppendStr(text, GetText(588));
        AppendStr(text, label_);
        AppendStr(text, GetText(507));
    }
    // The old string is released only after the new one is complete; the plain assignment then
    // hands over the reference held by text.
    displayName_.Release();
    displayName_ = text;
}

void DiskImageFileSystem::InvalidateVolumeInfo() {
    BuildDisplayName();
    RaiseVolumeGeneration();
}

RcString DiskImageFileSystem::GetDisplayName() {
    RcString copy;
    copy.InitCopy(displayName_);
    return copy;
}

// The free clusters are counted at the time of the call, unlike the display name, which keeps the
// figure from when it was built.
RcString DiskImageFileSystem::GetDescription() {
    const DiskImageGeometry& g = volume_.Geometry();
    const uint32_t freeClusters = volume_.CountFreeClusters();
    RcString text = ConcatStr(GetText(837), rootPath_);
    if (label_.IsEmpty()) {
        AppendStr(text, GetText(813));
    } else {
        AppendStr(text, GetText(814));
        AppendStr(text, label_);
    }
    AppendStr(text, GetText(838));
    AppendDecimal(text, kImageSectorBytes);
    AppendStr(text, GetText(839));
    AppendDecimal(text, g.sectorsPerCluster);
    AppendStr(text, GetText(840));
    AppendDecimal(text, g.clusterCount);
    AppendStr(text, GetText(841));
    AppendDecimal(text, freeClusters);
    AppendStr(text, GetText(593));
    AppendOwned(text, FormatSizeText(1, GetSpace(kSpaceFree)));
    AppendStr(text, GetText(594));
    AppendOwned(text, FormatSizeText(1, GetSpace(kSpaceTotal)));
    return text;
}

// Any value other than kSpaceFree gives the total. Only data clusters count, not boot sector, FATs
// or root directory: 2847 clusters of 512 bytes give 1457664. The 64-bit cluster count keeps the
// product from overflowing.
uint64_t DiskImageFileSystem::GetSpace(int which) {
    const DiskImageGeometry& g = volume_.Geometry();
    const uint64_t clusters = which != kSpaceFree ? g.clusterCount : volume_.CountFreeClusters();
    return clusters * g.clusterBytes;
}

int DiskImageFileSystem::WantsSubdirState() { return 1; }

RcString DiskImageFileSystem::GetVolumeLabel() {
    RcString copy;
    copy.InitCopy(label_);
    return copy;
}

// Loads the root and then one directory per path component into the same object, so on success it
// holds the last one. Leading and doubled backslashes are skipped, and an empty path gives the
// root. On failure the volume error tells the cause.
int DiskImageFileSystem::LocateDirectory(const FileNameString& path, DiskImageDirectory* directory) {
    if (writeState_ == kWriteRefused) {
        volume_.SetError(kFileErrDriveNotReady);
        return 0;
    }
    if (!volume_.LoadDirectory(0, directory)) return 0;
    int32_t at = 0;
    const int32_t length = path.GetLength();
    DiskImageItem item;
    // The clusters of the directories walked so far: a directory entry that
    // leads back to one of them is a loop, and a walk down it ends here.
    uint32_t* onPath = new uint32_t[length / 2 + 1];
    int32_t depth = 0;
    int ok = 1;
    while (ok && at < length) {
        if (path.CStr()[at] == '\\') {
            ++at;
            continue;
        }
        int32_t end = at;
        while (end < length && path.CStr()[end] != '\\') ++end;
        FileNameString name = GetFileNameSubstring(path, at, end - at);
        const int found = volume_.FindItem(*directory, name, &item);
        name.Release();
        const uint8_t* entry = found ? directory->Entry(item.shortIndex) : nullptr;
        // A missing name and a file in the middle of a path both end as path-not-found, which
        // callers tell apart from the file-not-found of a missing last name.
        if (entry == nullptr || (entry[kDirOffAttributes] & kDirAttrDirectory) == 0) {
            volume_.SetError(kFileErrPathNotFound);
            ok = 0;
            break;
        }
        // Read before LoadDirectory below, which refills the object that entry points into.
        const uint32_t cluster = ReadLe16(entry + kDirOffCluster);
        // A cluster number outside the data area is treated like a loop, so a damaged entry is not
        // followed.
        bool loops = !volume_.Geometry().IsDataCluster(cluster);
        for (int32_t i = 0; i < depth && !loops; ++i) loops = onPath[i] == cluster;
        if (loops) {
            volume_.SetError(kFileErrPathNotFound);
            ok = 0;
        } else {
            onPath[depth++] = cluster;
            ok = volume_.LoadDirectory(cluster, directory);
        }
        at = end;
    }
    delete[] onPath;
    return ok;
}

// Returns 1 with item filled. When only the last name is missing, directory stays loaded and the
// error is file-not-found; CreateDirectory and MoveEntry build on that to add the name there.
int DiskImageFileSystem::LocateEntry(const FileNameString& path, DiskImageDirectory* directory,
                                     DiskImageItem* item, FileNameString* leaf) {
    FileNameString parent;
    FileNameString name;
    SplitImagePath(path, &parent, &name);
    int found = 0;
    // The root and a path ending in a backslash have no last name and so no entry to find.
    if (name.IsEmpty()) {
        volume_.SetError(kFileErrFileNotFound);
    } else if (LocateDirectory(parent, directory)) {
        found = volume_.FindItem(*directory, name, item);
    } else if (volume_.LastError() == kFileErrPathNotFound) {
        found = 0;
    }
    parent.Release();
    // A caller that asks for leaf gets the string on failure too and must release it in every
    // case.
    if (leaf != nullptr) {
        *leaf = name;
    } else {
        name.Release();
    }
    return found;
}

// Gives shortEntry a new name and writes it, with its long-name entries, into free slots of
// directory. reuseIndex is the short entry being replaced by a rename, or -1 for an addition.
// Nothing is written until the name is accepted and the slots are found.
int DiskImageFileSystem::AddNamedEntry(DiskImageDirectory* directory, const RcString& name, uint8_t* shortEntry,
                                       int32_t* shortIndex, int32_t reuseIndex) {
    // CheckEntryName takes a pointer and may change the string, so it gets a copy and the caller's
    // name is written as given.
    RcString checked;
    checked.InitCopy(name);
    const int32_t verdict = CheckEntryName(&checked);
    checked.Release();
    if (verdict != kEntryNameAccepted || name.GetLength() > kMaxLongNameChars - kLongNamePartChars) {
        volume_.SetError(kFileErrCannotMake);
        return 0;
    }
    // A renamed entry gets the short name of its new name: the old one would
    // still answer for a name it no longer has.
    uint8_t shortName[kShortNameBytes];
    const int32_t fit = volume_.MakeUniqueShortName(*directory, name, shortName, reuseIndex);
    if (fit < 0) return 0;
    int32_t first = 0;
    // The entries of one name must lie in a row. A FAT long name takes one extra entry per 13
    // characters, so 20 characters need 2 and the short entry makes 3.
    if (!volume_.FindFreeEntries(directory, EntriesForName(fit, name.GetLength()), &first)) return 0;
    // Only the name bytes are replaced. Attributes, times, size and first cluster stay as the
    // caller filled them, which is how a rename or move keeps the data.
    memcpy(shortEntry, shortName, kShortNameBytes);
    // Case bits of the old name would misspell the new one: a long name keeps the case.
    shortEntry[12] = 0;
    return volume_.WriteNamedEntry(directory, first, name, fit, shortEntry, shortIndex);
}

// Dates of 0 mean that the image holds no such time, so those fields keep what the DirEntry
// constructor gave them.
DirEntry* DiskImageFileSystem::MakeDirEntry(const DiskImageItem& item, const uint8_t* entry) {
    FileNameString name;
    name.Init(item.name, caseMode_);
    DirEntry* result = new DirEntry(name);
    name.Release();
    const uint8_t attributes = entry[kDirOffAttributes];
    result->isDirectory = (attributes & kDirAttrDirectory) != 0 ? 1 : 0;
    result->attributes = attributes & kEntryAttributeMask;
    // Directories are given size 0 whatever their entry says; file sizes are widened to 64 bits.
    result->size = result->isDirectory ? 0 : static_cast<int64_t>(ReadLe32(entry + kDirOffSize));
    const uint16_t writeDate = ReadLe16(entry + kDirOffWriteDate);
    if (writeDate != 0) result->lastWriteTime.SetDosDateTime(ReadLe16(entry + kDirOffWriteTime), writeDate);
    const uint16_t accessDate = ReadLe16(entry + kDirOffAccessDate);
    if (accessDate != 0) result->lastAccessTime.SetDosDateTime(0, accessDate);
    const uint16_t createDate = ReadLe16(entry + kDirOffCreateDate);
    if (createDate != 0) {
        result->creationTime.SetDosDateTimeHundredths(ReadLe16(entry + kDirOffCreateTime), createDate,
                                                      entry[kDirOffCreateHundredths]);
    }
    return result;
}

// Returns a new vector, or null with a task error. It reads the image each time.
SortedVector* DiskImageFileSystem::ReadDirectory(const FileNameString& path) {
    DiskImageDirectory directory;
    if (!LocateDirectory(path, &directory)) {
        const int error = volume_.LastError() == kFileErrPathNotFound ? kFileErrPathNotFound : volume_.LastError();
        Fail(kFsOpReadDirectory, error, kErrDirectoryUnreadable);
        return nullptr;
    }
    if (IsMemoryLow()) {
        Fail(kFsOpReadDirectory, kFileErrNotEnoughMemory, kErrNoMemoryWhileReading);
        return nullptr;
    }
    SortedVector* entries = NewDirEntryVector();
    DiskImageItem item;
    int32_t cursor = 0;
    // NextItem moves cursor itself and yields one item per name; shortIndex leads to the short
    // entry with the attributes, size and times.
    while (volume_.NextItem(directory, &cursor, &item)) {
        entries->Insert(MakeDirEntry(item, directory.Entry(item.shortIndex)));
    }
    SetTaskError(kErrNone);
    return entries;
}

DirEntry* DiskImageFileSystem::GetEntry(const FileNameString& path) {
    // The root has no entry in any directory, so one with an empty name is made up. It is loaded
    // all the same, so an unreadable or refused image gives null here too.
    if (path.IsEmpty()) {
        DiskImageDirectory root;
        if (!LocateDirectory(path, &root)) {
            SetTaskError(kErrEntryNotFound);
            return nullptr;
        }
        FileNameString empty;
        empty.InitCStr("", caseMode_);
        DirEntry* entry = new DirEntry(empty);
        empty.Release();
        entry->isDirectory = 1;
        entry->attributes = kEntryAttrDirectory & kEntryAttributeMask;
        return entry;
    }
    DiskImageDirectory directory;
    DiskImageItem item;
    if (!LocateEntry(path, &directory, &item, nullptr)) {
        // A damaged directory on the way is said, not passed off as a missing name.
        if (volume_.LastError() == kFileErrImageDamaged) ReportError(kFsOpReadDirectory, kFileErrImageDamaged);
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    DirEntry* entry = MakeDirEntry(item, directory.Entry(item.shortIndex));
    if (entry->IsDirectory()) {
        entry->subdirState = HasSubdirsUncached(path) ? kSubdirsPresent : kSubdirsNone;
    }
    // Cleared last, because HasSubdirsUncached may leave an error for an unreadable directory,
    // which here just counts as having no subdirectories.
    SetTaskError(kErrNone);
    return entry;
}

int DiskImageFileSystem::HasSubdirsUncached(const FileNameString& path) {
    DiskImageDirectory directory;
    if (!LocateDirectory(path, &directory)) {
        SetTaskError(kErrDirectoryUnreadable);
        return 0;
    }
    DiskImageItem item;
    int32_t cursor = 0;
    while (volume_.NextItem(directory, &cursor, &item)) {
        // A file whose name marks it as a container counts like a directory, since it can be
        // opened as one. The first hit ends the search.
        if ((directory.Entry(item.shortIndex)[kDirOffAttributes] & kDirAttrDirectory) != 0 ||
            IsContainerNameEntry(item.name)) {
            return 1;
        }
    }
    return 0;
}

int32_t DiskImageFileSystem::GetAttributes(const FileNameString& path) {
    DiskImageDirectory directory;
    DiskImageItem item;
    if (!LocateEntry(path, &directory, &item, nullptr)) {
        Fail(kFsOpGetAttributes, volume_.LastError(), kErrAttributesFailed);
        return -1;
    }
    // The directory bit too, as drives report it.
    return directory.Entry(item.shortIndex)[kDirOffAttributes] & (kEntryAttributeMask | kEntryAttrDirectory);
}

// Returns the attributes set, or 255 on failure. A positive hint means the change is part of a
// deletion, so errors are reported as a failed delete.
int32_t DiskImageFileSystem::SetAttributes(const FileNameString& path, int32_t attributes, int hint) {
    const int operation = hint > 0 ? kFsOpDeleteFile : kFsOpSetAttributes;
    DiskImageDirectory directory;
    DiskImageItem item;
    if (!EnsureWritable() || !LocateEntry(path, &directory, &item, nullptr)) {
        Fail(operation, volume_.LastError(), kErrAttributesFailed);
        return 255;
    }
    uint8_t entry[kDirEntryBytes];
    memcpy(entry, directory.Entry(item.shortIndex), kDirEntryBytes);
    const int32_t masked = attributes & kEntryAttributeMask;
    // Bits outside kEntryAttributeMask keep the value they have in the image, whatever the caller
    // passes.
    entry[kDirOffAttributes] = static_cast<uint8_t>((entry[kDirOffAttributes] & ~kEntryAttributeMask) | masked);
    if (!volume_.WriteEntry(&directory, item.shortIndex, entry)) {
        Fail(operation, volume_.LastError(), kErrAttributesFailed);
        return 255;
    }
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return masked;
}

int DiskImageFileSystem::CreateDirectory(const FileNameString& path) {
    DiskImageDirectory directory;
    DiskImageItem item;
    FileNameString leaf;
    const int exists = LocateEntry(path, &directory, &item, &leaf);
    if (exists) {
        leaf.Release();
        // An existing directory gives its own task error without a report, so the caller can carry
        // on; a file of that name is reported as a failure.
        if ((directory.Entry(item.shortIndex)[kDirOffAttributes] & kDirAttrDirectory) != 0) {
            SetTaskError(kErrDirectoryExists);
            return 0;
        }
        return Fail(kFsOpCreateDirectory, kFileErrCannotMake, kErrCreateDirectoryFailed);
    }
    // File-not-found is the expected answer for a new name. Other errors mean the parent could not
    // be reached or read.
    if (volume_.LastError() != kFileErrFileNotFound) {
        leaf.Release();
        return Fail(kFsOpCreateDirectory, volume_.LastError(), kErrCreateDirectoryFailed);
    }
    if (!EnsureWritable()) {
        leaf.Release();
        return Fail(kFsOpCreateDirectory, volume_.LastError(), kErrCreateDirectoryFailed);
    }
    const uint32_t parentCluster = directory.firstCluster;
    // In the root firstCluster is 0, which is no data cluster, so 2 is passed, the first data
    // cluster of a FAT volume.
    const uint32_t cluster = volume_.AddCluster(parentCluster != 0 ? parentCluster : 2, 0);
    if (cluster == 0) {
        leaf.Release();
        return Fail(kFsOpCreateDirectory, volume_.LastError(), kErrCreateDirectoryFailed);
    }
    uint8_t entry[kDirEntryBytes];
    NewImageShortEntry(entry, kDirAttrDirectory, cluster);
    uint8_t dot[kDirEntryBytes * 2];
    memcpy(dot, entry, kDirEntryBytes);
    dot[0] = '.';
    memcpy(dot + kDirEntryBytes, entry, kDirEntryBytes);
    dot[kDirEntryBytes] = '.';
    dot[kDirEntryBytes + 1] = '.';
    // For a parent that is the root this stores 0, as FAT prescribes; IsAtOrBelow ends its climb
    // on that value.
    WriteLe16(dot + kDirEntryBytes + kDirOffCluster, parentCluster);
    int32_t shortIndex = 0;
    // The order matters: the "." and ".." entries and the FAT are written before the parent names
    // the cluster, so a failure in between leaves no entry leading to an unprepared directory.
    const int ok = volume_.WriteAt(volume_.Geometry().ClusterOffset(cluster), dot, sizeof dot) &&
                   volume_.WriteFat() && AddNamedEntry(&directory, leaf, entry, &shortIndex, -1);
    leaf.Release();
    if (!ok) {
        volume_.FreeChain(cluster);
        return Fail(kFsOpCreateDirectory, volume_.LastError(), kErrCreateDirectoryFailed);
    }
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int DiskImageFileSystem::RemoveDirectory(const FileNameString& path) {
    DiskImageDirectory directory;
    DiskImageItem item;
    if (!LocateEntry(path, &directory, &item, nullptr)) {
        // The missing name is itself a directory here, so it is reported as path-not-found.
        return Fail(kFsOpDeleteDirectory, volume_.LastError() == kFileErrFileNotFound ? kFileErrPathNotFound
                                                                                     : volume_.LastError(),
                    kErrRemoveDirectoryFailed);
    }
    const uint8_t* entry = directory.Entry(item.shortIndex);
    if ((entry[kDirOffAttributes] & kDirAttrDirectory) == 0) {
        return Fail(kFsOpDeleteDirectory, kFileErrPathNotFound, kErrRemoveDirectoryFailed);
    }
    const uint32_t cluster = ReadLe16(entry + kDirOffCluster);
    // A second object, because directory must stay loaded for RemoveItem to mark the entry
    // deleted.
    DiskImageDirectory inner;
    if (!volume_.LoadDirectory(cluster, &inner)) {
        return Fail(kFsOpDeleteDirectory, volume_.LastError(), kErrRemoveDirectoryFailed);
    }
    // Every short entry counts, also those whose names the check refuses.
    for (int32_t index = 0; index < inner.entryCount; ++index) {
        const uint8_t* e = inner.Entry(index);
        // In FAT a first byte of 0 marks the end of the used entries.
        if (e[0] == 0) break;
        if (e[0] == kDirEntryDeleted || e[0] == '.' || e[kDirOffAttributes] == kDirAttrLongName ||
            (e[kDirOffAttributes] & kDirAttrLabel) != 0) {
            continue;
        }
        return Fail(kFsOpDeleteDirectory, kFileErrDirectoryNotEmpty, kErrRemoveDirectoryFailed);
    }
    return RemoveItem(&directory, item, cluster, kFsOpDeleteDirectory, kErrRemoveDirectoryFailed);
}

// Shared end of file and directory removal. The caller has checked the item; cluster is the start
// of its chain, 0 for a file without data.
int DiskImageFileSystem::RemoveItem(DiskImageDirectory* directory, const DiskImageItem& item, uint32_t cluster,
                                    int operation, int32_t taskError) {
    // The entries go first, so that none points at freed clusters.
    if (!EnsureWritable() || !volume_.MarkDeleted(directory, item)) {
        return Fail(operation, volume_.LastError(), taskError);
    }
    volume_.FreeChain(cluster);
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

// Every failed lookup is reported as file-not-found, and so is a directory, which has to go
// through RemoveDirectory and its check for contents.
int DiskImageFileSystem::DeleteFile(const FileNameString& path, int) {
    DiskImageDirectory directory;
    DiskImageItem item;
    if (!LocateEntry(path, &directory, &item, nullptr)) {
        return Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
    }
    const uint8_t* entry = directory.Entry(item.shortIndex);
    if ((entry[kDirOffAttributes] & kDirAttrDirectory) != 0) {
        return Fail(kFsOpDeleteFile, kFileErrFileNotFound, kErrDeleteFileFailed);
    }
    return RemoveItem(&directory, item, ReadLe16(entry + kDirOffCluster), kFsOpDeleteFile, kErrDeleteFileFailed);
}

int DiskImageFileSystem::RenameEntry(const FileNameString& directoryPath, const FileNameString& oldName,
                                     const FileNameString& newName) {
    DiskImageDirectory directory;
    if (!LocateDirectory(directoryPath, &directory)) {
        return Fail(kFsOpRenameEntry, volume_.LastError(), kErrMoveFailed);
    }
    DiskImageItem item;
    if (!volume_.FindItem(directory, oldName, &item)) {
        return Fail(kFsOpRenameEntry, kFileErrFileNotFound, kErrMoveFailed);
    }
    DiskImageItem other;
    // The new name may find the item itself, as when only letter case changes ("readme" to
    // "README"); another entry with that name stops the rename.
    if (volume_.FindItem(directory, newName, &other) && other.shortIndex != item.shortIndex) {
        return Fail(kFsOpRenameEntry, kFileErrExists, kErrMoveFailed);
    }
    uint8_t entry[kDirEntryBytes];
    memcpy(entry, directory.Entry(item.shortIndex), kDirEntryBytes);
    int32_t shortIndex = 0;
    // The new entries are written before the old ones are marked deleted, so a failure in between
    // leaves the data with two names and not none. The cluster chain is not freed, because the new
    // entry points at it.
    if (!EnsureWritable() || !AddNamedEntry(&directory, newName, entry, &shortIndex, item.shortIndex) ||
        !volume_.MarkDeleted(&directory, item)) {
        return Fail(kFsOpRenameEntry, volume_.LastError(), kErrMoveFailed);
    }
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

int DiskImageFileSystem::RenameFile(const FileNameString& directory, const FileNameString& oldName,
                                    const FileNameString& newName) {
    return RenameEntry(directory, oldName, newName);
}

int DiskImageFileSystem::ReadEntryAt(int64_t offset, uint8_t* entry) {
    return volume_.ReadAt(offset, entry, kDirEntryBytes);
}

// Tells whether a directory lies in ancestorCluster's tree or is that directory. With ancestor 5
// and directory 9 whose ".." holds 5, the second round finds 5 and returns 1; a climb that reaches
// 0 first has met the root and returns 0.
int DiskImageFileSystem::IsAtOrBelow(uint32_t directoryCluster, uint32_t ancestorCluster) {
    const DiskImageGeometry& g = volume_.Geometry();
    uint32_t cluster = directoryCluster;
    // Up along the ".." entries; a walk longer than the clusters is a loop
    // and counts as "below", which refuses the move.
    for (uint32_t steps = 0; steps <= g.clusterCount; ++steps) {
        if (cluster == ancestorCluster) return 1;
        if (cluster == 0) return 0;
        uint8_t entry[kDirEntryBytes];
        // The ".." entry is the second of a directory, hence one entry past the cluster's start.
        // If it cannot be read or is something else, the answer is 1 and the move is refused.
        if (!g.IsDataCluster(cluster) || !ReadEntryAt(g.ClusterOffset(cluster) + kDirEntryBytes, entry) ||
            entry[0] != '.' || entry[1] != '.') {
            return 1;
        }
        cluster = ReadLe16(entry + kDirOffCluster);
    }
    return 1;
}

int DiskImageFileSystem::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    DiskImageDirectory source;
    DiskImageItem item;
    if (!LocateEntry(oldPath, &source, &item, nullptr)) {
        return Fail(kFsOpMoveFile, volume_.LastError(), kErrMoveFailed);
    }
    DiskImageDirectory target;
    DiskImageItem existing;
    FileNameString leaf;
    if (LocateEntry(newPath, &target, &existing, &leaf)) {
        // The new name may find the entry itself: only its letter case changes.
        if (target.firstCluster != source.firstCluster || existing.shortIndex != item.shortIndex) {
            leaf.Release();
            return Fail(kFsOpMoveFile, kFileErrExists, kErrMoveFailed);
        }
    } else if (volume_.LastError() != kFileErrFileNotFound) {
        leaf.Release();
        return Fail(kFsOpMoveFile, volume_.LastError(), kErrMoveFailed);
    }
    uint8_t entry[kDirEntryBytes];
    memcpy(entry, source.Entry(item.shortIndex), kDirEntryBytes);
    const bool isDirectory = (entry[kDirOffAttributes] & kDirAttrDirectory) != 0;
    const uint32_t cluster = ReadLe16(entry + kDirOffCluster);
    // A directory moved into itself or below would be cut off from the root.
    if (isDirectory && IsAtOrBelow(target.firstCluster, cluster)) {
        leaf.Release();
        return Fail(kFsOpMoveFile, kFileErrAccessDenied, kErrMoveFailed);
    }
    if (target.firstCluster == source.firstCluster) {
        // One directory: the rename's way keeps both views of it in step.
        FileNameString parent;
        FileNameString unused;
        SplitImagePath(newPath, &parent, &unused);
        unused.Release();
        FileNameString oldLeaf;
        // The name comes from the item found, not from oldPath, and RenameEntry loads the
        // directory again by the parent of newPath.
        oldLeaf.Init(item.name, caseMode_);
        const int renamed = RenameEntry(parent, oldLeaf, leaf);
        oldLeaf.Release();
        parent.Release();
        leaf.Release();
        return renamed;
    }
    int32_t shortIndex = 0;
    // As in a rename, the new entry comes first, so a failure leaves the item reachable by its old
    // name.
    int ok = EnsureWritable() && AddNamedEntry(&target, leaf, entry, &shortIndex, -1) &&
             volume_.MarkDeleted(&source, item);
    leaf.Release();
    if (ok && isDirectory && volume_.Geometry().IsDataCluster(cluster)) {
        // The moved directory's ".." names its new parent.
        uint8_t dotDot[kDirEntryBytes];
        const int64_t at = volume_.Geometry().ClusterOffset(cluster) + kDirEntryBytes;
        ok = ReadEntryAt(at, dotDot);
        if (ok && dotDot[0] == '.' && dotDot[1] == '.') {
            // Without this the directory would still lead back to its old parent, and IsAtOrBelow
            // would climb the wrong way. The value is 0 when the target is the root.
            WriteLe16(dotDot + kDirOffCluster, target.firstCluster);
            ok = volume_.WriteAt(at, dotDot, kDirEntryBytes);
        }
    }
    if (!ok) return Fail(kFsOpMoveFile, volume_.LastError(), kErrMoveFailed);
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}

// Writes the label to the root entry and, where present, to the boot sector, then to label_ and
// the display name. An unchanged label returns at once without asking for write access.
int DiskImageFileSystem::SetVolumeLabel(const RcString& label) {
    if (label.Equals(label_)) return 1;
    if (!EnsureWritable()) return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
    uint8_t entry[kDirEntryBytes];
    int64_t offset = labelOffset_;
    if (label.IsEmpty()) {
        // No label entry to remove (offset 0 is the boot sector, never a label).
        if (offset == 0) return 1;
        if (!ReadEntryAt(offset, entry)) return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
        entry[0] = kDirEntryDeleted;
        if (!volume_.WriteAt(offset, entry, kDirEntryBytes)) {
            return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
        }
        labelOffset_ = 0;
    } else {
        // Without a label entry to overwrite, a free slot in the root is needed, and a full root
        // makes the call fail.
        if (offset == 0) {
            DiskImageDirectory root;
            int32_t index = 0;
            if (!volume_.LoadDirectory(0, &root) || !volume_.FindFreeEntries(&root, 1, &index)) {
                return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
            }
            offset = volume_.EntryOffset(root, index);
        }
        NewImageShortEntry(entry, kDirAttrLabel, 0);
        // At most 11 bytes are taken; a shorter label keeps the blanks from NewImageShortEntry.
        // Control characters become '_', so "A" followed by a tab is stored as "A_".
        for (int32_t i = 0; i < kShortNameBytes && i < label.GetLength(); ++i) {
            const uint8_t c = static_cast<uint8_t>(label.CStr()[i]);
            entry[i] = c < 32 ? static_cast<uint8_t>('_') : c;
        }
        // 0xE5 as first byte would mark the entry as deleted, so FAT stores 0x05 in its place.
        if (entry[0] == kDirEntryDeleted) entry[0] = kDirEntryKanjiE5;
        if (!volume_.WriteAt(offset, entry, kDirEntryBytes)) {
            return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
        }
        labelOffset_ = offset;
    }
    // Boot sectors with an extended parameter block carry a copy of the
    // label; disk checkers report a copy that disagrees with the root's.
    uint8_t boot[64];
    // 0x29 at offset 38 is the FAT signature saying that serial number, label and type fields
    // follow; the label there is 11 bytes at offset 43. If the sector cannot be read, the copy is
    // left as it is.
    if (volume_.ReadAt(0, boot, sizeof boot) && boot[38] == 0x29) {
        uint8_t copy[kShortNameBytes];
        if (label.IsEmpty()) {
            memcpy(copy, "NO NAME    ", kShortNameBytes);
        } else {
            // entry still holds the name just written to the root, so both places get the same
            // bytes.
            memcpy(copy, entry, kShortNameBytes);
        }
        if (!volume_.WriteAt(43, copy, kShortNameBytes)) {
            return Fail(kFsOpSetLabel, volume_.LastError(), kErrLabelFailed);
        }
    }
    label_.Release();
    label_.InitCopy(label);
    // Keeps no more than the entry could store, so label_ does not show characters that are
    // missing from the image.
    if (label_.GetLength() > kShortNameBytes) {
        RcString cut = label_.Mid(0, kShortNameBytes);
        label_.Release();
        label_ = cut;
    }
    BuildDisplayName();
    ScheduleWriteBack();
    SetTaskError(kErrNone);
    return 1;
}
