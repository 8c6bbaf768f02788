/*
 * Builds the paths that order the tree's rows and compares rows by them. Paths are put together
 * from the listings at each comparison, not stored, so a renamed directory changes the order of
 * its rows without any node being touched, and the vector must then be sorted again. The sort
 * comparator and the entry search share one rule for two entries of the same listing and otherwise
 * compare full paths; the path search uses full paths throughout.
 */
#include "windows/tree/model/tree_node.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"

namespace {

constexpr int kTextContainerMark = 8;
constexpr int kTextPathSeparator = 9;
// Children: directories first, then names without case.
constexpr uint32_t kChildOrderMode = 4;

// The path of the listing that holds an entry, as the entry's file system
// sees it, without taking the listing's lock (the comparators run inside
// the vector's no-switch region).
RcString HoldingListingPath(const DirEntry& entry, FileSystem* fileSystem) {
    RcString path;
    if (entry.owner) {
        FileNameString inner = entry.owner->GetPathFor(fileSystem);
        if (fileSystem)
            path = ConcatStr(fileSystem->RootPath(), inner);
        else
            path.InitCopy(inner);
        inner.Release();
    } else {
        path.InitCopy(fileSystem ? fileSystem->RootPath() : SharedEmptyText());
    }
    return path;
}

// The full path the node vector is ordered by: the root stands for its
// whole listing; every other node for its entry in the holding listing,
// with the container mark after a file's name.
RcString SortPath(const TreeNode& node) {
    if (!node.entry) {
        // A root can have lost its listing already, since OnDirectoryGone clears it; it then sorts
        // by an empty text.
        if (!node.listing) {
            RcString none;
            none.InitCopy(SharedEmptyText());
            return none;
        }
        FileNameString inner = node.listing->GetPathFor(node.listingFileSystem);
        RcString path = node.listingFileSystem ? ConcatStr(node.listingFileSystem->RootPath(), inner)
                                               : ConcatStr(SharedEmptyText(), inner);
        inner.Release();
        return path;
    }
    RcString path = HoldingListingPath(*node.entry, node.fileSystem);
    AppendStr(path, GetText(kTextPathSeparator));
    AppendStr(path, node.entry->name);
    if (!node.entry->IsDirectory()) AppendStr(path, GetText(kTextContainerMark));
    return path;
}

// Two entries of one listing: directories first, then the names.
int CompareSiblingEntries(const DirEntry& a, const DirEntry& b) {
    // The kind decides before the name: a directory "zoo" comes before a file "a.zip". Only two
    // entries of one kind get as far as the names.
    if (a.IsDirectory() != b.IsDirectory()) return a.IsDirectory() ? -1 : 1;
    return ComparePathTexts(a.name.CStr(), b.name.CStr());
}

// The full path of an entry that has no node to compare with.
RcString EntrySortPath(const DirEntry& entry) {
    // No node is there to say which file system the entry lies in, so the owning listing's is
    // used. An entry without an owner gives just the separator and its name.
    FileSystem* fileSystem = entry.owner ? entry.owner->fileSystem : nullptr;
    RcString path = HoldingListingPath(entry, fileSystem);
    AppendStr(path, GetText(kTextPathSeparator));
    AppendStr(path, entry.name);
    if (!entry.IsDirectory()) AppendStr(path, GetText(kTextContainerMark));
    return path;
}

void DeleteTreeNodeElement(void* element) { delete static_cast<TreeNode*>(element); }

}  // namespace

TreeNode::TreeNode(TreeNode* parentNode, FileSystem* entryFileSystem, DirEntry* shownEntry,
                   FileSystem* ownListingFileSystem, DirListingCache* ownListing)
    : parent(parentNode),
      entry(shownEntry),
      fileSystem(entryFileSystem),
      level(parentNode ? parentNode->level + 1 : 0),
      listing(ownListing),
      listingFileSystem(ownListingFileSystem),
      expandPending(0),
      expandDepth(0) {
    children.Init(kVectorNotOwning, CompareEntriesDirsFirst, kChildOrderMode);
}

// Gives back no file system and no listing. Whoever deletes a node releases those first, as
// CloseNode, RemoveNodeRow and ReleaseAll do.
TreeNode::~TreeNode() { ClearDirEntryVector(&children); }

bool TreeNode::IsContainer() const { return entry && !entry->IsDirectory(); }

RcString TreeNode::GetPath() const {
    if (listing && listingFileSystem) {
        FileNameString inner = listing->GetPathFor(listingFileSystem);
        RcString path = ConcatStr(listingFileSystem->RootPath(), inner);
        inner.Release();
        return path;
    }
    return SortPath(*this);
}

RcString TreeNode::GetName() const {
    if (!entry) {
        RcString none;
        none.InitCopy(SharedEmptyText());
        return none;
    }
    RcString name;
    name.InitCopy(entry->name);
    if (IsContainer()) AppendStr(name, GetText(kTextContainerMark));
    return name;
}

int CompareTreeNodesByPath(const void* a, const void* b, uint32_t mode) {
    (void)mode;
    const auto* first = static_cast<const TreeNode*>(a);
    const auto* second = static_cast<const TreeNode*>(b);
    // Entries with the same owner need no path texts. The root has no entry and takes the long way
    // below.
    if (first->entry && second->entry && first->entry->owner == second->entry->owner)
        return CompareSiblingEntries(*first->entry, *second->entry);
    AutoString pathA(SortPath(*first));
    AutoString pathB(SortPath(*second));
    return ComparePathTexts(pathA.CStr(), pathB.CStr());
}

int CompareTreeNodeEntryKey(const void* element, const void* key) {
    const auto* node = static_cast<const TreeNode*>(element);
    const auto* entry = static_cast<const DirEntry*>(key);
    // The root answers "before the key", so a search goes on among the later rows.
    if (!node->entry) return -1;
    // This must stay the rule CompareTreeNodesByPath uses, or the search would look in the wrong
    // half of the vector. A result of 0 means equal names, not the same entry; FindNodeOfEntry
    // checks that itself.
    if (node->entry->owner == entry->owner) return CompareSiblingEntries(*node->entry, *entry);
    AutoString nodePath(SortPath(*node));
    AutoString entryPath(EntrySortPath(*entry));
    return ComparePathTexts(nodePath.CStr(), entryPath.CStr());
}

int CompareTreeNodePathKey(const void* element, const void* key) {
    const auto* node = static_cast<const TreeNode*>(element);
    const auto* path = static_cast<const RcString*>(key);
    // The key has to be written as SortPath writes it, container mark included, to compare equal
    // to a closed or open container's node.
    AutoString nodePath(SortPath(*node));
    return ComparePathTexts(nodePath.CStr(), path->CStr());
}

void ClearTreeNodeVector(SortedVector* nodes) { ClearVectorWith(nodes, DeleteTreeNodeElement); }

void RemoveTreeNodeAt(SortedVector* nodes, int32_t index) {
    RemoveVectorItemWith(nodes, index, DeleteTreeNodeElement);
}
