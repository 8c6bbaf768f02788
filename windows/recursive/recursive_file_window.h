#pragma once
#include <cstdint>
#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "windows/filewindow/file_window.h"
// A file window that gathers the files of a whole directory tree into one
// list: it walks every directory below its start directory, keeps each
// directory's listing open with its listener, and shows the files its four
// filters admit, each with the path of its directory relative to the start
// as a column. The multi-directory window admits everything; the
// search-result window admits the directories and names a find reported.

struct ListingEvent;
class InfoWindow;
class DirectoryWalkQueue;
struct PendingDirectory;
struct WalkedDirectory;
struct MarkChange;

class RecursiveFileWindow : public FileWindow {
public:
    ~RecursiveFileWindow() override;

    // WindowBase: options loaded anew filter the held listings again.
    int LoadOptions(const RcString& section, int configLocked) override;

    // FileWindow.
    void MarkMatching(uint8_t state) override;
    void Reload(const RcString& keepName) override;
    void MarkRange(int32_t first, int32_t last, int32_t mode) override;
    void MarkAll(int32_t state) override;
    int CloseView() override;
    void BrowseDirectory() override;
    [[nodiscard]] CountedList* GetEntryPaths(uint32_t flags) override;
    [[nodiscard]] SortedVector* GetMarkedEntries() override;
    int32_t SelectionMarkState() const override;
    [[nodiscard]] SortedVector* NewShownListings() const override;
    [[nodiscard]] SortedVector* NewMarkedEntriesOf(DirListingCache* listing) override;

    // The filters of the kind of window.
    virtual bool AcceptFile(const DirEntry& entry) = 0;
    virtual bool AcceptSubdirectory(const DirEntry& entry) = 0;
    virtual bool AcceptListing(const DirListingCache& listing) = 0;
    virtual void OnPathRenamed(const RcString& oldPath, const RcString& newPath) = 0;

    // The first fill: walks the tree from the description's path. A
    // failure or a cancelled walk leaves task error 3002 (the factory then
    // deletes the window).
    void WalkTree(const WindowDescription& description);
    // Root path length, path pixel width and path text width from the
    // held listings (while the list is shown).
    void RefreshRelativeWidths();

    // The listener callback, context = the window.
    static int OnListingEvent(uintptr_t context, ListingEvent* event);

    // Every listing the window keeps open, by path, the start directory's
    // first (not owning).
    const SortedVector& HeldListings() const { return heldListings_; }
    // The longest relative path of a held listing, in characters (at least 1).
    int32_t GetPathTextWidth() const { return pathTextWidth_; }
    // Directories the walks did not enter: links back up the tree, and
    // those below the depth limit (tests).
    int32_t LoopsRefused() const { return loopsRefused_; }
    int32_t TooDeepRefused() const { return tooDeepRefused_; }

protected:
    // The window base and the holder as the derived constructor gives them
    // (the derived constructor calls WalkTree when its own fields exist).
    RecursiveFileWindow(const WindowDescription& description, int32_t x, int32_t y, uint32_t style,
                        int32_t iconId, int32_t helpContext);

    SortedVector heldListings_;

private:
    int HandleListingEvent(ListingEvent* event);
    // A file of a held listing that the window's filter admits.
    bool IsShownFile(const DirEntry* entry);
    // The task that walks a directory that appeared (argument: its walk).
    static void WalkAppearedTask(void* argument);
    // The sort keys of the rows: the description's sort word without the
    // placement of directories (there are no directory rows).
    uint32_t RowSortKeys() const;
    // Reads the listings of the queue's directories, smallest path first,
    // and takes each into the window; stops when the view closes or the
    // info window's cancel button was pressed. The first directory read is
    // the start: errors are shown for it with reportStart, and without its
    // listing the walk ends with startUnreadable. True when the queue ran
    // empty.
    bool WalkQueue(DirectoryWalkQueue* queue, InfoWindow* info, bool reportStart, bool* startUnreadable);
    // Holds one listing the walk read: listener, held set, its files as
    // rows (rowsNow: through the list at once, as for a change), its
    // subdirectories for the queue.
    void TakeWalkedListing(DirListingCache* listing, DirectoryWalkQueue* queue, const PendingDirectory& directory,
                           const WalkedDirectory* walked, bool rowsNow);
    // A file the filters admit joins the rows (or the hidden count) while
    // the list is not shown yet.
    void AddWalkedFile(DirEntry* entry);
    // A directory appeared in a held listing: its tree is walked at once.
    void WalkAppearedDirectory(DirListingCache* listing, const DirEntry& entry);
    void OnListingGone(DirListingCache* listing);
    // Mark changes, one batch per listing (the other windows on each
    // listing follow through its events).
    void ApplyMarks(std::vector<MarkChange>* changes);
    void SetMark(DirListingCache* listing, DirEntry* entry, uint8_t state);
    void OnTreeRenamed(const ListingEvent& event);
    // Lets go of every held listing (listener, reference, cache entry).
    void ReleaseHeldListings();
    void FreeRows();
    // The shown entry of a path inside the file system; -1 when none.
    int32_t IndexOfPath(const FileNameString& path) const;

    bool releasing_ = false;
    int32_t loopsRefused_ = 0;
    int32_t tooDeepRefused_ = 0;
};

// Window type 2: every file below a directory.
class MultiDirectoryWindow : public RecursiveFileWindow {
public:
    explicit MultiDirectoryWindow(const WindowDescription& description);

    bool AcceptFile(const DirEntry& entry) override;
    bool AcceptSubdirectory(const DirEntry& entry) override;
    bool AcceptListing(const DirListingCache& listing) override;
    void OnPathRenamed(const RcString& oldPath, const RcString& newPath) override;
};
