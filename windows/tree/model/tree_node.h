#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
#include "fs/listing/walk_identity.h"
// One row of a directory tree: a directory or a container file (an archive
// or a disk image, shown with ':' after its name) of its parent's listing.
// A node is open (expanded) exactly while it holds its own directory's
// listing; the root is always open and has no entry.

class FileSystem;
struct DirEntry;
struct DirListingCache;

struct TreeNode {
    // level from the parent; children empty; no expansion mark. Takes no
    // references: the caller hands over the file system's and the
    // listing's.
    TreeNode(TreeNode* parentNode, FileSystem* entryFileSystem, DirEntry* shownEntry,
             FileSystem* ownListingFileSystem, DirListingCache* ownListing);
    ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    bool IsOpen() const { return listing != nullptr; }
    bool IsRoot() const { return parent == nullptr; }
    // The entry is a container file (its name carries the container mark).
    bool IsContainer() const;

    // The full path of the node's directory: for an open node the listing
    // file system's root and the listing's path; for a closed one the path
    // of the listing that holds its entry and the entry's name, with ':'
    // after a container. New string.
    [[nodiscard]] RcString GetPath() const;
    // The entry's name, ':' after a container's. New string.
    [[nodiscard]] RcString GetName() const;

    TreeNode* parent;
    DirEntry* entry;                  // null for the root
    FileSystem* fileSystem;           // where the entry lies (held); null for the root
    int32_t level;                    // 0 for the root
    SortedVector children;            // the child nodes' entries (not owned), CompareEntriesDirsFirst mode 4
    DirListingCache* listing;         // while open
    FileSystem* listingFileSystem;    // owner of that listing (held) while open
    int32_t expandPending;            // marked for the background expansion
    // How many levels a marked node's expansion may still open from here
    // on, this one included: one less for each child that inherits the
    // mark, so that a walk opens nothing more than kMaxSetWalkDepth levels
    // below the node it started from. 0 for a node that was marked itself
    // (a walk starts there).
    int32_t expandDepth;
    // The directory's identity once the background expansion asked for
    // it (a directory link that leads back to an ancestor has the
    // ancestor's); unknown until then.
    WalkIdentity identity;
};

// The node vector's order, which is the display order: within one listing
// directories before container files, then by name; across listings by
// the full path. Every node follows its parent and precedes its parent's
// later siblings.
int CompareTreeNodesByPath(const void* a, const void* b, uint32_t mode);
// Search keys (element: the node): the node of an entry (key: DirEntry*;
// the root lies before every entry), the node of a full path (key: const
// RcString*, compared as the vector is ordered).
int CompareTreeNodeEntryKey(const void* node, const void* key);
int CompareTreeNodePathKey(const void* node, const void* key);

// The container clean-up's hooks for node vectors: free every node, or one.
void ClearTreeNodeVector(SortedVector* nodes);
void RemoveTreeNodeAt(SortedVector* nodes, int32_t index);
