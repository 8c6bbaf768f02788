#pragma once
#include <cstdint>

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

class RecursiveFileWindow : public FileWindow {
public:
    ~RecursiveFileWindow() override;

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

protected:
    // The window base and the holder as the derived constructor gives them
    // (the derived constructor calls WalkTree when its own fields exist).
    RecursiveFileWindow(const WindowDescription& description, int32_t x, int32_t y, uint32_t style,
                        int32_t iconId, int32_t helpContext);

    SortedVector heldListings_;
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
