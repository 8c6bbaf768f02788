#pragma once
#include <cstdint>

#include "windows/recursive/recursive_file_window.h"
// Window type 6: the files a find reported, below the search's start
// directory, with their relative paths. It walks only the directories on
// the way to a result and follows later changes of those directories.

class SearchResultWindow : public RecursiveFileWindow {
public:
    // Takes the found list over (null: everything is admitted).
    SearchResultWindow(const WindowDescription& description, SortedVector* foundList);
    ~SearchResultWindow() override;

    bool AcceptFile(const DirEntry& entry) override;
    bool AcceptSubdirectory(const DirEntry& entry) override;
    bool AcceptListing(const DirListingCache& listing) override;
    void OnPathRenamed(const RcString& oldPath, const RcString& newPath) override;
    int SaveState(const RcString& section) override;

    const SortedVector* FoundList() const { return foundList_; }

private:
    SortedVector* foundList_;
};
