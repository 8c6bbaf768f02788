#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "ui/input/input_event.h"
// The main input loop: it takes the pending input event, finds the control
// under a press, tells click, double click and drag apart, routes keys, and
// hands each result to a short input task. While such a task still reads
// input, the loop takes no new event. The loop body is one step, so tests
// can place events and step through it on their own clock.

class Control;
class WindowBase;
struct ControlHit;

// Held by the loop from the start of an input task until the task no
// longer reads input.
extern TaskLock g_InputLoopLock;
// The click time T in input time units, measured at start-up.
extern uint32_t g_ClickTime;
// Input tasks that ended without releasing the loop exactly once. Debug
// builds stop at the first; release builds release for the task so the
// loop goes on.
extern int32_t g_InputTaskFaults;
// Whether such a fault stops the program (debug builds; tests that make
// faults on purpose turn it off).
extern bool g_StopAtInputTaskFault;

// The key table that turns keys into key codes (null: characters only).
extern HACCEL g_KeyAccelerators;

// Measures the click time; clears the input state.
void InitInputLoop();

// Translates a key against the key table (for the active program window,
// else the hidden main window) or dispatches the message.
void DispatchInputMessage(MSG* message);

// Now, in input time units, from the one clock behind ticks and placed events.
uint32_t InputClockNow();

// Ends the pump's wait for messages, or the next one when the pump is not
// waiting yet; any thread may call it. Start-up installs it as
// g_Upcalls.wakeMainLoop.
void WakeMainLoop();
// Whether the pump waits without a time limit now (after about a second of
// idle).
bool InputLoopBlocked();
// Called when the pump has decided to wait without a time limit, just
// before it waits (a seam for tests; null in the program).
extern void (*g_InputLoopBeforeWaitHook)();
// Whether the pump took the system's quit message (WM_QUIT): the main loop
// then ends, as a message loop does on it.
bool QuitMessageTaken();

// Every control slot reached through an input task calls this exactly once,
// when it needs no further input events.
void ReleaseInputLoop();

// Ends a held button before a popup menu, a modal box, a drag or a window's
// destruction takes the mouse: its press, when not yet taken, is dropped,
// else its release becomes the pending event at the cursor.
void ReleaseHeldButton();

// 1 with the pending event copied out when one of the mask's kinds is there
// (and taken with take 1); 0 otherwise, having dropped a pending event of
// another kind. Dispatches queued messages until an event is pending.
int PumpInputEvent(InputEvent* event, uint32_t mask, int take);
// Waits (yielding) until an event of the mask comes; others are dropped.
void WaitInputEvent(InputEvent* event, uint32_t mask);

// The window and control under a press: locks the window (it stays locked
// while a control was found) and asks the control what it accepts there.
// Returns the task error (0 when the hit can be used).
int32_t HitTestInputEvent(const InputEvent& event, ControlHit* hit, WindowBase* window);

// One pass of the loop: 1 when it did something, 0 when there was nothing
// to do (no event, or an input task still reads input).
int MainInputLoopStep();
// One turn of the main task: a step, after which every other task gets a
// turn before the next input is taken; with nothing to do it waits.
void MainInputLoopTurn();
// Runs in the main task until the user interface ends.
void MainInputLoop();

// The loop's tasks.
void ControlMouseTask(void* hit);
void ControlKeyTask(void* key);
// Gives a menu-bar command to its window as event kEventMenuCommand.
void MenuCommandTask(void* menu);

// Starts ControlMouseTask with the window lock, waits until it releases the
// loop, then locks the window again and gives the control the focus.
// 1 with the window locked; 0 (unlocked) when the window or control went or
// the focus was refused.
int RunControlMouseTaskAndFocus(const ControlHit& hit, int32_t windowSerial, int32_t controlId);
