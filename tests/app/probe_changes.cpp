#include "tests/app/probe_changes.h"

#include <windows.h>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/file_name_string.h"
#include "fs/file_system.h"
#include "app/startup/saved_windows.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/text/text_table.h"
#include "fs/drives/floppy_reservation.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/native/file_stream.h"
#include "fs/path_normalizer.h"

namespace {

RcString Text(const std::string& characters) {
    RcString text;
    text.InitCStr(characters.c_str());
    return text;
}

// Owns one reference of a local FileNameString.
class AutoFileName {
public:
    AutoFileName(const RcString& name, int32_t caseMode) { name_.Init(name, caseMode); }
    explicit AutoFileName(FileNameString owned) : name_(owned) {}
    ~AutoFileName() { name_.Release(); }
    AutoFileName(const AutoFileName&) = delete;
    AutoFileName& operator=(const AutoFileName&) = delete;
    const FileNameString& Get() const { return name_; }
    operator const FileNameString&() const { return name_; }

private:
    FileNameString name_;
};

// The file system of a composite path's container part, opened without
// creating a missing container, with one reference held while in scope.
// Nothing it fails on is reported in a box: a check waits for the answer.
class OpenedPath {
public:
    explicit OpenedPath(const RcString& full)
        : root_(GetContainerPart(full)), innerText_(GetInnerPart(full)),
          fileSystem_(OpenFileSystem(root_, kCreateNever)),
          inner_(innerText_, fileSystem_ ? fileSystem_->GetCaseMode() : kCaseUndecided) {
        if (fileSystem_) {
            reportMode_ = fileSystem_->GetErrorReportMode();
            fileSystem_->SetErrorReportMode(kReportNothing);
        }
    }
    ~OpenedPath() {
        if (!fileSystem_) return;
        const int32_t error = TakeTaskError(1);
        fileSystem_->Lock();
        fileSystem_->SetErrorReportMode(reportMode_);
        fileSystem_->Release(1);
        SetTaskError(error);
    }
    OpenedPath(const OpenedPath&) = delete;
    OpenedPath& operator=(const OpenedPath&) = delete;

    FileSystem* fileSystem() const { return fileSystem_; }
    const FileNameString& inner() const { return inner_; }

private:
    AutoString root_;
    AutoString innerText_;
    FileSystem* fileSystem_;
    AutoFileName inner_;
    int32_t reportMode_ = kReportAll;
};

// The listing of a directory, watched while in scope as a window watches
// it.
class ListingWatch {
public:
    ListingWatch(FileSystem* fileSystem, const FileNameString& directory, std::vector<std::string>* events)
        : fileSystem_(fileSystem), listener_{Hear, reinterpret_cast<uintptr_t>(events)} {
        fileSystem_->Lock();
        listing_ = fileSystem_->GetListing(directory, 0);
        if (listing_) listing_->AddListener(&listener_);
        TakeTaskError(1);
        fileSystem_->Unlock();
    }
    ~ListingWatch() {
        if (!listing_) return;
        fileSystem_->Lock();
        listing_->RemoveListener(&listener_);
        fileSystem_->ReleaseListing(listing_);
        fileSystem_->Unlock();
    }
    ListingWatch(const ListingWatch&) = delete;
    ListingWatch& operator=(const ListingWatch&) = delete;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (!listing_) return names;
        listing_->lock.Lock();
        SortedVector* entries = listing_->GetEntries();
        for (int32_t i = 0; i < entries->Count(); ++i)
            names.push_back(static_cast<const DirEntry*>(entries->GetAt(i))->name.CStr());
        delete entries;
        listing_->lock.Unlock();
        return names;
    }

private:
    static std::string NameOf(const DirEntry* entry) { return entry ? entry->name.CStr() : "?"; }

    static int Hear(uintptr_t context, ListingEvent* event) {
        auto* events = reinterpret_cast<std::vector<std::string>*>(context);
        switch (event->code) {
        case kEventAdded: events->push_back("added " + NameOf(event->newEntry)); break;
        case kEventRemoved: events->push_back("removed " + NameOf(event->oldEntry)); break;
        case kEventChanged: events->push_back("changed " + NameOf(event->newEntry)); break;
        case kEventRenamed:
            events->push_back("renamed " + NameOf(event->oldEntry) + " " + NameOf(event->newEntry));
            break;
        default: break;
        }
        return 0;
    }

    FileSystem* fileSystem_;
    ListingListener listener_;
    DirListingCache* listing_;
};

enum class EntryKind { kMissing, kFile, kDirectory };

// What a path names; for a missing entry *error takes the look-up's error.
EntryKind KindOf(FileSystem* fileSystem, const FileNameString& inner, int32_t* error) {
    fileSystem->Lock();
    SetTaskError(kErrNone);
    DirEntry* entry = fileSystem->GetEntry(inner);
    const int32_t lookUpError = TakeTaskError(1);
    fileSystem->Unlock();
    if (!entry) {
        *error = lookUpError ? lookUpError : kProbeChangeRefused;
        return EntryKind::kMissing;
    }
    const EntryKind kind = entry->IsDirectory() ? EntryKind::kDirectory : EntryKind::kFile;
    delete entry;
    return kind;
}

int32_t MakeDirectory(const OpenedPath& path) {
    FileSystem* fileSystem = path.fileSystem();
    fileSystem->Lock();
    fileSystem->CreateDirectoryAndNotify(path.inner(), 0);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    return error;
}

// Through a stream, as every writer of the program does: its close puts
// the written file's entry into the listing.
int32_t WriteFile(const OpenedPath& path, const std::string& text) {
    FileStream stream;
    if (!stream.Open(path.fileSystem(), path.inner(), FileStream::kModeWrite, kOpCopyMove)) return TakeTaskError(1);
    const int32_t length = static_cast<int32_t>(text.size());
    const bool written = stream.Write(text.data(), length) == length;
    const int32_t writeError = TakeTaskError(1);
    const bool closed = stream.Close() != 0;
    if (!written) return writeError ? writeError : kProbeChangeRefused;
    return closed ? kErrNone : kProbeChangeRefused;
}

// A directory with every listing below it moves in one step; archives
// rename files only one by one, after which the directory's listing is
// read again.
int32_t Rename(const OpenedPath& path, const std::string& newName) {
    if (path.inner().IsEmpty() || newName.empty()) return kProbeChangeRefused;
    FileSystem* fileSystem = path.fileSystem();
    AutoFileName directory(GetDirPartOfFileName(path.inner()));
    AutoFileName oldName(GetNamePartOfFileName(path.inner()));
    AutoString typed(Text(newName));
    AutoFileName name(typed, fileSystem->GetCaseMode());
    int32_t error = kErrNone;
    const EntryKind kind = KindOf(fileSystem, path.inner(), &error);
    if (kind == EntryKind::kMissing) return error;
    if (kind == EntryKind::kDirectory) {
        fileSystem->RenameEntryAndNotify(directory, oldName, name, 0, nullptr);
        return TakeTaskError(1);
    }
    AutoFileName withSeparator(FileNameString::Join(directory, "\\"));
    AutoFileName newPath(FileNameString::Join(withSeparator, name));
    if (KindOf(fileSystem, newPath, &error) != EntryKind::kMissing) return kErrNameExists;
    fileSystem->Lock();
    fileSystem->RenameEntryUpdateTree(directory, oldName, name);
    const int32_t renameError = TakeTaskError(1);
    fileSystem->Unlock();
    if (renameError == kErrNone) fileSystem->RereadCachedListing(directory);
    return renameError;
}

int32_t RemoveDirectory(const OpenedPath& path) {
    FileSystem* fileSystem = path.fileSystem();
    fileSystem->Lock();
    fileSystem->RemoveDirectoryAndNotify(path.inner(), nullptr);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    return error;
}

// The file is taken for deletion first (which asks whoever holds it, an
// open container, to let it go), then deleted; once the set lets go, the
// directory's listing is read again and the entry leaves it.
int32_t DeleteOneFile(const OpenedPath& path) {
    FileSystem* fileSystem = path.fileSystem();
    FileSet set;
    if (!set.InitFromPath(fileSystem, path.inner(), kSetModeDelete, kOpDelete)) return TakeTaskError(1);
    fileSystem->Lock();
    const int deleted = fileSystem->DeleteFileUpdateTree(path.inner(), 0);
    const int32_t error = TakeTaskError(1);
    fileSystem->Unlock();
    set.ReleaseAll();
    if (!deleted) return error ? error : kProbeChangeRefused;
    AutoFileName directory(GetDirPartOfFileName(path.inner()));
    fileSystem->RereadCachedListing(directory);
    return kErrNone;
}

int32_t Delete(const OpenedPath& path) {
    if (path.inner().IsEmpty()) return kProbeChangeRefused;
    int32_t error = kErrNone;
    switch (KindOf(path.fileSystem(), path.inner(), &error)) {
    case EntryKind::kDirectory: return RemoveDirectory(path);
    case EntryKind::kFile: return DeleteOneFile(path);
    case EntryKind::kMissing: break;
    }
    return error;
}

// The keys and the name prefix of a saved window's section.
constexpr int kTextWindowTypeKey = 76;
constexpr int kTextDialogKey = 642;
constexpr int kTextSavedWindowKey = 765;

// "saved SECTION type TYPE dialog SERIAL" as the section holds them (-1
// for a key it lacks).
std::string DescribeSavedSection(int32_t number) {
    const std::string section = std::string(GetText(kTextSavedWindowKey).CStr()) + std::to_string(number);
    RcString name;
    name.InitCStr(section.c_str());
    LockConfig();
    const int32_t type = ReadConfigInt(name, GetText(kTextWindowTypeKey), INT32_MIN, INT32_MAX);
    const int32_t typeError = TakeTaskError(1);
    const int32_t dialog = ReadConfigInt(name, GetText(kTextDialogKey), INT32_MIN, INT32_MAX);
    const int32_t dialogError = TakeTaskError(1);
    UnlockConfig();
    name.Release();
    return "saved " + section + " type " + std::to_string(typeError ? -1 : type) + " dialog " +
           std::to_string(dialogError ? -1 : dialog);
}

// As a delete, a disk copy or a format takes a directory away: every window
// that shows a listing at or below it saves its state and is asked to
// close. The events name the sections written.
int32_t Release(const OpenedPath& path, std::vector<std::string>* events) {
    SortedVector closed;
    closed.Init(kVectorNotOwning);
    RcString* message = path.fileSystem()->ReleaseSubtree(path.inner(), &closed, kFloppyNotReserved);
    const int32_t error = message ? kProbeChangeRefused : TakeTaskError(1);
    if (message) DeleteString(message);
    for (int32_t i = 0; i < closed.Count(); ++i)
        events->push_back(DescribeSavedSection(static_cast<int32_t>(reinterpret_cast<intptr_t>(closed.GetAt(i)))));
    closed.FreeArray();
    return error;
}

// The operation is over: the window saved in the section comes back.
int32_t Restore(const std::string& section) {
    if (section.empty()) return kProbeChangeRefused;
    RcString name;
    name.InitCStr(section.c_str());
    RestoreSavedWindow(name, false);
    name.Release();
    return TakeTaskError(1);
}

int32_t MakeChange(const OpenedPath& opened, const std::string& change, const std::string& argument,
                   std::vector<std::string>* events) {
    if (change == "mkdir") return MakeDirectory(opened);
    if (change == "write") return WriteFile(opened, argument);
    if (change == "rename") return Rename(opened, argument);
    if (change == "delete") return Delete(opened);
    if (change == "release") return Release(opened, events);
    if (change == "restore") return Restore(argument);
    return kProbeChangeRefused;
}

}  // namespace

ProbeChangeResult ApplyProbeChange(const std::string& change, const std::string& path, const std::string& argument) {
    ProbeChangeResult result;
    AutoString typed(Text(path));
    // The new last name keeps the case it was given.
    AutoString full(NormalizePath(typed, kNormalizeThroughContainers | kNormalizeKeepLastCase, nullptr));
    TakeTaskError(1);
    result.error = kProbeChangeRefused;
    if (!IsValidCompositePath(full)) return result;
    OpenedPath opened(full);
    if (!opened.fileSystem()) {
        const int32_t error = TakeTaskError(1);
        result.error = error ? error : kProbeChangeRefused;
        return result;
    }
    AutoFileName directory(GetDirPartOfFileName(opened.inner()));
    ListingWatch watch(opened.fileSystem(), directory, &result.events);
    SetTaskError(kErrNone);
    result.error = MakeChange(opened, change, argument, &result.events);
    result.listed = watch.Names();
    return result;
}
