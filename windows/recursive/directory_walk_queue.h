#pragma once
#include <cstdint>
#include <deque>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/file_name_string.h"
#include "fs/listing/walk_identity.h"
// The directories a walk down a tree has still to read, smallest path text
// first, and the rule that makes every walk end: a directory whose
// identity equals that of a directory above it (a link back up the tree)
// is never entered, and none deeper than the walk limit below the start.
// The walk itself reads the listings; this only says what comes next.

// A directory the walk entered, and the one above it.
struct WalkedDirectory {
    WalkIdentity identity;
    const WalkedDirectory* parent;
};

// A directory found and not read yet.
struct PendingDirectory {
    FileNameString innerPath;        // in the file system
    int32_t depth;                   // levels below the start directory
    const WalkedDirectory* parent;   // the directory it was found in; null for the first
};

// What the rule kept out, for tests.
struct WalkQueueCounts {
    int32_t loopsRefused = 0;
    int32_t tooDeep = 0;
};

class DirectoryWalkQueue {
public:
    // rootPath: the file system's root path, for the identities.
    explicit DirectoryWalkQueue(const RcString& rootPath);
    ~DirectoryWalkQueue();
    DirectoryWalkQueue(const DirectoryWalkQueue&) = delete;
    DirectoryWalkQueue& operator=(const DirectoryWalkQueue&) = delete;

    // The start directory of the whole walk (depth 0, nothing above it).
    void AddStart(const FileNameString& innerPath);
    // A directory that appeared below the start later: the identities of
    // the directories from the start down to its parent are learnt first,
    // so that it is held to the same rule. startInner: the start
    // directory's inner path; the path lies below it.
    void AddAppeared(const FileNameString& startInner, const FileNameString& innerPath);
    // A subdirectory of a directory the walk entered; nothing when it lies
    // deeper than the walk limit.
    void AddBelow(const PendingDirectory& directory, const WalkedDirectory* walked, const FileNameString& name);

    bool IsEmpty() const { return pending_.count == 0; }
    // The smallest pending path, taken out of the set (the caller deletes
    // it with DeletePending); null when none is left.
    PendingDirectory* TakeSmallest();
    // The directory as entered, or null when its identity equals that of a
    // directory above it.
    const WalkedDirectory* Enter(const PendingDirectory& directory);
    static void DeletePending(PendingDirectory* directory);

    const WalkQueueCounts& Counts() const { return counts_; }

private:
    WalkIdentity IdentityOf(const FileNameString& innerPath) const;
    void AddPending(const FileNameString& innerPath, int32_t depth, const WalkedDirectory* parent);

    RcString rootPath_;
    SortedVector pending_;
    // Stable addresses: pending directories point at their parents.
    std::deque<WalkedDirectory> walked_;
    WalkQueueCounts counts_;
};

// The number of levels path lies below start ("" below "" is 0, "\A\B"
// below "\A" is 1); both are inner paths with '\' separators.
int32_t LevelsBelow(const RcString& start, const RcString& path);
