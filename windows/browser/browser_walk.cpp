#include "windows/browser/browser_walk.h"

#include <deque>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/walk_identity.h"
#include "windows/browser/browser_items.h"
#include "windows/filewindow/file_window.h"
#include "windows/tree/list/path_icon.h"

namespace {

// A drive part ("C:") is this long; a longer container part lies inside a
// container file.
constexpr int32_t kDrivePartLength = 2;

// A directory the walk has entered, and the one it was found in.
struct EnteredDirectory {
    WalkIdentity identity;
    const EnteredDirectory* parent;
};

// A directory found and not read yet.
struct PendingDirectory {
    FileNameString innerPath;        // in the file system
    RcString relativePath;           // below the start directory
    int32_t depth;                   // levels below the start directory
    const EnteredDirectory* parent;  // the directory it was found in
};

// The order of the pending set: the path texts, by the file system's case rule.
int ComparePendingPaths(const void* a, const void* b, uint32_t) {
    return FileNameString::Compare(static_cast<const PendingDirectory*>(a)->innerPath,
                                   static_cast<const PendingDirectory*>(b)->innerPath);
}

void DeletePending(PendingDirectory* pending) {
    pending->innerPath.Release();
    pending->relativePath.Release();
    delete pending;
}

// The mask lets every name through: no directory or container row is
// listed while it holds patterns.
bool MaskIsEmpty(const NameLists* mask) { return !mask || (mask->include.count == 0 && mask->exclude.count == 0); }

// text + "\" + name, or name alone when text is empty.
RcString JoinBelow(const RcString& text, const RcString& name) {
    if (text.IsEmpty()) {
        RcString copy;
        copy.InitCopy(name);
        return copy;
    }
    RcString joined = ConcatStrCStr(text, "\\");
    AppendStr(joined, name);
    return joined;
}

class BrowserTreeWalk {
public:
    BrowserTreeWalk(const BrowserWalkRequest& request, SortedVector* rows, const bool* restart,
                    BrowserWalkCounts* counts)
        : request_(request), rows_(rows), restart_(restart), counts_(counts), firstRow_(rows->count) {
        pending_.Init(0, ComparePendingPaths, 0);
        maskIsEmpty_ = MaskIsEmpty(request.mask);
    }
    ~BrowserTreeWalk() {
        for (int32_t i = 0; i < pending_.count; ++i) DeletePending(static_cast<PendingDirectory*>(pending_.items[i]));
        pending_.FreeArray();
        if (fileSystem_) fileSystem_->ReleaseWhenIdle();
        SetTaskError(0);
    }
    BrowserTreeWalk(const BrowserTreeWalk&) = delete;
    BrowserTreeWalk& operator=(const BrowserTreeWalk&) = delete;

    BrowserWalkEnd Run() {
        AutoString container(GetContainerPart(request_.startPath));
        AutoString inner(GetInnerPart(request_.startPath));
        fileSystem_ = OpenFileSystem(container, kCreateNever);
        if (!fileSystem_) return BrowserWalkEnd::kStartUnreadable;
        inContainer_ = container->GetLength() > kDrivePartLength;
        FileNameString startInner = InnerPathFor(fileSystem_, inner);
        DirListingCache* listing = ReadListing(startInner);
        if (!listing) {
            startInner.Release();
            return BrowserWalkEnd::kStartUnreadable;
        }
        if (request_.listDirectories && maskIsEmpty_ && !*restart_) AddStartRow();
        entered_.push_back(EnteredDirectory{GetWalkIdentity(AutoString(FullPath(startInner))), nullptr});
        TakeRows(listing, startInner, SharedEmptyText(), 0, &entered_.back());
        startInner.Release();
        while (pending_.count > 0 && !*restart_) ReadNextPending();
        if (*restart_) {
            DropNewRows();
            return BrowserWalkEnd::kRestarted;
        }
        return BrowserWalkEnd::kFinished;
    }

private:
    [[nodiscard]] RcString FullPath(const FileNameString& innerPath) const {
        return ConcatStr(fileSystem_->RootPath(), innerPath);
    }

    // The listing of a directory of the file system, read with error
    // reports off; null when it cannot be read.
    DirListingCache* ReadListing(const FileNameString& innerPath) {
        fileSystem_->Lock();
        const int32_t reportMode = fileSystem_->GetErrorReportMode();
        fileSystem_->SetErrorReportMode(kReportNothing);
        DirListingCache* listing = fileSystem_->GetListing(innerPath, 0);
        fileSystem_->SetErrorReportMode(reportMode);
        fileSystem_->Unlock();
        SetTaskError(0);
        if (listing) ++counts_->listingsRead;
        return listing;
    }

    void ReadNextPending() {
        auto* next = static_cast<PendingDirectory*>(pending_.items[0]);
        pending_.RemoveAt(0);
        const WalkIdentity identity = GetWalkIdentity(AutoString(FullPath(next->innerPath)));
        if (*restart_) {
            DeletePending(next);
            return;
        }
        bool loops = false;
        for (const EnteredDirectory* above = next->parent; above && !loops; above = above->parent)
            loops = SameWalkIdentity(identity, above->identity);
        if (loops) {
            ++counts_->loopsRefused;
        } else if (DirListingCache* listing = ReadListing(next->innerPath)) {
            entered_.push_back(EnteredDirectory{identity, next->parent});
            TakeRows(listing, next->innerPath, next->relativePath, next->depth, &entered_.back());
        } else {
            ++counts_->unreadable;
        }
        DeletePending(next);
    }

    // The rows of one listing and its subdirectories for the pending set;
    // the listing is given back.
    void TakeRows(DirListingCache* listing, const FileNameString& innerPath, const RcString& relativePath,
                  int32_t depth, const EnteredDirectory* directory) {
        listing->lock.Lock();
        for (int32_t i = 0; i < listing->entries.count; ++i) {
            DirEntry* entry = static_cast<DirEntry*>(listing->entries.items[i]);
            if (entry->IsPlaceholder()) continue;
            if (entry->IsDirectory()) {
                TakeDirectory(*entry, innerPath, relativePath, depth, directory);
            } else {
                TakeFile(*entry, relativePath);
            }
        }
        listing->lock.Unlock();
        fileSystem_->Lock();
        fileSystem_->ReleaseListing(listing);
        fileSystem_->Unlock();
    }

    void TakeDirectory(const DirEntry& entry, const FileNameString& innerPath, const RcString& relativePath,
                       int32_t depth, const EnteredDirectory* directory) {
        AutoString below(JoinBelow(relativePath, entry.name));
        if (request_.listDirectories && maskIsEmpty_) {
            BrowserItem* row = NewRow(entry.name);
            row->relativePath.Assign(below);
            row->isDirectory = 1;
            AddRow(row);
        }
        if (depth + 1 > WalkDepthLimit()) {
            ++counts_->tooDeep;
            return;
        }
        auto* pending = new PendingDirectory;
        FileNameString withSeparator = FileNameString::Join(innerPath, "\\");
        pending->innerPath = FileNameString::Join(withSeparator, entry.name);
        withSeparator.Release();
        pending->relativePath.InitCopy(below);
        pending->depth = depth + 1;
        pending->parent = directory;
        pending_.Insert(pending);
    }

    void TakeFile(DirEntry& entry, const RcString& relativePath) {
        if (request_.listFiles && !request_.directoriesOnly &&
            (!request_.mask || MatchNameLists(request_.mask, entry.name))) {
            BrowserItem* row = NewRow(entry.name);
            row->relativePath.Assign(relativePath);
            row->name.Assign(entry.name);
            row->size = entry.size > 0 ? uint64_t(entry.size) : 0;
            row->iconId = entry.smallIconId;
            AddRow(row);
        }
        if (request_.listContainers && maskIsEmpty_ && IsContainerNameEntry(entry.name)) {
            BrowserItem* row = NewRow(entry.name);
            row->relativePath.Assign(relativePath);
            row->name.Assign(entry.name);
            AppendCStr(row->name, ":");
            row->size = entry.size > 0 ? uint64_t(entry.size) : 0;
            row->iconId = entry.GetContainerIconId(0);
            row->inContainer = 1;
            AddRow(row);
        }
    }

    void AddStartRow() {
        BrowserItem* row = NewBrowserItem();
        row->isDirectory = 1;
        row->inContainer = inContainer_ ? 1 : 0;
        row->iconId = GetPathIconId(request_.startPath, inContainer_, false);
        AddRow(row);
    }

    // A row keyed by the name in upper case.
    BrowserItem* NewRow(const FileNameString& name) {
        BrowserItem* row = NewBrowserItem();
        row->key.Assign(name);
        row->key.ToUpper();
        row->caseMode = name.caseMode;
        row->inContainer = inContainer_ ? 1 : 0;
        return row;
    }

    // Rows found after a restart was asked for are dropped at once.
    void AddRow(BrowserItem* row) {
        if (*restart_) {
            DeleteBrowserItem(row);
            return;
        }
        rows_->Append(row);
    }

    void DropNewRows() {
        while (rows_->count > firstRow_) {
            DeleteBrowserItem(static_cast<BrowserItem*>(rows_->items[rows_->count - 1]));
            rows_->RemoveAt(rows_->count - 1);
        }
    }

    const BrowserWalkRequest& request_;
    SortedVector* rows_;
    const bool* restart_;
    BrowserWalkCounts* counts_;
    const int32_t firstRow_;
    bool maskIsEmpty_ = true;
    bool inContainer_ = false;
    FileSystem* fileSystem_ = nullptr;
    SortedVector pending_;
    // Stable addresses: the pending directories point at their parents.
    std::deque<EnteredDirectory> entered_;
};

}  // namespace

BrowserWalkEnd WalkBrowserTree(const BrowserWalkRequest& request, SortedVector* rows, const bool* restart,
                               BrowserWalkCounts* counts) {
    BrowserWalkCounts ignored;
    BrowserTreeWalk walk(request, rows, restart, counts ? counts : &ignored);
    return walk.Run();
}
