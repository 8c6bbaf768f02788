#pragma once
// Modal dialogs driven as the input loop drives them: an event sent with
// the dialog locked, then every task it started settled; a field's text
// typed in; a dialog found by its title.
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/input/click_interpreter.h"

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
