// In-use marks of directory entries, the conflict rules between running
// operations and their messages, and the release of held containers.
#include "fs/listing/in_use_marking.h"

#include <windows.h>

#include "foundation/text/char_tables.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "foundation/system/utilities.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"

namespace {

// Texts of the kinds 1 to 26, in kind order.
const int kKindTextIds[26] = {673, 674, 675, 676, 677, 678, 679, 680, 685, 687, 688, 689, 690,
                              691, 692, 698, 693, 694, 695, 696, 697, 684, 681, 682, 683, 686};
// The table above gives kind 16 this same text, so that kind and a number outside 1 to 26 read
// alike in a message.
constexpr int kTextUnnamedOperation = 698;
constexpr int kTextTheFile = 78;
constexpr int kTextTheDirectory = 648;
constexpr int kTextEntryInfo = 266;
constexpr int kTextPathSeparator = 9;
constexpr int kTextShortNamesDrive = 670;
constexpr int kTextShortNamesOnly = 671;
constexpr int kTextShortNamesEnd = 672;
constexpr int kTextUnknownHolder = 433;
constexpr int kTextInUseNoHolder = 699;
constexpr int kTextDirectoryInTheWay = 700;
constexpr int kTextFileInTheWay = 701;

// Waiting for the holders of released containers: up to 10 yields within
// 17 units of 64 ms.
constexpr int kReleaseYields = 10;
// 17 units of 64 ms make 1088 ms. The clock is read after a yield, so at least one yield takes
// place even when a single one uses up the whole time.
constexpr uint32_t kReleaseWaitUnits = 17;
// Deferred releases are dropped by the background job; when it does not run
// the wait ends after this many units instead of hanging the operation.
constexpr uint32_t kDeferredReleaseWaitUnits = 80;

// Stands in for the four release hooks until others are set, so ReleasePathsForOperation can call
// them without testing for null.
void IgnoreRoot(const RcString&) {}

// Visits the groups and the path groups of a set until visit gives true.
template <typename Visit>
bool VisitGroups(const FileSet* set, Visit visit) {
    // A true from visit ends both loops, so the path groups are not looked at once an ordinary
    // group has answered. Callers use this to count a set once, even if several of its groups
    // match.
    for (int32_t i = 0; i < set->groups.count; ++i) {
        if (visit(static_cast<FileSetGroup*>(set->groups.items[i]))) return true;
    }
    for (int32_t i = 0; i < set->pathGroups.count; ++i) {
        if (visit(static_cast<FileSetGroup*>(set->pathGroups.items[i]))) return true;
    }
    return false;
}

FileSet* SetAt(const OperationRegistry* registry, int32_t index) {
    return static_cast<FileSet*>(registry->fileSets.GetAt(index));
}

// The first count characters agree under the case rule of the two paths.
bool SamePrefix(const FileNameString& a, const FileNameString& b, int32_t count) {
    // Case counts only when both paths are case sensitive. If one of them is not, both sides are
    // folded, since names that differ only in case would meet there.
    const bool exact = a.caseMode == kCaseSensitive && b.caseMode == kCaseSensitive;
    for (int32_t i = 0; i < count; ++i) {
        // Going through uint8_t keeps bytes above 127 positive where char is signed. The caller
        // must make sure that both texts have at least count characters.
        const uint8_t ca = uint8_t(a.CStr()[i]);
        const uint8_t cb = uint8_t(b.CStr()[i]);
        if (exact ? ca != cb : ToUpperChar(ca) != ToUpperChar(cb)) return false;
    }
    return true;
}

bool SamePath(const FileNameString& a, const FileNameString& b) {
    // Comparing the lengths first also keeps SamePrefix within both texts.
    return a.GetLength() == b.GetLength() && SamePrefix(a, b, a.GetLength());
}

// How a group of a running set counts against a new path: 2 when the set
// creates that directory, 8 for the directory its selection lies in, else
// the set's directory bits.
int32_t EffectiveMode(const FileSet* set, const FileSetGroup* group) {
    // The order matters: a first listing that is still missing counts as a directory being
    // created, not merely as one in use. The listing must not be null, so callers test it
    // beforehand. A set with neither directory bit gives 0.
    if (group->listing->IsMissing()) return kSetModeHoldsDirectories;
    if (group->listing == set->firstListing) return kSetModeUsesDirectory;
    return set->mode & (kSetModeHoldsDirectories | kSetModeUsesDirectory);
}

// One path is the other or its ancestor at a component boundary, and the
// shorter one belongs to the side that holds directories. *common gets the
// length of the shorter one.
bool PathsCollide(const FileNameString& listingPath, int32_t effective, const FileNameString& path,
                  int32_t mode, int32_t* common) {
    const int32_t lengthL = listingPath.GetLength();
    const int32_t lengthP = path.GetLength();
    const int32_t pos = lengthL < lengthP ? lengthL : lengthP;
    // The longer path must go on with a backslash where the shorter one ends. "\A" against "\A\B"
    // gives pos 2 and finds the backslash, while "\A" against "\AB" finds 'B' and is no collision.
    // With equal lengths neither test applies and only the text decides.
    if (pos < lengthP && path.CStr()[pos] != '\\') return false;
    if (pos < lengthL && listingPath.CStr()[pos] != '\\') return false;
    if (!SamePrefix(listingPath, path, pos)) return false;
    *common = pos;
    // Being the ancestor is not enough, the ancestor's side must also hold directories. A new path
    // "\A" with that bit collides with a running listing "\A\B", but without it the two coexist,
    // whatever the bit says for "\A\B". For equal paths either side's bit will do.
    return (pos == lengthP && (mode & kSetModeHoldsDirectories)) ||
           (pos == lengthL && (effective & kSetModeHoldsDirectories));
}

// A viewer or open container that holds one file and nothing else: its
// hold may be given up on request.
bool HoldsOneReleasableFile(const FileSet* set) {
    // The mode is compared as a whole, so a set with one more bit than plain reading does not
    // qualify.
    if (set->mode != kSetModeRead || !IsReleasableKind(set->operationKind)) return false;
    if (set->sourceKind != kSourceNamedEntry || set->topLevelFiles != 1) return false;
    if (set->groups.count != 1) return false;
    const FileSetGroup* group = static_cast<FileSetGroup*>(set->groups.items[0]);
    // FindOperationConflict reads the first group's listing and its entry 0 right after this gives
    // true, and relies on these tests to do so.
    return group->listing && group->entries && group->entries->count == 1;
}

// Adds path to the list unless an equal text is there; takes it over.
void AddReleasablePath(SortedVector* list, RcString* path) {
    // Either way the caller has given the string away: a duplicate is deleted here, a new one
    // belongs to the list. It must not be used after the call.
    for (int32_t i = 0; i < list->count; ++i) {
        if (static_cast<RcString*>(list->items[i])->Equals(*path)) {
            DeleteString(path);
            return;
        }
    }
    list->Append(path);
}

RcString* TakeAsNew(RcString& text) {
    // Moves a finished text into a heap string that the receiver must delete. The source is
    // released here, so callers must not release it again.
    RcString* result = NewStringCopy(text);
    text.Release();
    return result;
}

// The full path of an entry, its short description for real entries, and
// the closing text.
void AppendEntryDescription(RcString* message, const DirListingCache* listing,
                            const DirEntry* entry, FileSystem* viewer) {
    RcString full = EntryFullPath(listing, entry, viewer);
    AppendMessagePath(message, full);
    full.Release();
    // A placeholder stands for a name that does not exist yet, so it has no details to show and
    // only its path is given.
    if (!entry->IsPlaceholder()) {
        AppendMessageText(message, kTextEntryInfo);
        RcString info = entry->FormatInfoLine(0);
        AppendStr(*message, info);
        info.Release();
    }
}

void AnnounceInUse(DirListingCache* listing, DirEntry* entry, ListingListener* sender) {
    ListingEvent event;
    event.code = kEventInUseChanged;
    event.oldEntry = nullptr;
    event.newEntry = entry;
    event.listing = listing;
    listing->Broadcast(&event, sender);
}

// Takes a new placeholder out of the request and deletes it; a request
// entry of the listing itself only leaves the request.
void DropRequestAt(DirListingCache* listing, SortedVector* requested, int32_t index) {
    // The pointer is read before the removal, because afterwards the index belongs to the next
    // request. If the entry was a new placeholder it is gone on return, so callers must not touch
    // it again.
    DirEntry* entry = static_cast<DirEntry*>(requested->items[index]);
    requested->RemoveAt(index);
    if (entry->IsPlaceholder() && FindPointerIndex(&listing->entries, entry) < 0) delete entry;
}

// After a refusal: the request keeps only entries of the listing.
void DropNewPlaceholders(DirListingCache* listing, SortedVector* requested) {
    // Runs from the end because each removal shifts the later items down. Going forwards would
    // skip the item after a removed one.
    for (int32_t i = requested->count - 1; i >= 0; --i) {
        DirEntry* entry = static_cast<DirEntry*>(requested->items[i]);
        if (entry->IsPlaceholder() && FindPointerIndex(&listing->entries, entry) < 0) {
            DropRequestAt(listing, requested, i);
        }
    }
}

}  // namespace

ContainerReleaseHooks g_ContainerReleaseHooks = {IgnoreRoot, IgnoreRoot, IgnoreRoot, IgnoreRoot};

void ResetContainerReleaseHooks() {
    g_ContainerReleaseHooks = {IgnoreRoot, IgnoreRoot, IgnoreRoot, IgnoreRoot};
}

bool IsReleasableKind(int32_t kind) {
    // Both ranges include their ends. The answer depends on the order of the kind constants, so a
    // kind added inside a range becomes releasable as well.
    return (kind >= kOpViewer && kind <= kOpDiskImage) ||
           (kind >= kOpRarContainer && kind <= kOpProbeContainer);
}

const RcString& DescribeOperationKind(int32_t kind) {
    // Kinds start at 1 and the table at 0: kind 9 reads index 8 and gets text 685, while 0 and 27
    // fall back to the unnamed text.
    if (kind < 1 || kind > 26) return GetText(kTextUnnamedOperation);
    return GetText(kKindTextIds[kind - 1]);
}

void AppendMessageText(RcString* message, int textId) { AppendStr(*message, GetText(textId)); }

void AppendMessagePath(RcString* message, const RcString& path) {
    AppendShortenedPath(*message, path, kConflictPathWidth);
}

RcString* NewPathMessage(int firstId, const RcString& path, int lastId) {
    // Text, shortened path, text: the result is a new string that belongs to the caller.
    RcString message;
    message.InitCopy(GetText(firstId));
    AppendMessagePath(&message, path);
    AppendMessageText(&message, lastId);
    return TakeAsNew(message);
}

RcString EntryFullPath(const DirListingCache* listing, const DirEntry* entry, FileSystem* viewer) {
    RcString full;
    // The root comes from the viewer and the directory from the listing, and either may be null.
    // Without a viewer the path starts with the listing's own path, and without both only the
    // separator and the name remain. The caller releases the result.
    if (viewer) {
        full.InitCopy(viewer->RootPath());
    } else {
        full.InitCStr("");
    }
    if (listing && viewer) {
        FileNameString directory = listing->GetPathFor(viewer);
        AppendStr(full, directory);
        directory.Release();
    } else if (listing) {
        AppendStr(full, listing->GetPath());
    }
    AppendMessageText(&full, kTextPathSeparator);
    AppendStr(full, entry->name);
    return full;
}

int32_t FindPointerIndex(const SortedVector* vector, const void* element) {
    // Looks for the very same object, not for an equal name. A null vector counts as empty, so
    // groups without entries need no test by the caller.
    if (!vector) return -1;
    for (int32_t i = 0; i < vector->count; ++i) {
        if (vector->items[i] == element) return i;
    }
    return -1;
}

RcString* FindOperationConflict(OperationRegistry* registry, const FileNameString& path,
                                int32_t mode, SortedVector* releasable) {
    // A null result means that nothing stands in the way for good. Holders that could let go may
    // still have been added to releasable, so a caller that passes a list must look at it too. A
    // message returned belongs to the caller.
    if (!registry) return nullptr;
    RcString* message = nullptr;
    EnterNoSwitch();
    // A message ends the scan through the loop condition and not by a return, so LeaveNoSwitch is
    // reached on that way too. The returns inside the visitor only leave the visitor.
    for (int32_t i = registry->fileSets.count - 1; i >= 0 && !message; --i) {
        FileSet* set = SetAt(registry, i);
        VisitGroups(set, [&](FileSetGroup* group) {
            if (!group->listing) return false;
            const int32_t effective = EffectiveMode(set, group);
            // Cheap test before the path comparison: if neither side holds directories,
            // PathsCollide could not give true.
            if (!((mode | effective) & kSetModeHoldsDirectories)) return false;
            int32_t common = 0;
            if (!PathsCollide(group->listing->path, effective, path, mode, &common)) return false;
            if (releasable && HoldsOneReleasableFile(set)) {
                // The group that collided may be one of the path groups. The file to be released
                // is still the single entry of the first ordinary group, which
                // HoldsOneReleasableFile has checked.
                const FileSetGroup* only = static_cast<FileSetGroup*>(set->groups.items[0]);
                RcString full = EntryFullPath(only->listing,
                                              static_cast<DirEntry*>(only->entries->items[0]),
                                              only->fileSystem);
                AddReleasablePath(releasable, TakeAsNew(full));
                return true;  // this set is handled; the scan goes on with the next
            }
            RcString place;
            place.InitCopy(set->fileSystem ? set->fileSystem->RootPath() : SharedEmptyText());
            // Names the shorter of the two paths, the directory where both operations meet. With a
            // root "C:", a running listing "\A\B" and a new path "\A", common is 2 and the message
            // shows "C:\A".
            RcString part = group->listing->path.Mid(0, common);
            AppendStr(place, part);
            part.Release();
            RcString text;
            text.InitCopy(GetText(kTextTheDirectory));
            AppendMessagePath(&text, place);
            place.Release();
            AppendStr(text, DescribeOperationKind(set->operationKind));
            message = TakeAsNew(text);
            return true;
        });
    }
    LeaveNoSwitch();
    return message;
}

RcString* DescribeConflict(DirListingCache* listing, DirEntry* entry, int inUse,
                           FileSystem* fileSystem, int* releasableOut) {
    RcString text;
    // Zero stands for a clash of types instead of a use: entry is what exists already, and the
    // request wants the other type under its name. Other values are not told apart here.
    if (inUse == 0) {
        const bool directoryInTheWay = entry->IsDirectory();
        text.InitCopy(GetText(directoryInTheWay ? kTextTheFile : kTextTheDirectory));
        AppendEntryDescription(&text, listing, entry, fileSystem);
        AppendMessageText(&text, directoryInTheWay ? kTextDirectoryInTheWay : kTextFileInTheWay);
        return TakeAsNew(text);
    }

    const FileSet* firstHolder = nullptr;
    const FileSetGroup* firstGroup = nullptr;
    const FileSet* firstFixed = nullptr;
    const FileSetGroup* fixedGroup = nullptr;
    OperationRegistry* registry = listing->registry;
    EnterNoSwitch();
    // Keeps two finds: the first holder met and the first one that cannot be asked to let go. The
    // scan goes on past viewers and open containers, since a fixed holder further down makes
    // asking them pointless.
    for (int32_t i = registry ? registry->fileSets.count - 1 : -1; i >= 0 && !firstFixed; --i) {
        const FileSet* set = SetAt(registry, i);
        VisitGroups(set, [&](FileSetGroup* group) {
            if (group->listing != listing || FindPointerIndex(group->entries, entry) < 0) return false;
            if (!firstHolder) {
                firstHolder = set;
                firstGroup = group;
            }
            if (!IsReleasableKind(set->operationKind)) {
                firstFixed = set;
                fixedGroup = group;
            }
            return true;
        });
    }
    LeaveNoSwitch();

    const FileSet* holder = firstFixed;
    const FileSetGroup* holderGroup = fixedGroup;
    // A caller that cannot ask for a release, or an entry held exclusively, gets the first holder
    // named whatever its kind. Say a viewer is met first and a copy later: with releasableOut and
    // a shared hold the copy is named, with null the viewer.
    if ((!releasableOut || entry->inUseCount == kEntryHeldExclusively) && firstHolder) {
        holder = firstHolder;
        holderGroup = firstGroup;
    }
    if (holder) {
        text.InitCopy(GetText(kTextTheFile));
        // The path is built with the holder's file system, so it appears as the operation named in
        // the message sees it, which may differ from the caller's view.
        AppendEntryDescription(&text, listing, entry, holderGroup->fileSystem);
        AppendStr(text, DescribeOperationKind(holder->operationKind));
        return TakeAsNew(text);
    }
    // Here releasableOut cannot be null, because a null would have made firstHolder the holder
    // above. The result is a path and not a message, hence the unshortened text. Callers must
    // check *releasableOut before they show it.
    if (firstHolder) {
        // Only viewers and open containers hold it: the caller may ask them
        // to let go and gets the path on the storing file system.
        FileSystem* target = fileSystem ? fileSystem->GetTargetFileSystem() : nullptr;
        text.InitCopy(target ? target->RootPath() : SharedEmptyText());
        AppendStr(text, listing->path);
        AppendMessageText(&text, kTextPathSeparator);
        AppendStr(text, entry->name);
        *releasableOut = 1;
        return TakeAsNew(text);
    }
    // The entry is marked but no registered set lists it, so there is no operation to name and
    // only the bare name is given.
    text.InitCopy(GetText(kTextUnknownHolder));
    AppendStr(text, entry->name);
    AppendMessageText(&text, kTextInUseNoHolder);
    return TakeAsNew(text);
}

RcString* DescribeDirectoryInUse(FileSystem* fileSystem, const FileNameString& path) {
    // Listings are compared by their storage path, while the message further down shows the path
    // as the caller gave it.
    FileNameString stored = fileSystem->MapToStoragePath(path);
    OperationRegistry* registry = fileSystem->GetOperationRegistry();
    int kindText = -1;
    int32_t kind = 0;
    EnterNoSwitch();
    for (int32_t i = registry ? registry->fileSets.count - 1 : -1; i >= 0 && kindText < 0; --i) {
        const FileSet* set = SetAt(registry, i);
        if (VisitGroups(set, [&](FileSetGroup* group) {
                // Only the very same directory counts here, not one above or below it as in
                // FindOperationConflict.
                return group->listing && SamePath(group->listing->path, stored);
            })) {
            // Serves only as a found mark: it ends the scan and selects the kind's text below. If
            // it stays -1, the message closes with the unnamed text.
            kindText = 1;
            kind = set->operationKind;
        }
    }
    LeaveNoSwitch();
    stored.Release();

    RcString full = ConcatStr(fileSystem->RootPath(), path);
    RcString text;
    text.InitCopy(GetText(kTextTheDirectory));
    AppendMessagePath(&text, full);
    full.Release();
    AppendStr(text, kindText > 0 ? DescribeOperationKind(kind)
                                           : GetText(kTextUnnamedOperation));
    return TakeAsNew(text);
}

SortedVector* NewReleasableList() {
    SortedVector* list = new SortedVector;
    list->Init(0);
    return list;
}

void DeleteReleasableList(SortedVector* list) {
    // The strings belong to the list and go first, because deleting the vector comes last and
    // loses the pointers to them. Null is allowed.
    if (!list) return;
    ClearStringVector(list);
    delete list;
}

RcString ReleasePathsForOperation(SortedVector* paths) {
    RcString result;
    result.InitCStr("");
    // The function takes over the list and deletes it before the final return, so callers must not
    // use it afterwards. An empty result means that no container of the list was found open at the
    // end, otherwise it is the root of the first one that still is.
    if (!paths) return result;

    for (int32_t i = 0; i < paths->count; ++i) {
        // A container's root is the path of its file with a colon added: "C:\A.ZIP" becomes
        // "C:\A.ZIP:". The check after the waiting builds the same text again.
        RcString root = ConcatStrCStr(*static_cast<RcString*>(paths->items[i]), ":");
        // A container being opened right now is asked once it is open.
        while (IsRootBeingOpened(root)) YieldTask();
        g_ContainerReleaseHooks.releasePathInFileWindows(root);
        g_ContainerReleaseHooks.releasePathInTreeWindows(root);
        g_ContainerReleaseHooks.releasePathInFileDialogs(root);
        g_ContainerReleaseHooks.closeViewersOfPath(root);
        root.Release();
    }

    // Comes before the general wait so that releases still queued are worked off first. The limit
    // of 80 units is 5120 ms, after which the check below decides.
    const uint32_t deferredStart = GetCoarseTicks();
    while (PendingDeferredReleases() > 0 &&
           GetCoarseTicks() - deferredStart < kDeferredReleaseWaitUnits) {
        YieldWaiting();
    }
    const uint32_t start = GetCoarseTicks();
    for (int turn = 0; turn < kReleaseYields; ++turn) {
        YieldTask();
        if (GetCoarseTicks() - start >= kReleaseWaitUnits) break;
    }

    EnterNoSwitch();
    // The hooks report nothing back, so success is judged by whether a file system with that root
    // can still be found.
    for (int32_t i = 0; i < paths->count; ++i) {
        RcString root = ConcatStrCStr(*static_cast<RcString*>(paths->items[i]), ":");
        const bool stillOpen = FindFileSystemByRoot(root) != nullptr;
        if (stillOpen) result.Assign(root);
        root.Release();
        // The break follows the release of root, so the string is freed on this way out as well.
        if (stillOpen) break;
    }
    LeaveNoSwitch();
    DeleteReleasableList(paths);
    return result;
}

RcString* DirListingCache::ReserveEntries(SortedVector* requested, int32_t mode,
                                          FileSystem* viewer, SortedVector* releasable,
                                          ListingListener* sender) {
    // Nothing is marked until the whole request has passed, so a refusal leaves no marks to undo.
    // Null means success, but requested may be shorter than before: files that a releasable holder
    // keeps were taken out and their paths put into releasable. A message returned belongs to the
    // caller.
    const bool exclusive = (mode & kSetModeReadsOnly) == 0;
    RcString* message = nullptr;

    // First pass: may every entry be taken?
    for (int32_t i = 0; i < requested->count && !message; ++i) {
        DirEntry* entry = static_cast<DirEntry*>(requested->items[i]);
        if (shortNamesOnly && !IsValidShortName(entry->name.CStr(), entry->name.GetLength())) {
            RcString text;
            text.InitCopy(GetText(kTextShortNamesDrive));
            AppendMessagePath(&text, viewer ? viewer->RootPath() : SharedEmptyText());
            AppendMessageText(&text, kTextShortNamesOnly);
            RcString full = EntryFullPath(this, entry, viewer);
            AppendMessagePath(&text, full);
            full.Release();
            AppendMessageText(&text, kTextShortNamesEnd);
            message = TakeAsNew(text);
            break;
        }
        // The entry whose marks count. A placeholder gives way to an entry of the same name in the
        // listing, so existing == entry means a real entry or a name with no other entry here.
        DirEntry* existing = entry;
        if (entry->IsPlaceholder()) {
            DirEntry* found = FindAnyEntry(entry->name);
            if (found) existing = found;
        }
        if (entry->IsDirectory()) {
            int32_t directoryMode = mode;
            if (existing != entry && !existing->IsDirectory()) {
                message = DescribeConflict(this, existing, 0, viewer, nullptr);
                break;
            }
            // A directory that is yet to be created. The mask keeps the low three bits and drops
            // the 8 for mere use, then the 2 is set: mode 9 becomes 3. Operations at or below the
            // new path then collide with it.
            if (entry->IsPlaceholder() && existing == entry) {
                directoryMode = (mode & 7) | kSetModeHoldsDirectories;
            }
            FileNameString below = FileNameString::Join(path, "\\");
            FileNameString directoryPath = FileNameString::Join(below, entry->name);
            below.Release();
            // Directories are judged by the running operations, not by their mark. If only
            // releasable holders were found, message stays null and the directory stays in the
            // request, unlike a file in the same case.
            message = FindOperationConflict(registry, directoryPath, directoryMode, releasable);
            directoryPath.Release();
            continue;
        }
        if (existing != entry && existing->IsDirectory()) {
            message = DescribeConflict(this, existing, 0, viewer, nullptr);
            break;
        }
        if (exclusive) {
            if (existing->inUseCount == kEntryFree) continue;
            int releasableFound = 0;
            // The list decides whether asking for a release is possible at all. Without one
            // DescribeConflict gets null and names the holder instead.
            RcString* conflict = DescribeConflict(this, existing, 1, viewer,
                                                  releasable ? &releasableFound : nullptr);
            if (releasable && releasableFound) {
                // This hands the conflict text over to the list. The request is then removed and
                // may be deleted, so neither conflict nor entry can be used after these two calls.
                AddReleasablePath(releasable, conflict);
                DropRequestAt(this, requested, i);
                // The next request has moved into this index, and stepping back keeps the loop
                // from passing over it.
                --i;
                continue;
            }
            // Readers share a file, so only an exclusive hold stops them: a file with two readers
            // simply takes a third. No release is asked for here, as an exclusive hold is not
            // given up on request.
            message = conflict;
        } else if (existing->inUseCount == kEntryHeldExclusively) {
            message = DescribeConflict(this, existing, 1, viewer, nullptr);
        }
    }
    if (message) {
        DropNewPlaceholders(this, requested);
        return message;
    }

    // Second pass: mark them.
    for (int32_t i = 0; i < requested->count; ++i) {
        DirEntry* entry = static_cast<DirEntry*>(requested->items[i]);
        if (entry->IsPlaceholder() && FindPointerIndex(&entries, entry) < 0) {
            // Looked up again because this pass itself inserts placeholders, and an earlier one
            // may have brought in the same name. The request slot is then pointed at the listing's
            // entry, so a later release reaches the entry that carries the mark.
            DirEntry* found = FindAnyEntry(entry->name);
            if (found) {
                requested->items[i] = found;
                delete entry;
                entry = found;
            } else {
                // From here the listing keeps the placeholder, and ReleaseEntry takes it out and
                // deletes it.
                entry->owner = this;
                entries.Insert(entry);
            }
        }
        bool announce = false;
        if (entry->IsDirectory()) {
            // Without the directory bit a directory gets no mark and no count. One that is already
            // held exclusively is not announced a second time.
            if (mode & kSetModeHoldsDirectories) {
                announce = entry->inUseCount != kEntryHeldExclusively;
                entry->inUseCount = kEntryHeldExclusively;
            }
        } else if (exclusive) {
            announce = true;
            entry->inUseCount = kEntryHeldExclusively;
        } else {
            // Shared use is counted so that the mark lasts until the last reader lets go. It is
            // not announced.
            ++entry->inUseCount;
        }
        if (announce && !entry->IsPlaceholder()) AnnounceInUse(this, entry, sender);
    }
    return nullptr;
}

void DirListingCache::ReleaseEntry(DirEntry* entry) {
    if (!entry) return;
    if (entry->IsPlaceholder()) {
        // Never announced, never shown: it simply goes.
        const int32_t index = FindPointerIndex(&entries, entry);
        if (index >= 0) entries.RemoveAt(index);
        delete entry;
        return;
    }
    // Tested before the count, because an exclusive hold is a single mark and not a number of
    // holders: it is cleared in one step, while shared holds go down one at a time. An entry with
    // neither is left alone.
    if (entry->inUseCount == kEntryHeldExclusively) {
        entry->inUseCount = kEntryFree;
        AnnounceInUse(this, entry, nullptr);
    } else if (entry->inUseCount > 0) {
        --entry->inUseCount;
    }
}

void DirListingCache::ReleaseEntries(SortedVector* held) {
    if (!held) return;
    // The list itself is neither emptied nor deleted. Placeholders in it no longer exist after
    // this loop, so the caller must drop those pointers without following them.
    for (int32_t i = 0; i < held->count; ++i) ReleaseEntry(static_cast<DirEntry*>(held->items[i]));
}

void DirListingCache::ClearMissing() { missing = 0; }
