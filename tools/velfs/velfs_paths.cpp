// Typed paths of velfs: canonical composite paths opened through the
// factory, the kind of entry a path names, and fresh directory readings
// through the shared listings.
#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "tools/velfs/velfs.h"

// Turns typed paths into open file systems with inner paths, tells what kind of entry a path
// names, and reads directories. Open normalizes the text and hands it to OpenCanonical, which
// splits it into container part and inner part and keeps a file system reference until Close.
// Directory readings borrow a listing, visit its entries under the listing's lock and give it
// back; VelfsListingHold keeps its listings until it is destroyed. Errors travel through the task
// error, which is cleared before a call into the layer so that an older one is not taken for the
// new result.
VelfsPath::VelfsPath() : fileSystem(nullptr) {
    full.InitBlanks(0);
    inner.InitCStr("", kCaseUndecided);
}

VelfsPath::~VelfsPath() {
    Close();
    full.Release();
    inner.Release();
}

// The null pointer marks a closed path, so closing twice, as by hand and then in the destructor,
// gives back one reference only.
void VelfsPath::Close() {
    if (!fileSystem) return;
    fileSystem->Lock();
    fileSystem->Release(1);
    fileSystem = nullptr;
}

// Returns 1 when the path is open and 0 when it is not. The text is made unique before slashes are
// changed in place, since a counted string may be shared: W:/dir/a becomes W:\dir\a before it is
// normalized. An error left by normalizing is dropped, because the validity check decides, and the
// report shows the path as it was typed.
int VelfsPath::Open(const char* command, const char* typed, uint32_t normalizeFlags) {
    RcString text;
    text.InitCStr(typed);
    text.MakeUnique();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text.text[i] == '/') text.text[i] = '\\';
    }
    RcString canonical = NormalizePath(text, kNormalizeThroughContainers | normalizeFlags, nullptr);
    text.Release();
    TakeTaskError(1);
    int result = 0;
    if (!IsValidCompositePath(canonical)) {
        VelfsFail(command, typed, "not a valid path (a drive letter, ':' and '\\'-separated names)", 0);
    } else {
        result = OpenCanonical(command, canonical);
    }
    canonical.Release();
    return result;
}

namespace {

// 1 when root names a container file (W:\a.zip:) that does not exist in
// the file system around it: the container cannot be opened because it is
// missing, whatever error the opening gave.
int ContainerFileMissing(const RcString& root) {
    const int32_t length = root.GetLength();
    // A drive root such as W: has two characters and no file behind it. W:\a.zip: has nine, and
    // the first eight name the container file.
    if (length <= 2 || root.CStr()[length - 1] != ':') return 0;
    AutoString file(root.Mid(0, length - 1));
    AutoString outerRoot(GetContainerPart(file));
    AutoString below(GetInnerPart(file));
    SetTaskError(kErrNone);
    // The surrounding file system is opened just to look. If that fails too, the answer is 0 and
    // the caller reports its own error.
    FileSystem* outer = OpenFileSystem(outerRoot, kCreateNever);
    TakeTaskError(1);
    if (!outer) return 0;
    FileNameString inner;
    inner.Init(below, outer->GetCaseMode());
    const int missing = VelfsKindOf(outer, inner, nullptr) == kVelfsMissing ? 1 : 0;
    inner.Release();
    outer->Lock();
    outer->Release(1);
    return missing;
}

}  // namespace

// Closes first, so that an object used again does not lose the reference it holds. On failure full
// is already the new path while fileSystem stays null, so callers must check the result before
// they use the file system.
int VelfsPath::OpenCanonical(const char* command, const RcString& canonical, int32_t createValue) {
    Close();
    full.Assign(canonical);
    RcString root = GetContainerPart(full);
    RcString below = GetInnerPart(full);
    SetTaskError(kErrNone);
    fileSystem = OpenFileSystem(root, createValue);
    // Taken at once, because ContainerFileMissing clears and takes the task error for its own
    // lookups and would lose this one.
    const int32_t error = TakeTaskError(1);
    int result = 0;
    if (!fileSystem) {
        const char* refusal = TakeVelfsCreationRefusal();
        // The order goes from the particular cause to the general one: a cancel stays silent, a
        // refusal brings its own words, a missing container file is called missing, and what
        // remains is reported by its code.
        if (error == kErrCancelled) {
            // Stopped by an interrupt while it opened: the run's end says so.
        } else if (refusal != nullptr) {
            AutoString file(root.Mid(0, root.GetLength() - 1));
            VelfsFail(command, file.CStr(), refusal, 0);
        } else if (ContainerFileMissing(root)) {
            VelfsFail(command, full.CStr(), nullptr, kErrEntryNotFound);
        } else {
            // A container part that no class accepts ("not recognised").
            const bool container = root.GetLength() > 2 && error == kErrOpenFailed;
            VelfsFail(command, full.CStr(), container ? "not an archive or disk image the program can open" : nullptr,
                      error ? error : kErrDriveInaccessible);
        }
    } else {
        inner.Release();
        // The inner path can be built only now, because its case mode comes from the file system
        // just opened.
        inner.Init(below, fileSystem->GetCaseMode());
        ApplyVelfsPassword(*this);
        result = 1;
    }
    below.Release();
    root.Release();
    return result;
}

// The empty inner path is the root and counts as a directory without a lookup, so *entry stays
// null there although the answer is kVelfsDirectory. Otherwise a found entry goes to the caller,
// who deletes it, or is deleted here when nobody asked for it. A lookup without a result counts as
// missing, whatever error it set.
int32_t VelfsKindOf(FileSystem* fileSystem, const FileNameString& inner, DirEntry** entry) {
    if (entry) *entry = nullptr;
    if (!fileSystem) return kVelfsMissing;
    if (inner.IsEmpty()) return kVelfsDirectory;
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirEntry* found = fileSystem->GetEntry(inner);
    TakeTaskError(1);
    fileSystem->Unlock();
    if (!found) return kVelfsMissing;
    const int32_t kind = found->IsDirectory() ? kVelfsDirectory : kVelfsFile;
    if (entry) {
        *entry = found;
    } else {
        delete found;
    }
    return kind;
}

int32_t VelfsPath::Stat(DirEntry** entry) { return VelfsKindOf(fileSystem, inner, entry); }

RcString VelfsPath::Name() const { return GetNamePart(inner); }

RcString JoinPath(const RcString& parent, const char* name) {
    RcString withSeparator = ConcatStrCStr(parent, "\\");
    RcString joined = ConcatStrCStr(withSeparator, name);
    withSeparator.Release();
    return joined;
}

namespace {

// The listing of directory with a reference for the caller (refresh: a
// fresh reading), or null with a task error.
DirListingCache* TakeListing(FileSystem* fileSystem, const FileNameString& directory, int refresh) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirListingCache* listing = fileSystem->GetListing(directory, refresh);
    fileSystem->Unlock();
    return listing;
}

void GiveBackListing(FileSystem* fileSystem, DirListingCache* listing) {
    fileSystem->Lock();
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
}

// The visitor runs while the listing is locked and is lent the entry for the length of the call,
// so it must copy what it wants to keep, as CollectName does with the name.
void VisitListing(DirListingCache* listing, VelfsEntryVisitor visit, void* context) {
    listing->lock.Lock();
    SortedVector* entries = listing->GetEntries();
    for (int32_t i = 0; i < entries->Count(); ++i) {
        visit(*static_cast<const DirEntry*>(entries->GetAt(i)), context);
    }
    entries->FreeArray();
    delete entries;
    listing->lock.Unlock();
}

}  // namespace

// On 0 the task error is left in place for the caller to take; on 1 it is cleared. The listing is
// asked for afresh and held during this call only.
int VisitVelfsDirectory(FileSystem* fileSystem, const FileNameString& directory, VelfsEntryVisitor visit,
                        void* context) {
    DirListingCache* listing = TakeListing(fileSystem, directory, 1);
    if (!listing) return 0;
    VisitListing(listing, visit, context);
    GiveBackListing(fileSystem, listing);
    SetTaskError(kErrNone);
    return 1;
}

namespace {

struct NameLists {
    SortedVector* names;
    SortedVector* isDirectory;
};

void CollectName(const DirEntry& entry, void* context) {
    NameLists* lists = static_cast<NameLists*>(context);
    lists->names->Append(NewStringCopy(entry.name));
    // The slot holds the number 1 or 0 itself, not an address, which is why this vector is set up
    // as not owning. Both vectors grow together, so index i means the same entry in each.
    lists->isDirectory->Append(reinterpret_cast<void*>(static_cast<INT_PTR>(entry.IsDirectory() ? 1 : 0)));
}

}  // namespace

// Both vectors are initialised before the reading can fail, so the caller calls FreeVelfsDirectory
// after either result.
int ReadVelfsDirectory(VelfsPath& directory, SortedVector* names, SortedVector* isDirectory) {
    names->Init(0);
    isDirectory->Init(kVectorNotOwning);
    NameLists lists = {names, isDirectory};
    return VisitVelfsDirectory(directory.fileSystem, directory.inner, CollectName, &lists);
}

// Takes the listings from the root down and asks for a fresh reading of the directory itself only.
// For the inner path \a\b the loop stops at 0, 2 and 4 and takes "", \a and \a\b. Levels whose
// listing cannot be had are left out, so levels_ holds just what must be given back.
VelfsListingHold::VelfsListingHold(const VelfsPath& directory)
    : fileSystem_(directory.fileSystem), levels_(new SortedVector), own_(nullptr), ownError_(kErrNone) {
    levels_->Init(kVectorNotOwning);
    const FileNameString& inner = directory.inner;
    // The root (""), the path before each further separator, then the
    // directory itself, as a file set takes its levels.
    for (int32_t end = 0; end <= inner.GetLength(); ++end) {
        const bool own = end == inner.GetLength();
        if (!own && inner.CStr()[end] != '\\') continue;
        FileNameString level = GetFileNameSubstring(inner, 0, end);
        DirListingCache* listing = TakeListing(fileSystem_, level, own ? 1 : 0);
        level.Release();
        if (own) {
            own_ = listing;
            // Kept aside because the task error is cleared at the end of the constructor;
            // ReadNames sets it again for its caller.
            ownError_ = listing ? kErrNone : TakeTaskError(1);
        }
        if (listing) levels_->Append(listing);
    }
    SetTaskError(kErrNone);
}

// Uses the file system pointer copied from the VelfsPath, for which no reference was taken here.
// That path must therefore stay open until this object is gone.
VelfsListingHold::~VelfsListingHold() {
    // From the directory up, as they were taken the other way.
    for (int32_t i = levels_->LastIndex(); i >= 0; --i) {
        GiveBackListing(fileSystem_, static_cast<DirListingCache*>(levels_->GetAt(i)));
    }
    levels_->FreeArray();
    delete levels_;
}

// Reads from the listing already held, without asking for a refresh, so the names are those of the
// held state.
int VelfsListingHold::ReadNames(SortedVector* names, SortedVector* isDirectory) {
    names->Init(0);
    isDirectory->Init(kVectorNotOwning);
    if (!own_) {
        SetTaskError(ownError_);
        return 0;
    }
    NameLists lists = {names, isDirectory};
    VisitListing(own_, CollectName, &lists);
    SetTaskError(kErrNone);
    return 1;
}

// The entry is cloned before the lock is given up, because the listing owns the one it found. The
// caller deletes the copy; null means that there is no listing or no such name in it.
DirEntry* VelfsListingHold::CopyEntry(const RcString& name) {
    if (!own_) return nullptr;
    FileNameString key;
    key.Init(name, fileSystem_->GetCaseMode());
    own_->lock.Lock();
    const DirEntry* listed = own_->FindEntry(key);
    DirEntry* copy = listed ? DirEntry::CloneFrom(*listed) : nullptr;
    own_->lock.Unlock();
    key.Release();
    return copy;
}

// A failing operand does not stop the ones after it but makes the whole result a failure. A cancel
// is noticed between operands and leaves the result as it stood. The path is destroyed after each
// turn, which closes its file system.
int VelfsForEachPath(const VelfsArgs& args, VelfsPathStep step) {
    int result = kVelfsOk;
    for (int i = 0; i < args.count && !CancelRequested(); ++i) {
        VelfsPath path;
        if (!path.Open(args.command, args.operands[i]) || step(args, path) != kVelfsOk) result = kVelfsFailed;
    }
    return result;
}

// The names are copies of their own and are freed with their vector. The flags are numbers in
// pointer slots, so just their array goes.
void FreeVelfsDirectory(SortedVector* names, SortedVector* isDirectory) {
    ClearStringVector(names);
    isDirectory->FreeArray();
}
