#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "ui/input/input_event.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

// The screen colour of a shared brush's colour index.
inline COLORREF ColourOf(int32_t index) {
    COLORREF colour = 0;
    EXPECT_TRUE(GetColourOfIndex(index, &colour)) << index;
    return colour;
}

// A window that records what the framework does to it.
class ProbeWindow : public WindowBase {
public:
    ProbeWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, const char* title = "Probe",
                int32_t helpContext = kNoHelpContext)
        : WindowBase(x, y, width, height, TitleOf(title), style, kIconDialog, helpContext, -1) {
        constructedInNoSwitch = InNoSwitch();
        constructedLocked = Lock().count > 0 && Lock().owner == CurrentTask();
        FinishConstruction();
    }
    void Layout(int32_t width, int32_t height) override { layouts.push_back({width, height}); }
    int OnEvent(const ControlEvent& event) override {
        events.push_back(event.id);
        return 0;
    }

    std::vector<std::pair<int32_t, int32_t>> layouts;
    std::vector<int32_t> events;
    bool constructedInNoSwitch = false;
    bool constructedLocked = false;

private:
    static const RcString* TitleOf(const char* title) {
        static RcString text = {nullptr, 0};
        if (text.text) text.Release();
        text.InitCStr(title);
        return &text;
    }
};

// A plain window at a column of the screen, on a desktop.
class DesktopWindow : public WindowBase {
public:
    DesktopWindow(int32_t x, uint32_t style, int32_t desktop)
        : WindowBase(x, 40, 120, 80, nullptr, style, kIconDialog, kNoHelpContext, desktop) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};

// Each test runs with fresh tasks and window classes on the test's thread,
// the program counted as shown, on the display the test runner provides.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        static bool memoryStarted = false;
        if (!memoryStarted) {
            InitMemory();
            memoryStarted = true;
        }
        ResetFoundationUpcalls();
        ResetUiUpcalls();
        SetTaskError(0);
        StartTaskSystem();
        const UiOutsideNames names = {"VEL_MAIN_ui_test", "Velmora ui test", "Velmora ui test Start Semaphore",
                                       "VEL_ENDSESSION_ui_test"};
        ASSERT_TRUE(StartWindowing(names)) << "no display for windows";
        g_ProgramShown = true;
        g_PendingInput = InputEvent{};
        g_HeldButton = kHeldNone;
    }
    void TearDown() override {
        Settle();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
        StopWindowing();
        StopTaskSystem();
        ResetUiUpcalls();
        ResetFoundationUpcalls();
    }

    // Dispatches every queued message, then lets the tasks they started run.
    static void Settle() {
        for (int round = 0; round < 50; ++round) {
            MSG message;
            bool any = false;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
                any = true;
            }
            for (int turn = 0; turn < 20; ++turn) YieldTask();
            if (!any && TaskCount() <= 1) return;
        }
    }

    // Settles until a condition the tasks bring about holds; false after a
    // generous limit, which only catches a hang.
    template <typename Condition>
    static bool SettleUntil(Condition condition) {
        const DWORD start = GetTickCount();
        while (!condition()) {
            if (GetTickCount() - start > 20000) return false;
            Settle();
        }
        return true;
    }

    // One queued message at a time; the pending input event after each.
    static std::vector<InputEvent> TakeInputEvents() {
        std::vector<InputEvent> taken;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            if (g_PendingInput.kind != 0) taken.push_back(g_PendingInput);
            g_PendingInput = InputEvent{};
        }
        return taken;
    }
};

// A window that stands in for the system's taskbar while it lives: closing
// the real one would hide Wine's tray for the whole session.
class StandInTaskbar {
public:
    explicit StandInTaskbar(WNDPROC procedure = DefWindowProcA) : realClass_(g_TaskbarWindowClass) {
        WNDCLASSA standIn = {};
        standIn.lpfnWndProc = procedure;
        standIn.hInstance = GetModuleHandleA(nullptr);
        standIn.lpszClassName = kClass;
        RegisterClassA(&standIn);
        handle = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
        g_TaskbarWindowClass = kClass;
    }
    ~StandInTaskbar() {
        g_TaskbarWindowClass = realClass_;
        DestroyWindow(handle);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }
    StandInTaskbar(const StandInTaskbar&) = delete;
    StandInTaskbar& operator=(const StandInTaskbar&) = delete;

    HWND handle;

private:
    static constexpr const char* kClass = "VelStandInTray";
    const char* realClass_;
};
