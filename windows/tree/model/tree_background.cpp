// The tree's background task: it opens the nodes marked for expansion, one
// directory per step, and finds out which directories have
// subdirectories, the visible rows first. It gives the window lock back
// around every file-system call and finds its node again by path, since
// the tree may change meanwhile.
#include <windows.h>

#include <vector>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/listing/walk_identity.h"
#include "ui/window/window_base.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_listing_reads.h"
#include "windows/tree/model/tree_part.h"

namespace {

// What a check may take from the scheduling counter, and what an
// expansion gives it.
constexpr int32_t kCheckCost = 1;
constexpr int32_t kContainerCheckCost = 4;
// An expansion sets the counter to 4, which pays for four checks of cost 1 or one of cost 4 before
// the next marked node has its turn.
constexpr int32_t kExpansionCredit = 4;
// Subdirectory state of a container that could not be opened.
constexpr int32_t kSubdirsUndeterminable = kSubdirsFailed;

}  // namespace

// Returns only once the task has published its run flag, so a StopBackgroundTask right after it
// finds a flag to clear.
void TreePart::StartBackgroundTask() {
    if (runFlag) return;
    CreateTask(BackgroundTask, this, kTaskBackground);
    while (!runFlag) YieldTask();
}

// Does not wait for the task to end; a step under way sees the 0 when it next reads the flag.
void TreePart::StopBackgroundTask() {
    if (!runFlag) return;
    *runFlag = 0;
    runFlag = nullptr;
}

void TreePart::BackgroundTask(void* argument) {
    auto* part = static_cast<TreePart*>(argument);
    // The flag is on the task's own stack, so the task can still read it when the part is gone.
    // After a 0 the part must not be touched.
    volatile int32_t run = 1;
    part->stepCounter = 0;
    // The flag lives as long as the task: the window clears it (and
    // forgets it) before it goes, and the task ends once it reads 0.
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    part->runFlag = &run;
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    while (run) {
        // No other task may run between the test of run and the taking of the lock, or the window
        // could go or lock itself in between.
        EnterNoSwitch();
        if (!run) {
            LeaveNoSwitch();
            break;
        }
        TaskLock& lock = part->host->HostWindow().Lock();
        const bool idle = part->pendingCount == 0 && part->undeterminedCount == 0;
        if (part->closed || lock.IsHeld()) {
            LeaveNoSwitch();
            if (idle)
                YieldWaiting();
            else
                YieldTask();
            continue;
        }
        lock.Lock();
        LeaveNoSwitch();
        bool holding = true;
        if (idle)
            part->IdlePass();
        else
            holding = part->Step(&run);
        // A step that returned false does not hold the lock. The reference leads into the window,
        // so it is not used after run reads 0 either.
        if (holding && run) lock.Unlock();
        if (idle)
            YieldWaiting();
        else
            YieldTask();
    }
}

// Does a single step for a caller outside the task's loop. Returns 0 when the tree is closed,
// nothing is left to do or the window lock is held, otherwise 1. Without a task a local flag that
// stays 1 stands in.
int TreePart::RunBackgroundStep() {
    volatile int32_t ownRun = 1;
    volatile int32_t* run = runFlag ? runFlag : &ownRun;
    if (closed || (pendingCount == 0 && undeterminedCount == 0)) return 0;
    TaskLock& lock = host->HostWindow().Lock();
    if (lock.IsHeld()) return 0;
    lock.Lock();
    if (Step(run)) lock.Unlock();
    return 1;
}

// Called with the window lock held. True means it is held again on return, false that it was not
// retaken and the part may be gone.
bool TreePart::Step(volatile int32_t* run) {
    lastStep = TreeStepCounts{};
    if (undeterminedCount == 0 || (pendingCount > 0 && stepCounter < 1)) return ExpansionStep(run);
    // With nothing marked the counter starts from 0 at each check, so a mark set after a check is
    // expanded at the next step instead of waiting for old credit to run out.
    if (pendingCount == 0) stepCounter = 0;
    return CheckStep(run);
}

// Runs under the window lock when no node is marked or undetermined. The menus and the caption
// keep separate generations, so each is renewed once per change of the settings.
void TreePart::IdlePass() {
    DirectoryHolder& holder = host->HostHolder();
    if (holder.settingsGeneration != g_SettingsGeneration) {
        RebuildHostMenus();
        holder.settingsGeneration = g_SettingsGeneration;
    }
    if (captionGeneration != g_SettingsGeneration) {
        captionGeneration = g_SettingsGeneration;
        host->RefreshTreeCaption();
    }
}

bool TreePart::RetakeWindowLock(volatile int32_t* run) {
    for (;;) {
        // The order matters: closed is a member and may be read only while the flag still says
        // that the part exists.
        if (!*run || closed) return false;
        TaskLock& lock = host->HostWindow().Lock();
        if (!lock.IsHeld()) {
            lock.Lock();
            return true;
        }
        YieldTask();
    }
}

// Resumes at the row of the last find, then searches once more from the top, as marks may have
// been set above it. With markScanFrom_ 5 and 8 rows it looks at rows 5 to 7, then 0 to 7.
TreeNode* TreePart::FirstMarkedClosedNode() {
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t from = pass == 0 ? markScanFrom_ : 0;
        for (int32_t row = from; row < nodes.Count(); ++row) {
            TreeNode* node = NodeAt(row);
            if (node->expandPending && !node->IsOpen()) {
                markScanFrom_ = row;
                return node;
            }
        }
        if (from == 0) break;
    }
    markScanFrom_ = nodes.Count();
    return nullptr;
}

bool TreePart::ExpansionStep(volatile int32_t* run) {
    stepCounter = kExpansionCredit;
    TreeNode* node = FirstMarkedClosedNode();
    if (!node) {
        // No closed node carries a mark, so the count is set right; otherwise the task would never
        // become idle.
        pendingCount = 0;
        return true;
    }
    AutoString path(node->GetPath());
    // A second copy of the path, for finding the node again when the lookup by the first one
    // fails.
    AutoString askedPath(node->GetPath());
    // The identities of the open ancestors: those not known yet are asked
    // for with the rest.
    std::vector<WalkIdentity> ancestors;
    std::vector<RcString> unknownPaths;
    for (TreeNode* above = node->parent; above; above = above->parent) {
        if (above->identity.known)
            ancestors.push_back(above->identity);
        else
            unknownPaths.push_back(above->GetPath());
    }
    // From here until the lock is retaken only local copies are used: the paths as strings and the
    // identities by value.
    host->HostWindow().Lock().Unlock();

    TreeStepCounts counts = {};
    std::vector<WalkIdentity> learned;
    for (const RcString& above : unknownPaths) learned.push_back(GetWalkIdentity(above));
    const WalkIdentity own = GetWalkIdentity(path);
    // A directory with the identity of one of its ancestors, such as a junction back up the tree,
    // would expand without end. It is not read, and its mark comes off below.
    bool loops = false;
    for (const WalkIdentity& above : ancestors) loops = loops || SameWalkIdentity(own, above);
    for (const WalkIdentity& above : learned) loops = loops || SameWalkIdentity(own, above);
    FileSystem* fileSystem = nullptr;
    DirListingCache* listing = nullptr;
    if (loops) {
        ++counts.loopsRefused;
    } else {
        listing = ReadTreeListing(path, &fileSystem, true);
        ++counts.fileSystemsOpened;
        if (fileSystem) ++counts.listingsRead;
    }
    SetTaskError(0);

    // Only locals are cleaned up here, since this object may no longer exist.
    if (!RetakeWindowLock(run)) {
        for (RcString& above : unknownPaths) above.Release();
        DropTreeListing(fileSystem, listing);
        return false;
    }
    lastStep = counts;
    for (size_t i = 0; i < unknownPaths.size(); ++i) {
        // learned runs parallel to unknownPaths. An identity kept in its node need not be asked
        // for again; ancestors that went meanwhile are passed over.
        TreeNode* above = FindNodeByPath(unknownPaths[i]);
        if (above) above->identity = learned[i];
        unknownPaths[i].Release();
    }
    node = FindNodeByPath(path);
    if (!node) node = FindNodeByPath(askedPath);
    // A node opened by someone else meanwhile keeps its listing, and the one read here is dropped
    // at the end.
    if (node && !node->IsOpen()) {
        node->identity = own;
        if (listing) {
            const int32_t rows = OpenNode(node, fileSystem, listing, false);
            ListExpanded(IndexOfNode(node), rows);
            // The open node has taken over both, so the drop below must not release them.
            fileSystem = nullptr;
            listing = nullptr;
        } else if (node->expandPending) {
            // Without a listing the node stays closed, and a mark left on it would make
            // FirstMarkedClosedNode return it again and again.
            node->expandPending = 0;
            node->expandDepth = 0;
            --pendingCount;
        }
    }
    DropTreeListing(fileSystem, listing);
    return true;
}

bool TreePart::CheckStep(volatile int32_t* run) {
    const int32_t count = nodes.Count();
    int32_t start = list ? list->GetTopItem() : 1;
    if (start < 1 || start >= count) start = 1;
    const bool skipContainers = FileSetsUnderConstruction() > 0;
    TreeNode* node = nullptr;
    bool anyUnknown = false;
    for (int32_t i = 0; i < count - 1 && !node; ++i) {
        // Goes round all rows but the root, beginning at the top visible one: with 5 rows and
        // start 3 the order is 3, 4, 1, 2. With the root alone the loop does not run, so there is
        // no division by 0.
        const int32_t row = 1 + (start - 1 + i) % (count - 1);
        TreeNode* candidate = NodeAt(row);
        if (!candidate->entry || candidate->entry->subdirState != kSubdirsUnknown) continue;
        anyUnknown = true;
        // Such a container stays unknown for a later step, and anyUnknown keeps the count from
        // being cleared.
        if (skipContainers && candidate->IsContainer() && !candidate->IsOpen()) continue;
        node = candidate;
    }
    if (!node) {
        // Nothing undetermined is left: a count that went astray is mended.
        if (!anyUnknown) undeterminedCount = 0;
        return true;
    }
    // What to ask, of which file system, and where the answer goes.
    FileSystem* asked = nullptr;
    // An open node is asked through its listing's file system, a closed directory through the one
    // its entry is in. For a closed container asked stays null until its own file system is opened
    // without the window lock, while the answer is recorded where the container itself lies.
    FileSystem* recordOn = nullptr;
    FileNameString question;
    FileNameString recordPath;
    AutoString containerRoot;
    AutoString nodePath(node->GetPath());
    if (node->IsOpen()) {
        asked = node->listingFileSystem;
        asked->AddRef();
        recordOn = asked;
        question = node->listing->GetPathFor(asked);
    } else if (!node->IsContainer()) {
        asked = node->fileSystem;
        asked->AddRef();
        recordOn = asked;
        question = node->entry->GetPath(asked);
    } else {
        containerRoot.Reset(node->GetPath());
        recordOn = node->fileSystem;
        recordPath = node->entry->GetPath(recordOn);
    }
    // A reference of its own even when both pointers are the same, because asked and recordOn are
    // each released once. The path is copied for the same reason: question is released before the
    // answer is recorded.
    recordOn->AddRef();
    if (!node->IsContainer() || node->IsOpen()) recordPath.InitCopy(question);
    host->HostWindow().Lock().Unlock();

    TreeStepCounts counts = {};
    counts.cost = kCheckCost;
    int32_t state = kSubdirsUndeterminable;
    if (!asked) {
        if (!FindFileSystemByRoot(containerRoot)) counts.cost = kContainerCheckCost;
        asked = OpenFileSystem(containerRoot, kCreateNever);
        ++counts.fileSystemsOpened;
        // The question about a container is about its root, the empty path. If it cannot be
        // opened, state keeps its failed value, which is recorded like an answer.
        if (asked) question.InitCStr("", asked->GetCaseMode());
    }
    if (asked) {
        asked->Lock();
        state = asked->HasSubdirs(question);
        ++counts.subdirQuestions;
        SetTaskError(0);
        asked->Unlock();
        question.Release();
        asked->ReleaseWhenIdle();
    }
    SetTaskError(0);
    // Taken only after the asked file system was unlocked, so the two locks are not held together.
    recordOn->Lock();
    recordOn->SetSubdirState(recordPath, state);
    recordOn->Unlock();
    recordPath.Release();
    recordOn->ReleaseWhenIdle();
    SetTaskError(0);

    if (!RetakeWindowLock(run)) return false;
    lastStep = counts;
    stepCounter -= counts.cost;
    // A state no listing took (its listing left the cache meanwhile) stays
    // in the entry, so that the row is not asked again and again.
    node = FindNodeByPath(nodePath);
    // A node that went meanwhile, or whose entry has its state by now, is left alone.
    if (node && node->entry && node->entry->subdirState == kSubdirsUnknown) {
        node->entry->subdirState = state;
        --undeterminedCount;
        const int32_t row = IndexOfNode(node);
        ListChanged(row, RowWidth(row));
    }
    return true;
}
