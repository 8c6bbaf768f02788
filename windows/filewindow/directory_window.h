#pragma once
#include <cstdint>

#include "windows/filewindow/file_window.h"
// The window that shows one directory of any file system (drive, disk
// image, archive). It follows the shared listing's events instead of
// reading the directory again, and marks entries in batches that every
// other window on the listing follows.

struct ListingEvent;

class DirectoryWindow : public FileWindow {
public:
    // Shows the description's path; a failure leaves task error 3002 and
    // result 2 (the factory then deletes the window).
    explicit DirectoryWindow(const WindowDescription& description);
    ~DirectoryWindow() override;

    void MarkMatching(uint8_t state) override;
    void Reload(const RcString& keepName) override;
    void MarkRange(int32_t first, int32_t last, int32_t mode) override;
    void MarkAll(int32_t state) override;
    int CloseView() override;
    [[nodiscard]] CountedList* GetEntryPaths(uint32_t flags) override;
    [[nodiscard]] SortedVector* GetMarkedEntries() override;

    // The listing's events, context = the window.
    static int OnListingEvent(uintptr_t context, ListingEvent* event);

protected:
    // The directory pane of a window that shows more beside it: the window
    // base with the pane's inset and the listener, but no listing read and
    // the window left busy. The owner gives the pane its listing (through
    // TakeListing) and releases the window's lock when it is built.
    struct EmbeddedPane {
        int32_t paneInset;
    };
    DirectoryWindow(const WindowDescription& description, EmbeddedPane pane);

private:
    int HandleListingEvent(ListingEvent* event);
    void OnDirectoryGone();
    void OnDirectoryMoved();
    // One batch of mark changes on the listing: the other windows follow
    // through the events, this window through its own counters.
    void BeginMarks();
    void SetMark(DirEntry* entry, uint8_t state);
    void EndMarks();
    // Reads the listing of the description's path (or, without the report
    // flag, of its nearest existing parent); null when none.
    DirListingCache* ReadListing(FileSystem* fileSystem, bool* fellBackToRoot);
    bool Construct(const WindowDescription& description);
};
