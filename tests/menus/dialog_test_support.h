#pragma once
// Modal dialogs driven as the input loop drives them: an event sent with
// the dialog locked, then every task it started settled; a field's text
// typed in; a dialog found by its title.
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/input/click_interpreter.h"

// A task that holds a window's lock for some turns, as a dialog busy with
// an event does; released is set just before it lets go.
struct BusyHold {
    WindowBase* window;
    int turns;
    bool released = false;
};

inline void HoldLockTask(void* argument) {
    BusyHold& hold = *static_cast<BusyHold*>(argument);
    hold.window->Lock().Lock();
    for (int i = 0; i < hold.turns; ++i) YieldTask();
    hold.released = true;
    hold.window->Lock().Unlock();
}

class DialogTest : public WindowTest {
protected:
    static void Send(WindowBase* dialog, const ControlEvent& event) {
        const WindowSerialId serial = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        dialog->OnEvent(event);
        if (FindWindowBySerial(serial) == dialog) UnlockWindowBySerial(serial);
        SetTaskError(0);
        Settle();
    }
    static void Click(WindowBase* dialog, int32_t id) { Send(dialog, ControlEvent{0, 0, id, kActionClick}); }
    static void Type(WindowBase* dialog, int32_t id, const std::string& text) {
        const WindowSerialId serial = dialog->GetId();
        ASSERT_EQ(dialog, LockWindowBySerial(serial));
        RcString typed;
        typed.InitBuffer(text.data(), int32_t(text.size()));
        dialog->SetEditTextById(id, typed);
        typed.Release();
        UnlockWindowBySerial(serial);
    }
    // The first open window of the title, after the tasks ran.
    static WindowBase* WindowTitled(const std::string& title) {
        Settle();
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            const RcString& shown = link->window->GetTitle();
            if (std::string(shown.CStr(), size_t(shown.GetLength())) == title) return link->window;
        }
        return nullptr;
    }
};
