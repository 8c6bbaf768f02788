/*
 * Shows two edit fields, a combo box and a text box, and logs field events and combo box changes.
 * Events of the edit fields pass through OnEvent, while a separate thread polls the combo box
 * through the handle in g_Combo. OpenFieldDemo creates the window first and the thread second, so
 * the handle is in place when polling starts. CloseFieldDemo stops that thread and does not close
 * the window.
 */
#include "tools/uidemo/demo_fields.h"
#include "tools/uidemo/demo_colours.h"

#include <windows.h>

#include <initializer_list>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/native_controls.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_base.h"

namespace {

DemoFieldLog g_Log;

enum DemoFieldId : int32_t {
    kPlainId = 1,
    kPathId = 2,
    kComboId = 3,
    kTextBoxId = 4,
};

// The path field is given the address of this variable, so it must outlive the window; OnEvent
// logs its value at the time of each event.
int32_t g_PathKind = kPathIsFile;
// Written by the window's code and read by the watcher thread. Null tells the watcher to skip the
// round.
HWND g_Combo;
HANDLE g_Watcher;
volatile LONG g_StopWatching;

// Logs the combo box's selection and drop-down state when they change: the
// system window changes them without telling the program.
DWORD WINAPI WatchCombo(void*) {
    // Start values that no real answer has: CB_GETCURSEL gives -1 for no selection, and the
    // drop-down state is 0 or 1. The first round therefore logs a line whatever it finds.
    LRESULT lastSelection = -2, lastDropped = -1;
    while (!g_StopWatching) {
        HWND combo = g_Combo;
        if (combo) {
            DWORD_PTR selection = 0, dropped = 0;
            // A plain SendMessage would block this thread for as long as the window's thread is
            // busy. With two limits of 200 ms and a sleep of 40, a round takes about 440 ms at
            // worst, well inside the 2000 that CloseFieldDemo waits.
            SendMessageTimeoutA(combo, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 200, &selection);
            SendMessageTimeoutA(combo, CB_GETDROPPEDSTATE, 0, 0, SMTO_ABORTIFHUNG, 200, &dropped);
            if (LRESULT(selection) != lastSelection || LRESULT(dropped) != lastDropped) {
                lastSelection = LRESULT(selection);
                lastDropped = LRESULT(dropped);
                g_Log("combo %ld %ld", long(lastSelection), long(lastDropped));
            }
        }
        Sleep(40);
    }
    return 0;
}

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

class FieldDemoWindow : public WindowBase {
public:
    explicit FieldDemoWindow(const RcString& title)
        : WindowBase(420, 120, 360, 250, &title, 0, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }

    void Layout(int32_t width, int32_t height) override {
        POINT origin = {0, 0};
        if (GetHandle()) ClientToScreen(GetHandle(), &origin);
        g_Log("fieldwindow %d %d %d %ld %ld", GetId(), width, height, origin.x, origin.y);
        g_Log("colours selection %06lx window %06lx", RgbOf(kColourMarkedBackground), RgbOf(kColourWindow));
        AutoString plain(Text("hello world"));
        Logged(new EditField(10, 10, 220, 24, this, kPlainId, plain, kNoHelpContext, kEnterToWindow, nullptr,
                             nullptr, false));
        AutoString path(Text("C:\\DATA\\A.TXT"));
        AutoString title(Text("Choose a file"));
        AutoString filter(Text("*.*"));
        const EditBrowseTexts browse = {BrowseTitle{&title.Get()}, BrowseFilter{&filter.Get()}};
        Logged(new EditField(10, 44, 240, 24, this, kPathId, path, kNoHelpContext, kEnterKeptUnlessBlank,
                             &g_PathKind, &browse, true));
        auto* combo = new NativeComboBox(10, 80, 160, 4, this, kComboId, kNoHelpContext);
        FillCombo(combo);
        AutoString text(Text("A read-only text box\r\nwith two lines"));
        auto* box = new NativeEdit(10, 120, 240, 60, text, this, kTextBoxId, kNoHelpContext);
        // Published after FillCombo, so the handle the watcher finds belongs to a box that already
        // has its names and row 0 selected.
        g_Combo = combo->GetHandle();
        LogChild(combo->GetId(), combo->GetHandle());
        LogChild(box->GetId(), box->GetHandle());
    }

    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) {
            // Cleared before the window goes, so that the watcher's next round finds null instead
            // of the handle of a destroyed box.
            g_Combo = nullptr;
            delete this;
            return 0;
        }
        // The combo box and the text box are left out here; the watcher covers the former.
        if (event.id != kPlainId && event.id != kPathId) return 0;
        AutoString text(GetEditTextById(event.id));
        // The brackets make an empty text, or blanks at either end, visible in the log.
        g_Log("control-event %d %d %d %#x %d [%s]", GetId(), event.id, event.value, event.code, g_PathKind,
              text.CStr());
        return 0;
    }

private:
    static void FillCombo(NativeComboBox* combo) {
        // Holds only pointers to the four strings below and does not own them. FreeArray releases
        // the array alone, and it has to come before the strings go out of scope.
        SortedVector names;
        names.Init(kVectorNotOwning);
        AutoString a(Text("Alpha")), b(Text("Beta")), c(Text("Gamma")), d(Text("Delta"));
        for (RcString* name : {&a.Get(), &b.Get(), &c.Get(), &d.Get()}) names.Append(name);
        combo->FillFromList(names, 0);
        names.FreeArray();
        combo->SetCurSel(0);
    }
    void Logged(Control* control) {
        g_Log("democontrol %d %d %d %d %d %d", GetId(), control->GetId(), control->GetLeft(), control->GetTop(),
              control->GetRight(), control->GetBottom());
    }
    // Unlike the democontrol lines, these are screen coordinates, and GetWindowRect's right and
    // bottom are exclusive.
    void LogChild(int32_t id, HWND child) {
        RECT rect = {};
        GetWindowRect(child, &rect);
        g_Log("childwindow %d %ld %ld %ld %ld", id, rect.left, rect.top, rect.right, rect.bottom);
    }
};

}  // namespace

WindowSerialId OpenFieldDemo(DemoFieldLog log) {
    g_Log = log;
    AutoString title(Text("Velwin demo fields"));
    const WindowSerialId id = (new FieldDemoWindow(title))->GetId();
    // Reset before the thread starts, since an earlier CloseFieldDemo leaves it at 1 and the new
    // watcher would end at once.
    g_StopWatching = 0;
    g_Watcher = CreateThread(nullptr, 0, WatchCombo, nullptr, 0, nullptr);
    return id;
}

void CloseFieldDemo() {
    // Makes a call without a running watcher, or a second call, do nothing.
    if (!g_Watcher) return;
    // The flag must be raised before the wait, because the watcher ends only when it sees it.
    InterlockedExchange(&g_StopWatching, 1);
    WaitForSingleObject(g_Watcher, 2000);
    CloseHandle(g_Watcher);
    g_Watcher = nullptr;
}
