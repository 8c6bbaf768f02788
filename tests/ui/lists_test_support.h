#pragma once
// Window tests of scroll bars, lists and grids: a window that records every
// event it gets (and whether the input loop was still held), bar sizes the
// test chooses, and a look into the display list.
#include "tests/ui/scripted_input.h"

#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "ui/input/input_loop.h"
#include "ui/startup/screen_metrics.h"

struct SeenEvent {
    ControlEvent event;
    uint32_t unit;
    bool loopHeld;
};

class RecordingWindow : public WindowBase {
public:
    RecordingWindow(int32_t width = 480, int32_t height = 360)
        : WindowBase(40, 40, width, height, nullptr, 0, kIconDialog, kNoHelpContext, -1) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent& event) override {
        if (event.id < 0) return 0;
        seen.push_back({event, Unit(), g_InputLoopLock.count > 0});
        // As a handler that opens a dialog: it takes over a loop still held.
        if (releasesItself && g_InputLoopLock.count > 0) {
            ReleaseInputLoop();
            SetTaskError(kErrHandled);
        }
        return 0;
    }
    std::vector<SeenEvent> seen;
    bool releasesItself = false;
};

class ListsTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        savedMetrics_ = g_ScreenMetrics;
        savedWord8_ = g_NumericSettings[8];
        UseBarSize(16);
        g_InputTaskFaults = 0;
        window = new RecordingWindow();
        UseWindow(window);
    }
    void TearDown() override {
        ScriptedLoopTest::TearDown();
        g_ScreenMetrics = savedMetrics_;
        g_NumericSettings[8] = savedWord8_;
    }
    // The system's bar width and arrow height (17 under Wine).
    static void UseBarSize(int32_t size) {
        g_ScreenMetrics.verticalScrollWidth = size;
        g_ScreenMetrics.verticalScrollArrowHeight = size;
    }

    void Play(const std::vector<Placed>& events, uint32_t steps) {
        window->seen.clear();
        PlayTo(window, events, steps);
    }
    void PressKey(int32_t key) {
        window->seen.clear();
        PressKeyIn(window, key);
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const SeenEvent& s : window->seen) codes.push_back(s.event.code);
        return codes;
    }

    // Records of a pane that meet the area, of one kind and colour (-1 any).
    int CountRecords(int32_t pane, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t kind,
                     intptr_t colour = -1) {
        int n = 0;
        DisplayList& list = window->GetDisplayList();
        for (DisplayRecord* r = list.First(); r != list.End(); r = r->next) {
            if (r->pane != pane || !r->Meets(left, top, right, bottom) || r->kind != kind) continue;
            if (colour == -1 || r->value1 == colour) ++n;
        }
        return n;
    }

    RecordingWindow* window = nullptr;

private:
    ScreenMetrics savedMetrics_ = {};
    int32_t savedWord8_ = 0;
};
