#pragma once
#include <algorithm>
#include <string>

#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "tests/support/string_helpers.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
// What the tests of the ZIP tools' windows share: finding the program's
// windows, pressing their controls in a task as the input loop does, and
// an owner window for option pages and hosts.

inline std::string TextOf(int id) { return Str(GetText(id)); }
// Line breaks out, as a box's drawn lines join.
inline std::string Flat(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}
// A label as a button shows it, without its accelerator mark.
inline std::string Unmarked(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\b'), text.end());
    return text;
}

template <class Test>
WindowBase* FindProgramWindow(Test test) {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        if (test(*link->window)) return link->window;
    return nullptr;
}

inline WindowBase* OpenBox() {
    return FindProgramWindow([](WindowBase& w) { return w.GetTitle().Equals(GetText(kTextBoxTitle)); });
}

// A press of a window's control: its handler runs in a task.
struct PressRun {
    WindowSerialId window;
    int32_t id;
    bool done;
};

inline void PressTask(void* argument) {
    auto* press = static_cast<PressRun*>(argument);
    if (WindowBase* window = LockWindowBySerial(press->window)) {
        window->OnEvent(ControlEvent{0, 0, press->id, 0});
        if (FindWindowBySerial(press->window) == window) UnlockWindowBySerial(press->window);
    }
    SetTaskError(kErrNone);
    press->done = true;
}

// The window a host or an option page belongs to.
class OwnerWindow : public WindowBase {
public:
    OwnerWindow() : WindowBase(40, 40, 200, 80, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }
};
