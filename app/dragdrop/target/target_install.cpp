/*
 * Creates OLE drop targets, registers them, and keeps what is needed to undo each registration
 * later. InstallDropTargets hooks the register and revoke functions into g_UiUpcalls, which is how
 * the window framework reaches them. Window targets sit in a linked list searched by window, while
 * the taskbar has the one record g_Taskbar. Each record owns one reference to its target, given up
 * when the registration is revoked.
 */
#include "app/dragdrop/target/target_install.h"

#include <objbase.h>
#include <ole2.h>

#include "app/commands/command.h"
#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/target/drop_target.h"
#include "foundation/containers/counted_list.h"
#include "menus/context/taskbar_menu.h"
#include "menus/trees/menu_node.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

// The targets registered on program windows, by window.
struct WindowTarget {
    WindowBase* window;
    HWND handle;
    IDropTarget* target;
    WindowTarget* next;
};
WindowTarget* g_WindowTargets = nullptr;

void RegisterWindowTarget(WindowBase* window) {
    // OLE registers a target on a window handle, so a null window or one without a handle gets no
    // target and no list entry.
    HWND handle = window ? window->GetHandle() : nullptr;
    if (!handle) return;
    IDropTarget* target = NewDropTarget(window);
    // NewDropTarget returns an object without a reference. This one belongs to the list entry, or
    // is given back at once when OLE refuses the window.
    target->AddRef();
    if (FAILED(RegisterDragDrop(handle, target))) {
        target->Release();
        return;
    }
    // The handle is stored beside the window so that revoking uses the very handle that was
    // registered, without asking the window again.
    g_WindowTargets = new WindowTarget{window, handle, target, g_WindowTargets};
}

void RevokeWindowTarget(WindowBase* window) {
    // The loop holds the address of the pointer leading to each entry, so the first entry is
    // unlinked like any other: with A before B, removing A writes B into g_WindowTargets. A window
    // that has no entry changes nothing.
    for (WindowTarget** link = &g_WindowTargets; *link; link = &(*link)->next) {
        WindowTarget* entry = *link;
        if (entry->window != window) continue;
        *link = entry->next;
        // OLE lets go of its reference here, the target is then cut off from the window, and the
        // list's reference goes last, since that release may destroy the target.
        RevokeDragDrop(entry->handle);
        // A drag in progress may keep the target a while: it takes nothing.
        DetachDropTargetWindow(entry->target);
        entry->target->Release();
        delete entry;
        return;
    }
}

// The taskbar's target: registered on the notification area here, or in
// the taskbar's process through the hook library when the system refuses
// a window of another process.
struct TaskbarTarget {
    // Non-null exactly while a registration stands; both taskbar functions test it.
    IDropTarget* target;
    HWND window;
    HGLOBAL marshalled;  // the table-strong marshal data handed over
    TaskbarTargetRegistration how;
};
TaskbarTarget g_Taskbar = {nullptr, nullptr, nullptr, TaskbarTargetRegistration::kNone};

// The target marshalled for other processes into global memory, null when
// that fails.
HGLOBAL MarshalTarget(IDropTarget* target) {
    // FALSE keeps the global memory alive when the stream is released, because the handle is the
    // result of this function.
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, FALSE, &stream))) return nullptr;
    HGLOBAL memory = nullptr;
    // Table-strong data can be unmarshalled more than once and keeps the target alive until
    // CoReleaseMarshalData is called on it, so each block returned here must end in
    // ReleaseMarshalled.
    if (SUCCEEDED(CoMarshalInterface(stream, IID_IDropTarget, target, MSHCTX_LOCAL, nullptr,
                                     MSHLFLAGS_TABLESTRONG)) &&
        FAILED(GetHGlobalFromStream(stream, &memory)))
        memory = nullptr;
    stream->Release();
    return memory;
}

void ReleaseMarshalled(HGLOBAL memory) {
    // A new stream over the memory starts at its beginning, where CoReleaseMarshalData finds the
    // marshal data. The stream does not own the memory, hence the separate GlobalFree.
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(memory, FALSE, &stream))) {
        CoReleaseMarshalData(stream);
        stream->Release();
    }
    GlobalFree(memory);
}

void RegisterTaskbarTarget() {
    // A second call while a registration stands does nothing, so the first record is not
    // overwritten.
    if (g_Taskbar.target) return;
    HWND area = g_DropTargetServices.notificationArea();
    if (!area) return;
    IDropTarget* target = NewDropTarget(nullptr);
    target->AddRef();
    if (SUCCEEDED(RegisterDragDrop(area, target))) {
        g_Taskbar = {target, area, nullptr, TaskbarTargetRegistration::kDirect};
        return;
    }
    // The second way: the hook library gets the marshalled target. If it refuses, the marshal data
    // is released before the reference held here.
    if (HGLOBAL memory = MarshalTarget(target)) {
        if (g_ShellHookLibrary.registerTaskbarDropTarget(memory)) {
            g_Taskbar = {target, area, memory, TaskbarTargetRegistration::kThroughHookLibrary};
            return;
        }
        ReleaseMarshalled(memory);
    }
    // Both ways failed; g_Taskbar is still empty, so a later call tries again.
    target->Release();
}

void RevokeTaskbarTarget() {
    if (!g_Taskbar.target) return;
    // The undoing must match the way of registering. Through the hook library, the registration is
    // revoked before the marshal data it was given is released.
    if (g_Taskbar.how == TaskbarTargetRegistration::kDirect) {
        RevokeDragDrop(g_Taskbar.window);
    } else {
        g_ShellHookLibrary.revokeTaskbarDropTarget();
        ReleaseMarshalled(g_Taskbar.marshalled);
    }
    g_Taskbar.target->Release();
    g_Taskbar = {nullptr, nullptr, nullptr, TaskbarTargetRegistration::kNone};
}

// What a top-level entry of the Taskbar menu takes: its Command's kinds.
uint32_t TaskbarEntryKinds(int32_t nodeIndex) {
    // With five entries the indexes 0 to 4 pass, while -1 and 5 give 0, as does an entry without a
    // command.
    if (!g_TaskbarMenu || nodeIndex < 0 || nodeIndex >= g_TaskbarMenu->Count()) return 0;
    const MenuNode* node = MenuNodeAt(g_TaskbarMenu, nodeIndex);
    return node && node->command ? Command::AcceptedDropKinds(node->command->kind) : 0;
}

}  // namespace

TaskbarTargetRegistration TaskbarTargetRegisteredHow() { return g_Taskbar.how; }

void InstallDropTargets() {
    // The reset comes first so that it cannot undo the entryDropKinds set next.
    ResetDropTargetServices();
    g_DropTargetServices.entryDropKinds = TaskbarEntryKinds;
    g_UiUpcalls.registerDropTarget = RegisterWindowTarget;
    g_UiUpcalls.revokeDropTarget = RevokeWindowTarget;
    g_UiUpcalls.registerTaskbarDropTarget = RegisterTaskbarTarget;
    g_UiUpcalls.revokeTaskbarDropTarget = RevokeTaskbarTarget;
}
