#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/file_set.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_event.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

namespace {

// A burst of size reports leaves one task, which lays out at the last size.
void RunSizeTask(WindowSerialId id) {
    WindowBase* window = LockWindowBySerial(id);
    if (!window) return;
    const uint32_t size = window->pendingSize_;
    window->sizeTaskPending_ = false;
    if (window->GetModalChild()) {
        window->layoutPending_ = false;
        window->Lock().Unlock();
        if (HWND child = window->GetModalChild() ? window->GetModalChild()->GetHandle() : nullptr)
            SetForegroundWindow(child);
        return;
    }
    int32_t width = LOWORD(size), height = HIWORD(size);
    window->AdjustClientSize(&width, &height);
    const bool unchanged = width == window->GetClientWidth() && height == window->GetClientHeight() &&
                           static_cast<uint32_t>(MAKELONG(width, height)) == size;
    if (unchanged) {
        window->layoutPending_ = false;
        InvalidateRect(window->GetHandle(), nullptr, TRUE);
        for (int32_t i = 0; i < kSubWindowSlots; ++i)
            if (SubWindow* sub = window->GetSubWindow(i)) InvalidateRect(sub->handle, nullptr, TRUE);
    } else {
        window->Resize(width, height, kResizeKeepFrame);
    }
    if (window->expectedSizes_ > 0)
        --window->expectedSizes_;
    else
        window->dockedRect_.right = 0;
    window->Lock().Unlock();
}

constexpr int kContextMenuDirectory = -1;
constexpr int kContextMenuFile = -3;

// The window is unlocked before the menu, which waits for the user.
void ShowTitlePathMenu(WindowBase* window) {
    if (!(window->GetStyle() & kStylePathTitle) || window->GetTitle().Equals(GetText(kTextNoPathTitle))) {
        window->Lock().Unlock();
        return;
    }
    bool isDirectory = false;
    AutoString path(TitlePathOf(*window, &isDirectory));
    window->Lock().Unlock();
    g_UiUpcalls.showFileContextMenu(path, isDirectory ? 1 : 0, isDirectory ? kContextMenuDirectory : kContextMenuFile,
                                    1, GetCaseModeForPath(path));
}

// A system child control that took the focus itself (by a click) becomes
// the window's focus control, so that the keys the program plays to it
// reach it; its new selection is a click on it.
void OnNativeControlNotice(WindowBase* window, intptr_t commandWord) {
    const auto id = static_cast<int32_t>(LOWORD(commandWord));
    const WORD notice = HIWORD(commandWord);
    if (notice == CBN_SETFOCUS || notice == EN_SETFOCUS) {
        // Only while it still has it: the program may have moved the focus on.
        HWND child = GetDlgItem(window->GetHandle(), id);
        if (!child || GetFocus() != child) return;
        window->FocusControlById(id);
        TakeTaskError(0);
    } else if (notice == CBN_SELCHANGE) {
        window->OnEvent(ControlEvent{0, 0, id, static_cast<int32_t>(kActionClick)});
    }
}

void RunCommand(WindowBase* window, const WindowTaskMessage& record) {
    switch (record.wParam) {
    case kCommandClose: {
        ControlEvent event = {0, 0, kEventCloseRequest, 0};
        window->OnEvent(event);
        break;
    }
    case kCommandHelp:
        if (window->GetHelpContext() != kNoHelpContext) g_UiUpcalls.showHelpContext(window->GetHelpContext());
        break;
    case kCommandMinimize:
        if (!(window->GetStyle() & kStyleNoMinimizeBox)) window->Minimize(0);
        break;
    case kCommandRestore:
        window->expectedSizes_ = 1;
        window->Restore();
        break;
    case kCommandZoom:
        window->Zoom();
        break;
    case kCommandNativeControl:
        OnNativeControlNotice(window, record.lParam);
        break;
    default:
        break;
    }
}

// The program's top window comes forward; a main menu window docked as an
// application bar lets the window below it have the activation instead.
void ActivateTopWindow() {
    if (g_UserInterfaceEnding) return;
    EnterNoSwitch();
    WindowBase* top = SelectByZOrder(nullptr, nullptr);
    HWND target = top ? top->GetHandle() : nullptr;
    const bool appBar = top && top == g_UiUpcalls.mainMenuWindow() && g_UiUpcalls.mainMenuIsAppBar();
    LeaveNoSwitch();
    if (appBar)
        ActivateNextWindow();
    else if (target)
        SetForegroundWindow(target);
}

}  // namespace

void StartActivateTopWindow() {
    auto* record = new WindowTaskMessage{kTaskActivateTopWindow, 0, 0, kNoWindow, nullptr};
    CreateTask(WindowMessageTask, record, kTaskOrdinary);
}

void StartActivateWindowChain(WindowSerialId window) {
    CreateTask(ActivateWindowChainTask, reinterpret_cast<void*>(static_cast<intptr_t>(window)), kTaskOrdinary);
}

void ActivateWindowChainTask(void* argument) {
    const auto id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(argument));
    EnterNoSwitch();
    WindowBase* window = FindWindowBySerial(id);
    // A chain ends: every dialog blocks the one before it and no window twice.
    for (int guard = 0; window && window->GetModalChild() && guard < 64; ++guard) window = window->GetModalChild();
    HWND target = window ? window->GetHandle() : nullptr;
    LeaveNoSwitch();
    if (target) SetForegroundWindow(target);
}

void WindowMessageTask(void* argument) {
    WindowTaskMessage record = *static_cast<WindowTaskMessage*>(argument);
    delete static_cast<WindowTaskMessage*>(argument);
    if (record.message == kTaskActivate) {
        record.window = g_LastActivatedWindow;
        g_ActivationTaskPending = false;
    }
    if (record.message == kTaskSize) {
        RunSizeTask(record.window);
        return;
    }
    if (record.message == kTaskActivateTopWindow) {
        ActivateTopWindow();
        return;
    }
    WindowBase* window = LockWindowBySerial(record.window);
    if (!window) return;
    // The window may be destroyed by its own handler (a close request):
    // only its id is used after the call.
    const WindowSerialId id = window->GetId();
    if (record.message != kTaskHelpAtPoint && window->GetModalChild() &&
        !(record.message == kTaskCommand && (record.wParam == kCommandMinimize || record.wParam == kCommandRestore))) {
        const bool bringChain = record.message == kTaskCommand && window->GetShowState() != kShowHidden;
        window->Lock().Unlock();
        if (bringChain) ActivateWindowChainTask(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        return;
    }
    switch (record.message) {
    case kTaskActivate:
        window->NotifyActivated();
        break;
    case kTaskHelpAtPoint:
        // Controls with help of their own come first once windows hold them.
        if (window->GetHelpContext() != kNoHelpContext) g_UiUpcalls.showHelpContext(window->GetHelpContext());
        break;
    case kTaskCaptionRightPress:
        g_UiUpcalls.mainMenuCaptionMenu();
        break;
    case kTaskCommand:
        if (record.wParam == kCommandTitleContextMenu) {
            ShowTitlePathMenu(window);
            SetTaskError(0);
            return;
        }
        RunCommand(window, record);
        break;
    case kTaskAppBarNotice:
        if (window->IsMainMenuWindow()) g_UiUpcalls.mainMenuAppBarNotice(record.wParam, record.lParam);
        break;
    default:
        break;
    }
    SetTaskError(0);
    UnlockWindowBySerial(id);
}
