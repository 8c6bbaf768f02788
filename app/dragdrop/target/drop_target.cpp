/*
 * Receives OLE drops for one window or, when created without a window, for the taskbar. DragEnter
 * turns the source's formats into offered-kind bits, DragOver matches them with what the area or
 * icon under the cursor takes and picks an effect, and Drop walks the formats again until one
 * applies. A drag of the program is recognised by its live DragItem, while plain text and file
 * lists are read into new items. The shared g_DropState keeps the hover timing between calls and
 * tells the code running a local drag where it landed.
 */
#include "app/dragdrop/target/drop_target.h"

#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/drop_state.h"
#include "app/dragdrop/formats/foreign_blocks.h"
#include "app/dragdrop/formats/live_drags.h"
#include "app/dragdrop/formats/program_com_object.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_drop_window.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/controls/drop_areas.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/startup/window_services.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

// Offered-kind bits of the dragged formats.
constexpr uint32_t kOfferedFile = kDropFile;
constexpr uint32_t kOfferedDirectory = kDropDirectory;
constexpr uint32_t kOfferedText = kDropTextLines;
constexpr uint32_t kOfferedCommands = kDropCommands;
constexpr uint32_t kOfferedOneCommand = kDropBareCommand;
// Both list bits are offered together, so an area that takes either one matches.
constexpr uint32_t kOfferedSeveralFiles = kDropNormalizedFileList | kDropFileList;

// The mode of text from outside: no source window.
constexpr int32_t kDroppedTextMode = -1;

// Limits the source's mask to the three real effects before DragOver reports it back over a hover
// icon.
constexpr DWORD kEffectMask = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// --- the source's data ---

// A global-memory medium fetched from the data object, released when the
// owner goes.
class FetchedBlock {
public:
    FetchedBlock(IDataObject* data, CLIPFORMAT format) : fetched_(false) {
        FORMATETC wanted = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        medium_ = {};
        if (FAILED(data->GetData(&wanted, &medium_))) return;
        // Set before the medium is checked, because Release does nothing while it is false and an
        // unusable medium would otherwise stay allocated.
        fetched_ = true;
        if (medium_.tymed != TYMED_HGLOBAL || !medium_.hGlobal) Release();
    }
    ~FetchedBlock() { Release(); }
    FetchedBlock(const FetchedBlock&) = delete;
    FetchedBlock& operator=(const FetchedBlock&) = delete;
    // Null when nothing usable came.
    HGLOBAL Handle() const { return fetched_ ? medium_.hGlobal : nullptr; }

private:
    void Release() {
        if (fetched_) ReleaseStgMedium(&medium_);
        // Keeps the destructor from releasing a medium that the constructor has already given
        // back.
        fetched_ = false;
    }
    STGMEDIUM medium_;
    bool fetched_;
};

// The live drag a private block names, null when it names none.
DragItem* LiveDragOfBlock(HGLOBAL block, bool* local) {
    *local = false;
    if (!block) return nullptr;
    const SIZE_T size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (!bytes) return nullptr;
    // *local comes back true when this process runs the drag; DropPrivate then leaves the item to
    // that drag instead of delivering it.
    DragItem* item = FindLiveDrag(bytes, size, local);
    GlobalUnlock(block);
    return item;
}

// A path list owned until handed on.
class PathList {
public:
    explicit PathList(CountedList* list) : list_(list) {}
    ~PathList() { DeleteLineListIfAny(list_); }
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
    int32_t Count() const { return list_ ? list_->Count() : 0; }
    // Needs a list and an index below Count(); neither is checked here.
    const RcString& At(int32_t index) const { return *static_cast<const RcString*>(list_->GetAt(index)); }
    // The caller becomes the owner, and the destructor then finds no list to delete.
    [[nodiscard]] CountedList* Take() {
        CountedList* list = list_;
        list_ = nullptr;
        return list;
    }

private:
    CountedList* list_;
};

// How one dropped path is taken: kind and mode, or nothing for an invalid path.
struct PathFacts {
    bool valid;
    int32_t kind;
    int32_t mode;
};

// True for "C:" (length 2) and "C:\" (length 3), false for "C:\a" (length 4). The length is tested
// first, so text[1] is read only when it exists.
bool IsDriveAlone(const RcString& path) {
    const char* text = path.CStr();
    const int32_t length = path.GetLength();
    return (length == 2 || (length == 3 && text[2] == '\\')) && text[1] == ':';
}

// True for a bare drive and also for a longer path that ends in a colon, with or without one
// backslash after it: "C:", "C:\" and "C:\a.b:" all match, "C:\a" does not.
bool EndsInContainerColon(const RcString& path) {
    const char* text = path.CStr();
    const int32_t length = path.GetLength();
    if (length >= 1 && text[length - 1] == ':') return true;
    return length >= 2 && text[length - 1] == '\\' && text[length - 2] == ':';
}

// The dropped path normalised into *normal, and how it is taken.
PathFacts ClassifyPath(const RcString& dropped, AutoString* normal) {
    // The tests below use the normalised text, and the caller gets the same text in *normal to
    // deliver. An empty result marks the path as invalid.
    normal->Reset(NormalizeValidPath(dropped));
    const RcString& path = normal->Get();
    if (path.IsEmpty()) return {false, 0, 0};
    // The colon test comes first, so such a path counts as a directory without asking the file
    // system.
    if (EndsInContainerColon(path) || IsExistingDirectory(path))
        return {true, kDragDirectory, IsDriveAlone(path) ? kPathIsDriveRoot : kPathIsDirectory};
    // Whatever is not a directory is taken as a file, including a path at which nothing exists.
    return {true, kDragFile, kPathIsFile};
}

// The offered-kind bits of a dropped file list.
uint32_t FileListKinds(HGLOBAL block) {
    // A missing block gives an empty list and so no bits. Two or more paths are offered as a list
    // without classifying each of them; a single path is classified, because files and directories
    // have separate bits.
    PathList paths(block ? ReadDropFileList(block) : nullptr);
    if (paths.Count() >= 2) return kOfferedSeveralFiles;
    if (paths.Count() != 1) return 0;
    AutoString normal;
    const PathFacts facts = ClassifyPath(paths.At(0), &normal);
    if (!facts.valid) return 0;
    return facts.kind == kDragDirectory ? kOfferedDirectory : kOfferedFile;
}

bool IsCommandFormat(CLIPFORMAT format) {
    return format == g_DragFormats.oneCommand || format == g_DragFormats.someCommands;
}

bool IsTextFormat(CLIPFORMAT format) {
    return format == g_DragFormats.text || format == CF_TEXT || format == CF_OEMTEXT;
}

// The accepted bit a private format needs, 0 for other formats.
uint32_t PrivateFormatKinds(CLIPFORMAT format) {
    // Without this test a format of 0 would match an entry of g_DragFormats that is itself 0.
    if (!format) return 0;
    if (format == g_DragFormats.file) return kDropFile;
    if (format == g_DragFormats.directory) return kDropDirectory;
    if (format == g_DragFormats.text) return kDropTextLines;
    // Drop needs just one of these bits, so an area that takes commands in general and one that
    // takes only a bare command both accept it.
    if (format == g_DragFormats.oneCommand) return kDropCommands | kDropBareCommand;
    if (format == g_DragFormats.someCommands) return kDropCommands;
    return 0;
}

// The formats the source enumerates, for reading; released when it goes.
class FormatWalk {
public:
    // A failed enumeration leaves a null pointer. Callers must check Opened() before Reset() or
    // Next(), which use the pointer unchecked.
    explicit FormatWalk(IDataObject* data) : formats_(nullptr) {
        if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats_))) formats_ = nullptr;
    }
    ~FormatWalk() {
        if (formats_) formats_->Release();
    }
    FormatWalk(const FormatWalk&) = delete;
    FormatWalk& operator=(const FormatWalk&) = delete;
    bool Opened() const { return formats_ != nullptr; }
    void Reset() { formats_->Reset(); }
    // The next format (its target-device block freed), false at the end.
    bool Next(CLIPFORMAT* format) {
        FORMATETC entry;
        ULONG fetched = 0;
        if (formats_->Next(1, &entry, &fetched) != S_OK || fetched != 1) return false;
        if (entry.ptd) CoTaskMemFree(entry.ptd);
        *format = entry.cfFormat;
        return true;
    }

private:
    IEnumFORMATETC* formats_;
};

// --- effects ---

DWORD FirstAllowed(DWORD allowed, DWORD first, DWORD second, DWORD third) {
    // The order of the arguments is the order of preference. With copy and link allowed and the
    // preference move, copy, none, the result is copy. DROPEFFECT_NONE as an argument can never
    // match, since it has no bits.
    if (allowed & first) return first;
    if (allowed & second) return second;
    if (allowed & third) return third;
    return DROPEFFECT_NONE;
}

// Move comes last, since a source may remove its data once a move is reported; it is chosen only
// when neither copy nor link is allowed.
DWORD FileEffect(DWORD allowed) {
    return FirstAllowed(allowed, DROPEFFECT_COPY, DROPEFFECT_LINK, DROPEFFECT_MOVE);
}

bool CtrlHeld(DWORD keys) { return (keys & MK_CONTROL) != 0; }

// --- the target ---

// The drive icons and the icon of the other drives take the same drops.
bool TakesDriveDrops(int32_t icon) { return IsDriveTaskbarIcon(icon) || icon == kOtherDrivesTaskbarIcon; }

// The target of one window or of the taskbar. DragEnter stores the offered kinds and the allowed
// effects, and the later calls of the same drag depend on them.
class DropTarget final : public ProgramComObject<IDropTarget> {
public:
    explicit DropTarget(WindowBase* window)
        : ProgramComObject(IID_IDropTarget), window_(window), taskbar_(window == nullptr), offeredKinds_(0),
          allowedEffects_(0) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    // Nothing needs undoing here, because the next DragEnter resets the state of the drag.
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

    // OLE may still hold references when the window goes away. From then on WindowKindsAt returns
    // 0, so the target refuses every drop.
    void Detach() { window_ = nullptr; }

private:
    // The kinds the window takes under a screen point, and those of a taskbar icon.
    uint32_t WindowKindsAt(POINTL point) const;
    uint32_t TaskbarKindsAt(int32_t icon) const;
    void Hover(int32_t icon, int32_t previous);
    uint32_t OfferedKindOf(IDataObject* data, CLIPFORMAT format) const;
    // For dragged commands, mode is compared with this window's id to tell whether they came from
    // this window. The taskbar and a detached target have no window and always answer false.
    bool IsOwnCommandDrag(const DragItem* item) const {
        return window_ && item && item->mode == window_->GetId();
    }
    // A drop of one format: true when the format applied (the drop ends).
    bool DropPrivate(IDataObject* data, CLIPFORMAT format, DWORD keys, POINTL point,
                     int32_t icon, DWORD* effect);
    bool DropText(IDataObject* data, CLIPFORMAT format, DWORD keys, POINTL point, int32_t target, DWORD* effect);
    bool DropFiles(IDataObject* data, uint32_t accepted, POINTL point, int32_t target, DWORD* effect);
    void Deliver(void* payload, int32_t kind, int32_t mode, POINTL point, int32_t target);

    WindowBase* window_;
    // Fixed at construction and not derived from window_ later: Detach also clears window_, and a
    // detached window target must not start acting as the taskbar.
    bool taskbar_;
    // Union of the bits of all formats the source enumerated in DragEnter; 0 while nothing usable
    // is offered.
    uint32_t offeredKinds_;
    DWORD allowedEffects_;
};

uint32_t DropTarget::WindowKindsAt(POINTL point) const {
    if (!window_) return 0;
    HWND handle = window_->GetHandle();
    // A window that is blocked by a modal child or disabled takes no drops.
    if (window_->GetModalChild() || (handle && !IsWindowEnabled(handle))) return 0;
    // A hidden or minimised window has no useful client position, so the lookup is made with a
    // point outside the client area.
    POINT client = {-1, -1};
    if (handle && IsWindowVisible(handle) && !IsIconic(handle)) {
        client = {point.x, point.y};
        ScreenToClient(handle, &client);
    }
    const HitArea* area = window_->DropAreas().FindAt(client.x, client.y);
    return area ? area->GetDropKinds() : 0;
}

uint32_t DropTarget::TaskbarKindsAt(int32_t icon) const {
    if (TakesDriveDrops(icon)) return kDriveIconDropKinds;
    if (IsEntryTaskbarIcon(icon)) return g_DropTargetServices.entryDropKinds(icon - kEntryTaskbarIconBase);
    return 0;
}

void DropTarget::Hover(int32_t icon, int32_t previous) {
    // DragOver has just cleared this field; storing the icon again lets the next call see that the
    // cursor is still on it.
    g_DropState.lastHoverIcon = icon;
    const uint32_t now = GetCoarseTicks();
    if (icon != previous) {
        g_DropState.hoverStart = now;
        return;
    }
    // The wait must be longer than kHoverTicks; an equal time still waits. The start time is not
    // renewed here afterwards, so further calls over the same icon repeat the action.
    if (now - g_DropState.hoverStart <= kHoverTicks) return;
    if (icon == kMainTaskbarIcon)
        g_DropTargetServices.bringProgramForward();
    else
        g_DropTargetServices.switchDesktop(icon - kFirstDesktopTaskbarIcon);
}

uint32_t DropTarget::OfferedKindOf(IDataObject* data, CLIPFORMAT format) const {
    if (!format) return 0;
    if (format == g_DragFormats.file) return kOfferedFile;
    if (format == g_DragFormats.directory) return kOfferedDirectory;
    if (format == CF_HDROP) {
        // The format alone does not tell files from directories or one path from several, so the
        // list itself has to be fetched and read.
        FetchedBlock block(data, CF_HDROP);
        return FileListKinds(block.Handle());
    }
    if (IsCommandFormat(format)) {
        uint32_t kinds = kOfferedCommands;
        if (format == g_DragFormats.oneCommand) kinds |= kOfferedOneCommand;
        FetchedBlock block(data, format);
        bool local = false;
        // The block is fetched only to find the live drag behind it. Commands coming from this
        // same window get an extra bit, which makes DragOver show a move.
        if (IsOwnCommandDrag(LiveDragOfBlock(block.Handle(), &local))) kinds |= kOfferedOwnWindowCommands;
        return kinds;
    }
    if (IsTextFormat(format)) return kOfferedText;
    return 0;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
    // The same target serves many drags, so bits left from the previous one must go before new
    // ones are collected.
    offeredKinds_ = 0;
    g_DropState.lastHoverIcon = kNoTaskbarIcon;
    // On entry *effect holds what the source allows. It has to be saved before it is overwritten,
    // because DragOver and Drop choose from this copy.
    allowedEffects_ = *effect;
    *effect = DROPEFFECT_NONE;
    // While a system dialog is active the formats are not read at all, and the offered kinds stay
    // 0.
    if (!SystemDialogActive) {
        if (!data) return E_INVALIDARG;
        FormatWalk formats(data);
        if (!formats.Opened()) return E_INVALIDARG;
        EnterNoSwitch();
        if (window_ && window_->IsMainMenuWindow()) g_UiUpcalls.mainMenuStepAutoHide();
        LeaveNoSwitch();
        formats.Reset();
        CLIPFORMAT format = 0;
        while (formats.Next(&format)) offeredKinds_ |= OfferedKindOf(data, format);
    }
    // The first effect is computed for the point of entry in the same way as for later moves.
    return DragOver(keys, point, effect);
}

HRESULT DropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    const int32_t previous = g_DropState.lastHoverIcon;
    // Cleared on each call and set again only by Hover, so leaving an icon for a single call makes
    // the hover wait start over.
    g_DropState.lastHoverIcon = kNoTaskbarIcon;
    uint32_t accepted = 0;
    if (taskbar_) {
        const int32_t icon = g_DropTargetServices.taskbarIconAt(point.x, point.y);
        // These icons react to hovering. Reporting an effect also makes OLE call Drop on release
        // instead of DragLeave, and Drop then starts the action that belongs to the icon.
        if (IsDesktopTaskbarIcon(icon) || icon == kMainTaskbarIcon) {
            *effect = (allowedEffects_ & kEffectMask) | DROPEFFECT_SCROLL;
            Hover(icon, previous);
            return S_OK;
        }
        accepted = TaskbarKindsAt(icon);
    } else {
        accepted = WindowKindsAt(point);
    }
    // One common bit is enough: a single command offers both command bits and matches an area that
    // takes only one of them.
    if (SystemDialogActive || !(offeredKinds_ & accepted)) return S_OK;
    // Text moves by default and falls back to copy; with Ctrl it takes the last branch, which
    // prefers copy. Commands from this same window always show a move, whatever the source allows.
    if ((offeredKinds_ & kOfferedText) && !CtrlHeld(keys)) {
        *effect = FirstAllowed(allowedEffects_, DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_NONE);
    } else if ((offeredKinds_ & kOfferedCommands) && (offeredKinds_ & kOfferedOwnWindowCommands)) {
        *effect = DROPEFFECT_MOVE;
    } else {
        *effect = FirstAllowed(allowedEffects_, DROPEFFECT_COPY, DROPEFFECT_LINK, DROPEFFECT_MOVE);
    }
    return S_OK;
}

// The type behind payload depends on kind: a path string, a path list or listing text, or the data
// taken over from a live drag. The new item owns it and passes to the delivery service.
void DropTarget::Deliver(void* payload, int32_t kind, int32_t mode, POINTL point, int32_t target) {
    auto* item = new DragItem{payload, point.x, point.y, kind, target, mode};
    g_DropTargetServices.deliverDrop(item);
}

bool DropTarget::DropPrivate(IDataObject* data, CLIPFORMAT format, DWORD keys, POINTL point,
                             int32_t icon, DWORD* effect) {
    FetchedBlock block(data, format);
    bool local = false;
    DragItem* item = LiveDragOfBlock(block.Handle(), &local);
    // With no live drag behind the block, Drop goes on to the source's next format.
    if (!item) return false;
    // Sets the effect by the same preferences as DragOver for text, and a move for commands
    // dropped back on their own window; the rest is a copy.
    if (format == g_DragFormats.text && !CtrlHeld(keys))
        *effect = (allowedEffects_ & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    else if (IsCommandFormat(format) && IsOwnCommandDrag(item))
        *effect = DROPEFFECT_MOVE;
    else
        *effect = DROPEFFECT_COPY;
    // Only the place is recorded here. RunLocalDrag reads these fields once the drag returns, and
    // StartDrag then delivers the item, so delivering it here as well would hand it over twice.
    if (local) {
        item->x = point.x;
        item->y = point.y;
        g_DropState.droppedIcon = taskbar_ ? icon : kNoDropIcon;
        g_DropState.droppedOnProgram = true;
        return true;
    }
    // The taskbar's process runs the drag and keeps its item: the data
    // moves into an item of this process.
    if (!item->data) return true;
    void* payload = item->data;
    // The payload must have one owner: with the field cleared, freeing the old item cannot free
    // the data that the new item now holds.
    item->data = nullptr;
    const int32_t kind = item->kind == kDragCommands ? kDragForeignCommands : item->kind;
    Deliver(payload, kind, item->mode, point, taskbar_ ? icon : kNoDropIcon);
    return true;
}

bool DropTarget::DropText(IDataObject* data, CLIPFORMAT format, DWORD keys, POINTL point, int32_t target,
                          DWORD* effect) {
    FetchedBlock block(data, format);
    if (!block.Handle()) return false;
    PathList lines(ReadDroppedTextLines(block.Handle(), format == CF_OEMTEXT));
    // Empty text does not count as applied, so another format of the source still gets its chance.
    if (!lines.Count()) return false;
    // The listing takes the lines over, which leaves the local list with nothing to free.
    ListingText* text = NewListingText(lines.Take(), kNoListingColumn, kNoListingColumn, kNoListingColumn, 0, 0);
    Deliver(text, kDragTextLines, kDroppedTextMode, point, target);
    // With copy and move allowed, Ctrl gives a copy and no Ctrl a move. With only move allowed it
    // stays a move even with Ctrl, and without move it is a copy.
    const bool copy = !(allowedEffects_ & DROPEFFECT_MOVE) || (CtrlHeld(keys) && (allowedEffects_ & DROPEFFECT_COPY));
    *effect = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return true;
}

// Returns false when the list is unreadable, empty or holds a single invalid path, so that Drop
// tries the next format. Paths that the area does not take return true: the drop ends there with
// no effect.
bool DropTarget::DropFiles(IDataObject* data, uint32_t accepted, POINTL point, int32_t target, DWORD* effect) {
    FetchedBlock block(data, CF_HDROP);
    if (!block.Handle()) return false;
    PathList paths(ReadDropFileList(block.Handle()));
    if (paths.Count() == 0) return false;
    if (paths.Count() == 1) {
        AutoString normal;
        const PathFacts facts = ClassifyPath(paths.At(0), &normal);
        if (!facts.valid) return false;
        // Drop calls this for any CF_HDROP without comparing kinds, so the test against the
        // accepted bits is made here, once the path is known.
        const uint32_t kindBit = facts.kind == kDragDirectory ? kDropDirectory : kDropFile;
        if (!(accepted & kindBit)) return true;
        // The item gets its own copy, because normal frees its string at the end of this block.
        Deliver(NewStringCopy(normal.Get()), facts.kind, facts.mode, point, target);
        *effect = FileEffect(allowedEffects_);
        return true;
    }
    // Either list bit is enough. The list is handed on as read, without normalising or classifying
    // its paths.
    if (!(accepted & kOfferedSeveralFiles)) return true;
    Deliver(paths.Take(), kDragFileList, kPathIsFileList, point, target);
    *effect = FileEffect(allowedEffects_);
    return true;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    uint32_t accepted = 0;
    int32_t icon = kNoTaskbarIcon;
    if (taskbar_) {
        icon = g_DropTargetServices.taskbarIconAt(point.x, point.y);
        // Both refusals only start an action; whether anything is dropped is still decided by the
        // accepted kinds below.
        if (IsDesktopTaskbarIcon(icon)) g_DropTargetServices.startTaskbarAction(kActionNoDropOnDesktop);
        if (icon == kMainTaskbarIcon) g_DropTargetServices.startTaskbarAction(kActionNoDropOnMain);
        accepted = TaskbarKindsAt(icon);
    } else {
        accepted = WindowKindsAt(point);
    }
    // Comes before the check of data, so a drop on a place that takes nothing succeeds with no
    // effect.
    if (!accepted || SystemDialogActive) return S_OK;
    if (!data) return E_INVALIDARG;
    FormatWalk formats(data);
    if (!formats.Opened()) return E_INVALIDARG;
    const int32_t target = taskbar_ ? icon : kNoDropIcon;
    CLIPFORMAT format = 0;
    // The source's order decides, and the first format that applies ends the walk. ChooseFormats
    // lists the program's private format ahead of the standard ones.
    while (formats.Next(&format)) {
        bool applied = false;
        // A private format is settled here even when the area refuses it; the other branches see
        // only formats that are not the program's.
        if (const uint32_t needed = PrivateFormatKinds(format)) {
            if (accepted & needed) applied = DropPrivate(data, format, keys, point, icon, effect);
        } else if ((format == CF_TEXT || format == CF_OEMTEXT) && (accepted & kDropTextLines)) {
            applied = DropText(data, format, keys, point, target, effect);
        } else if (format == CF_HDROP) {
            applied = DropFiles(data, accepted, point, target, effect);
        }
        if (applied) break;
    }
    return S_OK;
}

// --- default neighbours ---

uint32_t NoEntryKinds(int32_t) { return 0; }

void BringFrontWindow() {
    HWND front = GetProgramFrontWindow();
    if (!front) return;
    SetForegroundWindow(front);
    // SetForegroundWindow leaves a minimised window minimised, so it is restored separately.
    if (IsIconic(front)) SendMessageA(front, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Delivery becomes a task of its own instead of running inside OLE's Drop call, during which the
// source waits.
void DeliverAsTask(DragItem* item) { CreateTask(DeliverDropTask, item, kTaskOrdinary); }

}  // namespace

// All null until ResetDropTargetServices fills it, which NewDropTarget does if nobody has done so
// before.
DropTargetServices g_DropTargetServices;

void ResetDropTargetServices() {
    // The entries are positional and must follow the order of the structure's fields. By default
    // the entry icons take no drops.
    g_DropTargetServices = {FindTaskbarIconAt, NoEntryKinds, SwitchDesktopAndIcons, BringFrontWindow,
                            StartTaskbarAction, DeliverAsTask, FindTrayNotifyWindow};
}

IDropTarget* NewDropTarget(WindowBase* window) {
    // A null taskbarIconAt marks the table as unfilled; a table with that entry set is left as it
    // is.
    if (!g_DropTargetServices.taskbarIconAt) ResetDropTargetServices();
    return new DropTarget(window);
}

void DetachDropTargetWindow(IDropTarget* target) {
    // The cast holds only for targets made by NewDropTarget. The target is not released here, so
    // existing references stay valid.
    if (target) static_cast<DropTarget*>(target)->Detach();
}
