/*
 * Keeps the pending directories of a tree walk sorted by path, and remembers each entered
 * directory with a link to the one above it. The walk adds the start, then repeats TakeSmallest,
 * Enter and AddBelow for each subdirectory found. Enter follows the parent links to refuse loops,
 * and AddPending applies the depth limit. Pending directories point into walked_, so they must not
 * be used after the queue is destroyed.
 */
#include "windows/recursive/directory_walk_queue.h"

#include "foundation/text/rc_string.h"

namespace {

// The order of the pending set: the path texts, by the file system's case rule.
int ComparePendingPaths(const void* a, const void* b, uint32_t) {
    return FileNameString::Compare(static_cast<const PendingDirectory*>(a)->innerPath,
                                   static_cast<const PendingDirectory*>(b)->innerPath);
}

}  // namespace

int32_t LevelsBelow(const RcString& start, const RcString& path) {
    int32_t levels = 0;
    // Counting begins at the length of start, so the separator right after it counts: "\A" and
    // "\A\B\C" give 2. That path really begins with start is not checked.
    for (int32_t i = start.GetLength(); i < path.GetLength(); ++i)
        if (path.CStr()[i] == '\\') ++levels;
    return levels;
}

DirectoryWalkQueue::DirectoryWalkQueue(const RcString& rootPath) {
    rootPath_.InitCopy(rootPath);
    pending_.Init(0, ComparePendingPaths, 0);
}

DirectoryWalkQueue::~DirectoryWalkQueue() {
    for (int32_t i = 0; i < pending_.count; ++i) DeletePending(static_cast<PendingDirectory*>(pending_.items[i]));
    pending_.FreeArray();
    rootPath_.Release();
}

void DirectoryWalkQueue::DeletePending(PendingDirectory* directory) {
    if (!directory) return;
    directory->innerPath.Release();
    delete directory;
}

WalkIdentity DirectoryWalkQueue::IdentityOf(const FileNameString& innerPath) const {
    // The two parts are joined without a separator, so the inner path has to bring its own leading
    // one.
    AutoString full(ConcatStr(rootPath_, innerPath));
    return GetWalkIdentity(full);
}

void DirectoryWalkQueue::AddPending(const FileNameString& innerPath, int32_t depth, const WalkedDirectory* parent) {
    // A directory exactly at the limit is still taken. One beyond it is only counted, and so
    // nothing below it is ever found.
    if (depth > WalkDepthLimit()) {
        ++counts_.tooDeep;
        return;
    }
    auto* pending = new PendingDirectory;
    pending->innerPath.InitCopy(innerPath);
    pending->depth = depth;
    pending->parent = parent;
    pending_.Insert(pending);
}

void DirectoryWalkQueue::AddStart(const FileNameString& innerPath) { AddPending(innerPath, 0, nullptr); }

void DirectoryWalkQueue::AddAppeared(const FileNameString& startInner, const FileNameString& innerPath) {
    // Every directory from the start down to the parent: entered already,
    // so only their identities are wanted.
    const WalkedDirectory* above = nullptr;
    // With start "\A" and path "\A\B\C", end is first 2 and records "\A", then 4 and records
    // "\A\B". No further separator follows, so "\A\B" becomes the parent and "\A\B\C" is added at
    // depth 2.
    int32_t end = startInner.GetLength();
    for (;;) {
        FileNameString ancestor = GetFileNameSubstring(innerPath, 0, end);
        walked_.push_back(WalkedDirectory{IdentityOf(ancestor), above});
        ancestor.Release();
        // Adding to the end of a deque does not move its elements, so this pointer and the parent
        // links stay good.
        above = &walked_.back();
        const int32_t next = innerPath.Find(end + 1, '\\');
        if (next < 0) break;
        end = next;
    }
    AddPending(innerPath, LevelsBelow(startInner, innerPath), above);
}

void DirectoryWalkQueue::AddBelow(const PendingDirectory& directory, const WalkedDirectory* walked,
                                  const FileNameString& name) {
    // Tested before the path is built, to spare the work. AddPending would refuse the same depth,
    // so each directory is counted once.
    if (directory.depth + 1 > WalkDepthLimit()) {
        ++counts_.tooDeep;
        return;
    }
    FileNameString withSeparator = FileNameString::Join(directory.innerPath, "\\");
    FileNameString path = FileNameString::Join(withSeparator, name);
    withSeparator.Release();
    AddPending(path, directory.depth + 1, walked);
    path.Release();
}

PendingDirectory* DirectoryWalkQueue::TakeSmallest() {
    if (pending_.count == 0) return nullptr;
    // Ownership passes to the caller, since RemoveAt takes the pointer out of the set that the
    // destructor empties.
    auto* smallest = static_cast<PendingDirectory*>(pending_.items[0]);
    pending_.RemoveAt(0);
    return smallest;
}

const WalkedDirectory* DirectoryWalkQueue::Enter(const PendingDirectory& directory) {
    const WalkIdentity identity = IdentityOf(directory.innerPath);
    // Only the chain above is compared, not all of walked_: a directory reached through two
    // separate branches is entered twice, but one that leads back to its own ancestor is refused.
    for (const WalkedDirectory* above = directory.parent; above; above = above->parent) {
        if (SameWalkIdentity(identity, above->identity)) {
            ++counts_.loopsRefused;
            return nullptr;
        }
    }
    walked_.push_back(WalkedDirectory{identity, directory.parent});
    return &walked_.back();
}
