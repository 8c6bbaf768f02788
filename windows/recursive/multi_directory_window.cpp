/*
 * A recursive file window that takes every file and subdirectory the walk finds, leaving only the
 * display filter and the walk's own limits to keep anything out.
 */
#include "foundation/text/text_table.h"
#include "windows/recursive/recursive_file_window.h"

namespace {

constexpr uint32_t kMultiDirectoryStyle = 18078;
constexpr int32_t kMultiDirectoryIcon = 9060;
constexpr int32_t kMultiDirectoryHelp = int32_t(0xE600E33F);
constexpr int kTextMultiDirectorySection = 490;

}  // namespace

MultiDirectoryWindow::MultiDirectoryWindow(const WindowDescription& description)
    : RecursiveFileWindow(description, description.x, description.y, kMultiDirectoryStyle, kMultiDirectoryIcon,
                          kMultiDirectoryHelp) {
    // The window lists no found names: a list handed to it goes at once.
    if (description.entries && description.entriesRelease) description.entriesRelease(description.entries);
    SetOptionsSection(GetText(kTextMultiDirectorySection));
    // The walk is started here and not in the base constructor, because virtual calls reach this
    // class's Accept methods only once the base is built.
    WalkTree(description);
    // No Lock in this body matches this: it gives back a hold taken earlier in construction,
    // whether or not the walk succeeded.
    Lock().Unlock();
}

bool MultiDirectoryWindow::AcceptFile(const DirEntry&) { return true; }
bool MultiDirectoryWindow::AcceptSubdirectory(const DirEntry&) { return true; }
bool MultiDirectoryWindow::AcceptListing(const DirListingCache&) { return true; }
void MultiDirectoryWindow::OnPathRenamed(const RcString&, const RcString&) {}
