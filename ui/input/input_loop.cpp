#include "ui/input/input_loop.h"

#include <windows.h>

#include <atomic>

#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"
#include "fs/background_job.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/handed_over_block.h"
#include "ui/controls/control.h"
#include "ui/controls/tab_strip.h"
#include "ui/input/key_routing.h"
#include "ui/menus/menu_text.h"
#include "ui/startup/end_sequence.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

TaskLock g_InputLoopLock;
uint32_t g_ClickTime = kMinimumClickTime;
int32_t g_InputTaskFaults;
HACCEL g_KeyAccelerators;
#ifdef NDEBUG
bool g_StopAtInputTaskFault = false;
#else
bool g_StopAtInputTaskFault = true;
#endif

namespace {

constexpr uint32_t kAnyInput = kInputPress | kInputRelease | kInputHeldMove | kInputKey | kInputMenu;
constexpr uint32_t kReleaseOrMove = kInputRelease | kInputHeldMove;
// The lParam of a posted WM_SYSCHAR: one repeat, the Alt key down.
constexpr LPARAM kSysCharFlags = 0x20000001;

// Idle passes of the pump (all other tasks waiting) before it may wait
// without a time limit, and the input time units they must cover.
constexpr int32_t kIdlePassesToBlock = 20;
constexpr uint32_t kIdleUnitsToBlock = 16;
// Idle passes after which an empty peek waits (for a message or a wake,
// at most kIdleWaitMs) instead of spinning.
constexpr int32_t kIdlePassesToWait = 3;
constexpr DWORD kIdleWaitMs = 20;
// One pump call handles the messages of this many input time units; after
// a key it waits that long for the next message (key repeat).
constexpr uint32_t kPumpSpanUnits = 2;

// A press taken and its release not yet.
bool g_PressSeen;
bool g_LastTakenWasKey;
int32_t g_IdlePasses;
uint32_t g_IdleStart;
// Set by every waker from any thread (auto-reset): a wake given while the
// pump is still on its way into the wait ends that wait at once.
HANDLE g_WakeEvent;
// Set only while the pump waits without a time limit.
std::atomic<bool> g_BlockedInWait;
// The system's quit message arrived: the main loop ends.
bool g_QuitMessageTaken;
// Only the running loop blocks; a loop stepped by hand (tests placing events
// on their own clock) never waits for messages.
bool g_MainLoopRunning;
uint32_t g_InputLoopReleases;

// The press being interpreted, between loop steps.
struct PressState {
    bool active;
    ClickInterpreter interpreter;
    ControlHit hit;
    WindowSerialId window;
};
PressState g_Press;

struct MenuTaskRecord {
    WindowBase* window;
    int32_t code;
};

struct KeyTaskRecord {
    WindowBase* window;
    Control* control;
    int32_t key;
};

// The box a task that holds a window waits for is newer than that window:
// the newest shown window after it that no task holds comes forward.
void BringForwardWindowAfter(const WindowBase* busy) {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList && link->window != busy; link = link->next) {
        HWND handle = link->window->GetHandle();
        if (!handle || !IsWindowVisible(handle) || link->window->Lock().IsHeldByOther()) continue;
        SetForegroundWindow(handle);
        return;
    }
}

// The window an input event names, locked for the loop; null when it is
// gone or held by a task that waits. The loop waits for a holder that is
// still working; one that waits (for a box it asked, say) only the loop
// can wake: waiting for its window would stop all input for good, so the
// input is dropped and the box comes forward.
WindowBase* LockWindowForInput(WindowSerialId id) {
    if (id == kNoWindow) return nullptr;
    for (;;) {
        WindowBase* window = FindWindowBySerial(id);
        if (!window) return nullptr;
        if (!window->Lock().IsHeldByOther()) return LockWindowBySerial(id);
        if (AllOtherTasksWaiting()) {
            BringForwardWindowAfter(window);
            return nullptr;
        }
        YieldWaiting();
    }
}

// The loop took both locks; the task it starts holds them from now on.
void AdoptLoopLocks(WindowBase* window) {
    g_InputLoopLock.owner = CurrentTask();
    if (window) window->Lock().owner = CurrentTask();
}

// Counts what the slot did with the loop: exactly one release is right.
void CheckLoopReleased(uint32_t releasesBefore) {
    const uint32_t releases = g_InputLoopReleases - releasesBefore;
    if (releases == 1) return;
    ++g_InputTaskFaults;
    if (g_StopAtInputTaskFault) VEL_ASSERT(releases == 1);
    if (releases == 0) ReleaseInputLoop();
}

void WaitForInputTask() {
    while (g_InputLoopLock.count > 0) YieldWaiting();
}

void StartInputTask(TaskFunction function, void* record) {
    g_InputLoopLock.Lock();
    CreateTask(function, record, kTaskInputEvent);
}

void StartMouseTask(const ControlHit& hit) {
    auto* record = new ControlHit(hit);
    StartInputTask(ControlMouseTask, record);
}

ControlHit ClickOn(WindowBase* window, Control* control) {
    ControlHit hit = {};
    hit.window = window;
    hit.control = control;
    hit.actions = kActionClick;
    return hit;
}

// Focus and a synthetic click for a key that names a control.
void ClickControlByKey(WindowBase* window, Control* control) {
    window->SetFocusControl(control);
    if (TakeTaskError(1) == kErrFocusRefused) {
        window->Lock().Unlock();
        return;
    }
    StartMouseTask(ClickOn(window, control));
    WaitForInputTask();
}

class WindowKeyView : public KeyRoutingView {
public:
    explicit WindowKeyView(WindowBase* window) : window_(window) {}
    bool WindowFound() override { return window_ != nullptr; }
    bool HasModalChild() override { return window_->GetModalChild() != nullptr; }
    bool IsMinimizedOrHidden() override { return window_->GetShowState() != kShowNormal; }
    bool HasHelpItem() override { return (window_->GetStyle() & kStyleHelpItem) != 0; }
    bool HasFocusControl() override { return window_->GetFocusControl() != nullptr; }
    bool FocusControlWants(int32_t key) override { return window_->GetFocusControl()->WantsKey(key); }
    bool TabStripWants(int32_t key) override { return window_->GetTabStrip() && window_->GetTabStrip()->WantsKey(key); }
    int32_t ControlCount() override { return window_->ControlCount(); }
    int32_t ControlId(int32_t index) override { return window_->ControlAt(index)->GetId(); }
    char ControlAccelerator(int32_t index) override { return window_->ControlAt(index)->GetAccelerator(); }
    bool ControlIsDefault(int32_t index) override { return window_->ControlAt(index)->IsActive(); }

private:
    WindowBase* window_;
};

void PostSysChar(WindowBase* window, char character) {
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(static_cast<unsigned char>(character)), MAPVK_VK_TO_VSC);
    PostMessageA(window->GetHandle(), WM_SYSCHAR, static_cast<unsigned char>(character),
                 static_cast<LPARAM>(scan) << 16 | kSysCharFlags);
}

// Carries out a route for a locked window; the window ends unlocked (by
// the loop, or by the task it started).
void CarryOutKeyRoute(WindowBase* window, const KeyRoute& route, int32_t key) {
    Control* focus = window->GetFocusControl();
    switch (route.kind) {
    case kRouteFocusControl:
    case kRouteTabStrip: {
        Control* target = route.kind == kRouteTabStrip ? static_cast<Control*>(window->GetTabStrip()) : focus;
        auto* record = new KeyTaskRecord{window, target, key};
        StartInputTask(ControlKeyTask, record);
        WaitForInputTask();
        return;
    }
    case kRouteClickControl: {
        Control* control = window->FindControlById(route.control);
        if (control) {
            ClickControlByKey(window, control);
            return;
        }
        break;
    }
    case kRouteControlHelp:
        if (focus) focus->ShowHelp();
        break;
    case kRouteWindowHelp:
        g_UiUpcalls.showHelpContext(window->GetHelpContext());
        break;
    case kRoutePostSysChar:
        PostSysChar(window, static_cast<char>(route.value));
        break;
    default:
        break;
    }
    window->Lock().Unlock();
}

void HandleKey(const InputEvent& event) {
    const int32_t key = event.x;
    if (key == 0) return;
    LastInputWasKeyboard = true;
    WindowBase* window = LockWindowForInput(event.window);
    if (!window && event.window != kNoWindow && FindWindowBySerial(event.window)) return;
    if (window) window->clickedInto_ = false;
    WindowKeyView view(window);
    KeyRoute route = RouteKey(key, view);
    // Window cycling, Exit and the screen sides are answered by the program
    // windows built on this framework, which are not part of it.
    if (route.kind == kRouteTitleContextMenu) StartWindowTask(kTaskCommand, kCommandTitleContextMenu, 0, window);
    if (route.kind == kRouteScreenSide) g_UiUpcalls.screenSideKey(route.value);
    if (!window) return;
    if (!route.notifyWindow) {
        window->Lock().Unlock();
        return;
    }
    window->OnEvent(ControlEvent{0, 0, kEventKey, 0});
    route = RouteKey(key, view);
    CarryOutKeyRoute(window, route, key);
}

// A click to give now, while the press is still being interpreted.
bool DeliverClickNow(const ClickSpot& spot, int shift) {
    ControlHit hit = g_Press.hit;
    hit.control = static_cast<Control*>(const_cast<void*>(spot.control));
    hit.part = spot.part;
    hit.actions = kActionClick << shift;
    const int32_t controlId = hit.control->GetId();
    return RunControlMouseTaskAndFocus(hit, g_Press.window, controlId) != 0;
}

void EndPress(uint32_t result, const ClickSpot& spot) {
    g_Press.active = false;
    WindowBase* window = g_Press.hit.window;
    Control* control = g_Press.hit.control;
    if (result == 0) {
        window->clickedInto_ = false;
        if (control->DrawsPressed()) control->DrawState(kControlDrawnUp, g_Press.hit.part);
        window->Lock().Unlock();
        return;
    }
    ControlHit hit = g_Press.hit;
    hit.control = static_cast<Control*>(const_cast<void*>(spot.control));
    hit.part = spot.part;
    hit.actions = result << g_Press.interpreter.Shift();
    StartMouseTask(hit);
    WaitForInputTask();
}

// Applies one step of the interpreter; false when the press was abandoned.
bool ApplyClickStep(const ClickStep& step) {
    const int shift = g_Press.interpreter.Shift();
    for (int i = 0; i < step.deliveries; ++i) {
        if (!DeliverClickNow(step.deliverAt[i], shift)) {
            g_Press.active = false;
            return false;
        }
    }
    Control* control = g_Press.hit.control;
    if (step.drawing != kDrawUnchanged && control->DrawsPressed())
        control->DrawState(step.drawing == kDrawPressed ? kControlDrawnPressed : kControlDrawnUp, g_Press.hit.part);
    if (step.done) EndPress(step.result, step.resultSpot);
    return true;
}

// Where a later event of the press landed: the control and part under it,
// asked without locking the window again or moving the focus.
ClickSpot SpotOf(const InputEvent& event) {
    ControlHit hit = {};
    if (HitTestInputEvent(event, &hit, g_Press.hit.window) != 0 || !hit.control) return ClickSpot{nullptr, 0};
    return ClickSpot{hit.control, hit.part};
}

void ContinuePress() {
    InputEvent event;
    const bool pending = PumpInputEvent(&event, kAnyInput, 0) != 0;
    const ClickSpot spot = pending ? SpotOf(event) : ClickSpot{nullptr, 0};
    const ClickStep step = g_Press.interpreter.Step(pending ? &event : nullptr, spot, InputClockNow());
    if (pending && step.consumed) PumpInputEvent(&event, kAnyInput, 1);
    ApplyClickStep(step);
}

void HandlePress(const InputEvent& event) {
    ControlHit hit = {};
    if (HitTestInputEvent(event, &hit, nullptr) != 0 || !hit.control) return;
    g_Press.active = true;
    g_Press.hit = hit;
    g_Press.window = hit.window->GetId();
    const ClickStep step =
        g_Press.interpreter.Start(event, ClickSpot{hit.control, hit.part}, hit.actions, g_ClickTime);
    ApplyClickStep(step);
}

// One idle pass: counts while every other task waits.
void CountIdlePass(uint32_t now) {
    if (!AllOtherTasksWaiting()) {
        g_IdlePasses = 0;
        return;
    }
    if (g_IdlePasses == 0) g_IdleStart = now;
    if (g_IdlePasses < kIdlePassesToBlock) ++g_IdlePasses;
}

// A sleeping task counts as waiting but must wake on time, so the loop does
// not block while one sleeps.
bool IdleLongEnough(uint32_t now) {
    return g_MainLoopRunning && g_IdlePasses >= kIdlePassesToBlock && now - g_IdleStart >= kIdleUnitsToBlock &&
           !ModalActivityOpen() && !DriveChangePending() && SleepingTaskCount() == 0;
}

// Waits until a message arrives that is new since the last look at the
// queue, a waker sets the event, or the time is up.
void WaitForMessageOrWake(DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        if (g_InputLoopBeforeWaitHook) g_InputLoopBeforeWaitHook();
        g_BlockedInWait = true;
    }
    if (g_WakeEvent) MsgWaitForMultipleObjects(1, &g_WakeEvent, FALSE, milliseconds, QS_ALLINPUT);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    g_BlockedInWait = false;
}

// After a key the user may be typing on: wait a little for the next message.
bool AwaitMessageAfterKey(uint32_t pumpStart) {
    MSG message;
    // Bounded by the number of waits too, so a clock that tests hold still
    // cannot keep the pump here.
    const DWORD longestWaits = kPumpSpanUnits * kInputTimeUnitMs / kIdleWaitMs;
    for (DWORD waited = 0; !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); ++waited) {
        if (InputClockNow() - pumpStart >= kPumpSpanUnits || waited >= longestWaits) return false;
        WaitForMessageOrWake(kIdleWaitMs);
    }
    return true;
}

void HandleQueuedMessage(MSG* message) {
    if (message->hwnd == nullptr && message->message == InstanceCommandLineMessage) {
        ReceiveHandedOverCommandLine(message->wParam, message->lParam);
        return;
    }
    DispatchInputMessage(message);
}

// One pass of the pump: false when it is done (nothing more to take now).
// With nothing queued it waits for a message or a wake: a short while at
// first, without a time limit once everything has been idle long enough.
// A waker that comes between the look at the queue and the wait has set
// the event already, so the wait ends at once.
bool PumpOnce(uint32_t pumpStart) {
    const uint32_t now = InputClockNow();
    CountIdlePass(now);
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!g_LastTakenWasKey) {
            if (IdleLongEnough(now)) WaitForMessageOrWake(INFINITE);
            else if (g_IdlePasses > kIdlePassesToWait) WaitForMessageOrWake(kIdleWaitMs);
            return false;
        }
        if (!AwaitMessageAfterKey(pumpStart) || !PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    }
    g_IdlePasses = 0;
    // The system's quit ends the loop; it is no message for a window.
    if (message.message == WM_QUIT) {
        g_QuitMessageTaken = true;
        return false;
    }
    HandleQueuedMessage(&message);
    return message.time / kInputTimeUnitMs - kPumpSpanUnits < pumpStart;
}

// Handles queued messages until an input event is pending or the queue is
// quiet; blocks only after about a second with every other task waiting.
void PumpMessages() {
    const uint32_t pumpStart = InputClockNow();
    bool more = true;
    while (more && g_PendingInput.kind == 0 && !g_QuitMessageTaken) {
        EnterNoSwitch();
        more = PumpOnce(pumpStart);
        LeaveNoSwitch();
    }
}

// A menu-bar command: only a code that names an item without sub-items
// reaches the window.
void HandleMenuItem(const InputEvent& event) {
    WindowBase* window = LockWindowForInput(event.window);
    if (!window) return;
    const MenuTextItem* definition = window->GetMenuDefinition();
    const MenuTextItem* item = definition ? MenuItemOfCode(*definition, event.x) : nullptr;
    if (window->GetModalChild() || !item || item->HasChildren()) {
        window->Lock().Unlock();
        return;
    }
    StartInputTask(MenuCommandTask, new MenuTaskRecord{window, event.x});
    WaitForInputTask();
}

}  // namespace

void InitInputLoop() {
    g_InputLoopLock.Init(0);
    g_ClickTime = ClickTimeUnits(GetDoubleClickTime());
    g_PressSeen = false;
    g_LastTakenWasKey = false;
    g_IdlePasses = 0;
    g_Press.active = false;
    g_InputTaskFaults = 0;
    g_QuitMessageTaken = false;
    // Kept for the life of the process: threads may still wake after the
    // user interface ended.
    if (!g_WakeEvent) g_WakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g_Upcalls.wakeMainLoop = WakeMainLoop;
}

bool InputLoopBlocked() { return g_BlockedInWait; }

void WakeMainLoop() {
    if (g_WakeEvent) SetEvent(g_WakeEvent);
}

bool QuitMessageTaken() { return g_QuitMessageTaken; }

void (*g_InputLoopBeforeWaitHook)();

uint32_t InputClockNow() { return CurrentTicks() / kInputTimeUnitMs; }

void ReleaseInputLoop() {
    ++g_InputLoopReleases;
    // A second release would take the lock from the next task.
    if (g_InputLoopLock.count == 0) return;
    g_InputLoopLock.owner = CurrentTask();
    g_InputLoopLock.Unlock();
}

void WindowBase::ActivateDefaultButton() {
    if (defaultButton_ == kNoDefaultButton) return;
    Control* button = FindControlById(defaultButton_);
    if (button) button->Activate();
}

int WindowBase::HandleAcceleratorKey(int32_t key) {
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
    const bool digit = key >= '0' && key <= '9';
    WindowKeyView view(this);
    const int32_t index = letter || digit ? FindAcceleratorControl(static_cast<char>(key), view) : -1;
    if (index < 0) {
        ReleaseInputLoop();
        return 0;
    }
    Control* control = ControlAt(index);
    SetFocusControl(control);
    if (TakeTaskError(1) == kErrFocusRefused) {
        ReleaseInputLoop();
        return 1;
    }
    ControlHit hit = ClickOn(this, control);
    control->TrackMouse(&hit);
    return 1;
}

void DispatchInputMessage(MSG* message) {
    if (g_KeyAccelerators) {
        HWND active = GetActiveWindow();
        HWND target = active && FindWindowObject(active) ? active : g_MainWindow;
        if (target && TranslateAcceleratorA(target, g_KeyAccelerators, message)) return;
    }
    TranslateMessage(message);
    DispatchMessageA(message);
}

void (*g_InputRecordedHook)(const InputEvent& event);

void RecordPendingInput(uint32_t kind, int32_t x, int32_t y, WindowSerialId window) {
    g_PendingInput = InputEvent{static_cast<uint32_t>(GetMessageTime()) / kInputTimeUnitMs, kind, x, y, window};
    if (g_InputRecordedHook) g_InputRecordedHook(g_PendingInput);
}

int PumpInputEvent(InputEvent* event, uint32_t mask, int take) {
    if (g_PendingInput.kind == 0) PumpMessages();
    g_LastTakenWasKey = false;
    const uint32_t kind = g_PendingInput.kind;
    // A release whose press this loop never took (a click that began in
    // another program) reaches no control.
    if ((kind & kInputRelease) && !g_PressSeen) g_PendingInput.kind = 0;
    if (g_PendingInput.kind == 0) return 0;
    if ((kind & mask) == 0) {
        if (kind & kInputPress) g_PressSeen = true;
        if (kind & kInputRelease) g_PressSeen = false;
        g_PendingInput.kind = 0;
        return 0;
    }
    *event = g_PendingInput;
    if (!take) return 1;
    if (kind & kInputKey) g_LastTakenWasKey = true;
    g_PendingInput.kind = 0;
    if (kind & kInputPress) g_PressSeen = true;
    if (kind & kInputRelease) g_PressSeen = false;
    return 1;
}

void WaitInputEvent(InputEvent* event, uint32_t mask) {
    while (!PumpInputEvent(event, mask, 1)) YieldWaiting();
}

int32_t HitTestInputEvent(const InputEvent& event, ControlHit* hit, WindowBase* window) {
    hit->x = event.x;
    hit->y = event.y;
    hit->control = nullptr;
    if (event.window == kNoWindow) {
        if (!window && (event.kind & kInputPress) && (event.kind & kInputButtonMask) == kInputRight) g_UiUpcalls.rightPressOutsideWindows();
        return 0;
    }
    const bool tracking = window != nullptr;
    if (tracking) {
        if (window->GetId() != event.window) return 0;
    } else {
        window = LockWindowForInput(event.window);
        if (!window) return 0;
        if (window->GetModalChild()) {
            window->clickedInto_ = false;
            window->Lock().Unlock();
            StartActivateWindowChain(event.window);
            return 0;
        }
        LastInputWasKeyboard = false;
        window->OnEvent(ControlEvent{0, 0, kEventMousePressed, 0});
    }
    hit->window = window;
    POINT origin = {0, 0};
    ClientToScreen(window->GetHandle(), &origin);
    hit->originX = origin.x;
    hit->originY = origin.y;
    Control* control = window->FindControlAt(event.x - origin.x, event.y - origin.y);
    if (!control) {
        if (!tracking) {
            window->clickedInto_ = false;
            window->Lock().Unlock();
        }
        return 0;
    }
    hit->control = control;
    hit->controlLeft = control->GetLeft() + origin.x;
    hit->controlTop = control->GetTop() + origin.y;
    control->HitTest(hit);
    if (tracking) return 0;
    window->SetFocusControl(control);
    if (control->DrawsPressed()) control->DrawState(kControlDrawnPressed, hit->part);
    const int32_t error = TakeTaskError(1);
    if (error != 0) {
        hit->control = nullptr;
        window->Lock().Unlock();
    }
    return error;
}

int MainInputLoopStep() {
    if (g_InputLoopLock.count > 0) return 0;
    if (g_Press.active) {
        ContinuePress();
        return 1;
    }
    InputEvent event;
    if (!PumpInputEvent(&event, kAnyInput, 1)) return 0;
    if (event.kind & kInputPress) {
        HandlePress(event);
    } else if (event.kind & kInputKey) {
        HandleKey(event);
    } else if (event.kind & kInputMenu) {
        HandleMenuItem(event);
    }
    return 1;
}

void MainInputLoopTurn() {
    if (!MainInputLoopStep()) {
        YieldWaiting();
        return;
    }
    // Tasks the step started (a window's notice, a command) run before the
    // next input is taken, as they would between two user actions. While
    // the ring is small the main task runs between any two others, so each
    // yield is one other task's turn; a large ring is gone round at once.
    const int turns = TaskCount() < kMainTaskFirstBelow ? TaskCount() - 1 : 1;
    for (int turn = 0; turn < turns; ++turn) YieldTask();
}

void MainInputLoop() {
    g_UserInterfaceEnding = false;
    g_QuitRequested = false;
    g_MainLoopRunning = true;
    while (!g_UserInterfaceEnding && !g_QuitMessageTaken) {
        if (g_QuitRequested) {
            ProgramEndSequence();
            continue;
        }
        MainInputLoopTurn();
    }
    g_MainLoopRunning = false;
}

void ControlMouseTask(void* record) {
    auto* hit = static_cast<ControlHit*>(record);
    WindowBase* window = hit->window;
    AdoptLoopLocks(window);
    // A drag's tracking loop sees a first move at once.
    if (hit->actions & (kActionDrag | (kActionDrag << kRightActionShift))) {
        if (g_PendingInput.kind == 0) {
            POINT cursor;
            GetCursorPos(&cursor);
            g_PendingInput = InputEvent{InputClockNow(), (hit->actions & kActionDrag ? kInputLeft : kInputRight) | kInputHeldMove,
                                        cursor.x, cursor.y, window->GetId()};
        }
    }
    const uint32_t before = g_InputLoopReleases;
    hit->control->TrackMouse(hit);
    CheckLoopReleased(before);
    SetTaskError(0);
    delete hit;
    window->Lock().Unlock();
}

void ControlKeyTask(void* record) {
    auto* key = static_cast<KeyTaskRecord*>(record);
    WindowBase* window = key->window;
    AdoptLoopLocks(window);
    const uint32_t before = g_InputLoopReleases;
    key->control->OnKey(key->key);
    CheckLoopReleased(before);
    SetTaskError(0);
    delete key;
    window->Lock().Unlock();
}

void MenuCommandTask(void* record) {
    auto* menu = static_cast<MenuTaskRecord*>(record);
    WindowBase* window = menu->window;
    AdoptLoopLocks(window);
    ControlEvent event = {};
    event.value = menu->code;
    event.id = kEventMenuCommand;
    delete menu;
    window->OnEvent(event);
    EnterNoSwitch();
    // A handler that took over the loop itself has released it already.
    if (TakeTaskError(1) != kErrHandled) ReleaseInputLoop();
    LeaveNoSwitchNoYield();
    window->Lock().Unlock();
}

int RunControlMouseTaskAndFocus(const ControlHit& hit, int32_t windowSerial, int32_t controlId) {
    StartMouseTask(hit);
    WaitForInputTask();
    WindowBase* window = LockWindowForInput(windowSerial);
    if (!window) return 0;
    Control* control = window->FindControlById(controlId);
    if (window->GetModalChild() || !control) {
        window->Lock().Unlock();
        return 0;
    }
    window->FocusControlById(controlId);
    if (TakeTaskError(1) != 0) {
        window->Lock().Unlock();
        return 0;
    }
    return 1;
}
