#include "app/dragdrop/start/drag_start.h"

#include <shlobj.h>

#include "app/dragdrop/formats/data_object.h"
#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/drop_state.h"
#include "app/dragdrop/start/drag_cursors.h"
#include "app/dragdrop/start/drop_source.h"
#include "app/shell/my_computer_path.h"
#include "app/shell/shell_objects.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/system/com_pointer.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "fs/containers/archive_driver_bridge.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kMaxDragFormats = 3;
// "C:" : the container part of a path directly on a drive.
constexpr int32_t kDriveContainerLength = 2;

struct DragFormatChoice {
    UINT formats[kMaxDragFormats];
    int32_t count;
    void Add(UINT format) {
        if (count < kMaxDragFormats) formats[count++] = format;
    }
};

void DeliverDropLater(DragItem* item) { CreateTask(DeliverDropTask, item, kTaskOrdinary); }

// The paths a file or directory drag hands to other programs when the
// caller gives none: where the archive-shell driver shows the item, or the
// item's own path.
CountedList* PathsOfItem(const DragItem* item) {
    if (!item->data) return nullptr;
    const RcString& path = *static_cast<const RcString*>(item->data);
    AutoString driverPath(GetArchiveDriverPath(path));
    CountedList* paths = NewCountedList();
    paths->InsertAt(NewStringCopy(driverPath->IsEmpty() ? path : driverPath.Get()), 0);
    return paths;
}

// Whether the first path lies directly on a drive (not inside a container).
bool FirstPathOnDrive(const CountedList* paths) {
    if (!paths || paths->Count() == 0) return false;
    const auto* first = static_cast<const RcString*>(paths->GetAt(0));
    if (!first) return false;
    AutoString container(GetContainerPart(*first));
    return container->GetLength() == kDriveContainerLength;
}

// The formats by item kind (a single command is dragged as commands); a
// path on a drive gets the shell's data object or the standard formats.
DragFormatChoice ChooseFormats(DragItem* item, const CountedList* paths, bool noShellObject,
                               IDataObject** shellObject) {
    DragFormatChoice choice = {{0, 0, 0}, 0};
    *shellObject = nullptr;
    switch (item->kind) {
    case kDragFile:
    case kDragDirectory:
        choice.Add(item->kind == kDragFile ? g_DragFormats.file : g_DragFormats.directory);
        if (!FirstPathOnDrive(paths)) break;
        if (!noShellObject) *shellObject = g_DragStartEntries.makeShellDataObject(paths);
        if (!*shellObject) {
            choice.Add(CF_HDROP);
            if (item->kind == kDragFile) choice.Add(g_DragFormats.fileName);
        }
        break;
    case kDragTextLines:
        choice.Add(g_DragFormats.text);
        choice.Add(CF_TEXT);
        break;
    case kDragOneCommand:
        item->kind = kDragCommands;
        choice.Add(g_DragFormats.oneCommand);
        break;
    default:
        choice.Add(g_DragFormats.someCommands);
        break;
    }
    return choice;
}

DWORD AllowedEffects(const int32_t* effectOut) {
    if (!effectOut || *effectOut != 0) return DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    return DROPEFFECT_COPY | DROPEFFECT_LINK;
}

// The drag run here: true when it landed on one of the program's windows
// or taskbar icons (the item then names the icon).
bool RunLocalDrag(IDataObject* data, DragItem* item, int32_t* effectOut, bool rightButtonDrag) {
    IDropSource* source = NewDropSource(item->kind, item->mode, rightButtonDrag);
    g_DropState.droppedOnProgram = false;
    g_DropState.droppedIcon = kNoDropIcon;
    const DWORD allowed = AllowedEffects(effectOut);
    ReleaseHeldButton();
    DWORD effect = DROPEFFECT_NONE;
    bool landed = false;
    if (g_DragStartEntries.doDragDrop(data, source, allowed, &effect) == DRAGDROP_S_DROP) {
        if (g_DropState.droppedOnProgram) {
            item->target = g_DropState.droppedIcon;
            landed = true;
        }
        if ((effect & DROPEFFECT_MOVE) && effectOut) *effectOut = 1;
    }
    source->Release();
    return landed;
}

// Hands the data object to the shell-hook library, which runs the drag in
// the taskbar's thread. The object is marshalled for another process: the
// in-process form loses global-memory media on the way there.
void RunDragInTaskbar(IDataObject* data, int32_t kind, int32_t mode) {
    ComPointer<IStream> stream;
    IStream* created = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &created))) return;
    stream.Adopt(created);
    if (FAILED(CoMarshalInterface(stream.Get(), IID_IDataObject, data, MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL)))
        return;
    HGLOBAL memory = nullptr;
    const bool handedOver = SUCCEEDED(GetHGlobalFromStream(stream.Get(), &memory)) && memory &&
                            g_ShellHookLibrary.shellDoDragDrop(memory, DragCursorTable(), kind, mode) != 0;
    if (handedOver) return;
    // Nobody will unmarshal it: the reference the marshalling holds goes.
    LARGE_INTEGER start = {};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    CoReleaseMarshalData(stream.Get());
}

// Frees item ids obtained from the shell so far.
struct ShellItemIds {
    LPITEMIDLIST* ids;
    int32_t count;
    explicit ShellItemIds(int32_t capacity) : ids(new LPITEMIDLIST[capacity]), count(0) {}
    ~ShellItemIds() {
        for (int32_t i = 0; i < count; ++i) FreeShellItem(ids[i]);
        delete[] ids;
    }
    ShellItemIds(const ShellItemIds&) = delete;
    ShellItemIds& operator=(const ShellItemIds&) = delete;
};

bool ParseInFolder(IShellFolder* folder, const RcString& path, LPITEMIDLIST* item) {
    AutoString name(GetNamePart(path));
    WCHAR wide[kShellWideNameLength];
    if (!ToShellWideName(name.CStr(), name->GetLength(), wide)) return false;
    ULONG eaten = 0;
    *item = nullptr;
    return SUCCEEDED(folder->ParseDisplayName(g_MainWindow, nullptr, wide, &eaten, item, nullptr)) && *item;
}

}  // namespace

namespace {

const DragStartEntries kProgramDragEntries = {NewDataObject,       DataObjectInterface, DetachDataObjectItem,
                                              MakeShellDataObject, DoDragDrop,          DeliverDropLater};

}  // namespace

DragStartEntries g_DragStartEntries = kProgramDragEntries;

void ResetDragStartEntries() { g_DragStartEntries = kProgramDragEntries; }

IDataObject* MakeShellDataObject(const CountedList* paths) {
    if (!paths || paths->Count() == 0) return nullptr;
    const int32_t count = paths->Count();
    ShellItemIds ids(count);
    IShellFolder* boundFolder = nullptr;
    LPITEMIDLIST firstItem = nullptr;
    const auto* first = static_cast<const RcString*>(paths->GetAt(0));
    if (!BindMyComputerPath(first->CStr(), &boundFolder, &firstItem)) return nullptr;
    ComPointer<IShellFolder> folder;
    folder.Adopt(boundFolder);
    ids.ids[ids.count++] = firstItem;
    for (int32_t i = 1; i < count; ++i) {
        LPITEMIDLIST item = nullptr;
        if (!ParseInFolder(folder.Get(), *static_cast<const RcString*>(paths->GetAt(i)), &item)) return nullptr;
        ids.ids[ids.count++] = item;
    }
    IDataObject* data = nullptr;
    if (FAILED(folder->GetUIObjectOf(g_MainWindow, UINT(count), const_cast<LPCITEMIDLIST*>(ids.ids), IID_IDataObject,
                                     nullptr, reinterpret_cast<void**>(&data))))
        return nullptr;
    return data;
}

bool DoDragOperation(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut, bool local,
                     bool rightButtonDrag) {
    CountedList* paths = pathList;
    if (!paths && (item->kind == kDragFile || item->kind == kDragDirectory)) paths = PathsOfItem(item);
    IDataObject* shellObject = nullptr;
    const DragFormatChoice choice = ChooseFormats(item, paths, noShellObject, &shellObject);
    DataObject* object = g_DragStartEntries.newDataObject(choice.formats[0], choice.formats[1], choice.formats[2],
                                                          item, paths, shellObject, local);
    // The object holds its own reference on the shell's object.
    if (shellObject) shellObject->Release();
    if (!object) {
        DeleteLineListIfAny(paths);
        if (local) return false;
        FreeDragItem(item);
        return true;
    }
    IDataObject* data = g_DragStartEntries.dataObjectInterface(object);
    data->AddRef();
    bool landed = true;
    if (local) {
        landed = RunLocalDrag(data, item, effectOut, rightButtonDrag);
        g_DragStartEntries.detachItem(object);
    } else {
        RunDragInTaskbar(data, item->kind, item->mode);
    }
    data->Release();
    return landed;
}

void StartDrag(DragItem* item, CountedList* pathList, bool noShellObject, int32_t* effectOut, bool rightButtonDrag) {
    if (DoDragOperation(item, pathList, noShellObject, effectOut, true, rightButtonDrag))
        g_DragStartEntries.deliverDrop(item);
    else
        FreeDragItem(item);
}
