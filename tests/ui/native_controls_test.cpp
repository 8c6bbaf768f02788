// The native wrappers on a real window: child windows with the control id
// and the window font; the program's keys played to them as the system's
// key presses (recorded at the child), the drop-down list opened by F4 and
// moved by the arrows, the system focus following the program's, and one
// release of the input loop on every key path.
#include "tests/ui/loop_test_support.h"

#include <string>
#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/native_controls.h"
#include "ui/input/key_routing.h"

namespace {

// Puts a combo box and a read-only text box into a real window and drives them by key events
// handed to the input loop. PressKey stores one event as pending and runs the loop until it is
// quiet, so a test can check the result on the next line. What happened is read from the system:
// focus, selection, drop-down state, or the key messages caught by a procedure placed in front of
// the child's own. The first test needs no window, since it checks only how program keys are
// turned into virtual keys and modifiers.
class PlainWindow : public WindowBase {
public:
    PlainWindow() : WindowBase(60, 60, 360, 240, nullptr, 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    // Counts close requests and does nothing else, so the window is still there when the test
    // reads the counter.
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) ++closeRequests;
        return 0;
    }
    int closeRequests = 0;
};

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// What a child window was sent: key messages with their lParam.
struct KeyMessage {
    UINT message;
    WPARAM key;
    LPARAM lParam;
};
std::vector<KeyMessage> g_KeyMessages;
// There is room for one recorded child at a time. A second child would take the place of the first
// one's procedure.
WNDPROC g_ChildProcedure;

LRESULT CALLBACK RecordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) g_KeyMessages.push_back({message, wParam, lParam});
    // Passes every message on, so the child behaves as it would without the recording.
    return CallWindowProcA(g_ChildProcedure, window, message, wParam, lParam);
}

void RecordKeysOf(HWND child) {
    // The call returns the procedure it replaces, and RecordKeys needs that to pass messages on.
    // Used twice on the same child, this would store RecordKeys itself, which would then call
    // itself without end.
    g_ChildProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordKeys)));
}

class NativeControlsTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        g_InputTaskFaults = 0;
        g_KeyMessages.clear();
        window = new PlainWindow();
        UseWindow(window);
    }

    void PressKey(int32_t key) {
        // The event is stamped in the input's own time unit and addressed to the window by its
        // serial id, as the loop expects of a key.
        g_PendingInput = InputEvent{g_TestTicks / kInputTimeUnitMs, kInputKey, key, 0, window->GetId()};
        RunUntilQuiet();
    }

    NativeComboBox* Combo(int32_t id = 2) {
        auto* combo = new NativeComboBox(10, 10, 150, 5, window, id, kNoHelpContext);
        SortedVector names;
        // The vector only points to the strings; the AutoStrings below own them and release them
        // at the end of the function.
        names.Init(kVectorNotOwning);
        AutoString a(Text("1:alpha")), b(Text("2:beta")), c(Text("3:gamma"));
        names.Append(&a.Get());
        names.Append(&b.Get());
        names.Append(&c.Get());
        // The 2 is the offset at which the shown text starts: "1:alpha" appears as "alpha".
        combo->FillFromList(names, 2);
        // Frees only the pointer array, because the vector does not own its elements.
        names.FreeArray();
        return combo;
    }

    PlainWindow* window = nullptr;
};

TEST(NativeKeys, TheWrappersPlayTheirKeysWithTheirModifiers) {
    const struct Case {
        int32_t key;
        bool combo;
        bool played;
        UINT virtualKey;
        // The combo box drops the modifiers and also takes left and right as up and down, while
        // the text box keeps them. The offsets added to a key do not mean the same for each key:
        // Home + 1 is Ctrl, but PageUp + 1 is Shift. Ctrl+C reaches the text box as Ctrl+Insert.
        bool shift, control;
    } cases[] = {
        {kKeyLeft, true, true, VK_UP, false, false},          {kKeyCtrlLeft, true, true, VK_UP, false, false},
        {kKeyShiftUp, true, true, VK_UP, false, false},       {kKeyRight, true, true, VK_DOWN, false, false},
        {kKeyShiftDown, true, true, VK_DOWN, false, false},   {kKeyHome + 3, true, true, VK_HOME, false, false},
        {kKeyEnd, true, true, VK_END, false, false},          {kKeyPageUp + 2, true, true, VK_PRIOR, false, false},
        {kKeyPageDown + 3, true, true, VK_NEXT, false, false}, {kKeyF4, true, true, VK_F4, false, false},
        {kKeyShiftF4, true, true, VK_F4, false, false},       {kKeyCtrlF4, true, true, VK_F4, false, false},
        {kKeyCtrlC, true, false, 0, false, false},            {'a', true, false, 0, false, false},
        {kKeyLeft, false, true, VK_LEFT, false, false},       {kKeyShiftLeft, false, true, VK_LEFT, true, false},
        {kKeyCtrlLeft, false, true, VK_LEFT, false, true},    {kKeyShiftCtrlRight, false, true, VK_RIGHT, true, true},
        {kKeyShiftUp, false, true, VK_UP, true, false},       {kKeyShiftDown, false, true, VK_DOWN, true, false},
        {kKeyHome + 1, false, true, VK_HOME, false, true},    {kKeyShiftHome, false, true, VK_HOME, true, false},
        {kKeyEnd + 3, false, true, VK_END, true, true},       {kKeyPageUp + 1, false, true, VK_PRIOR, true, false},
        {kKeyPageUp + 2, false, false, 0, false, false},      {kKeyPageDown, false, true, VK_NEXT, false, false},
        {kKeyCtrlC, false, true, VK_INSERT, false, true},     {kKeyCtrlInsert, false, true, VK_INSERT, false, true},
        {kKeyF4, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        NativeKeyPress press = {0, false, false};
        const bool played = c.combo ? ComboBoxKeyPress(c.key, &press) : TextBoxKeyPress(c.key, &press);
        ASSERT_EQ(played, c.played) << c.key << (c.combo ? " combo" : " text");
        // For a key that is not played only the refusal counts, so the fields of press are not
        // compared.
        if (!played) continue;
        EXPECT_EQ(press.virtualKey, c.virtualKey) << c.key;
        EXPECT_EQ(press.shift, c.shift) << c.key;
        EXPECT_EQ(press.control, c.control) << c.key;
    }
}

TEST_F(NativeControlsTest, TheComboBoxIsAChildWindowThatF4AndTheArrowsDrive) {
    NativeComboBox* combo = Combo(2);
    HWND child = combo->GetHandle();
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), window->GetHandle());
    EXPECT_EQ(GetDlgCtrlID(child), 2);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)), g_WindowFont);
    EXPECT_TRUE(IsWindowVisible(child));
    // A right edge left of the left one makes an empty area, so even the point 20, 20, which lies
    // over the child, finds no control. The system sends the mouse straight to the child window.
    EXPECT_LT(combo->GetRight(), combo->GetLeft()) << "the input loop never hits it";
    EXPECT_EQ(window->FindControlAt(20, 20), nullptr);
    char item[32] = {};
    SendMessageA(child, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "beta") << "list strings from the start offset";
    EXPECT_EQ(combo->SetCurSel(0), 0);
    const struct Step {
        int32_t key;
        // Each step starts where the one before ended: from 0 the arrows go to 1, 2 and 1, End to
        // 2 and Home to 0. The order of the steps therefore matters.
        LRESULT selection;
        bool dropped;
    } steps[] = {{kKeyDown, 1, false}, {kKeyRight, 2, false}, {kKeyLeft, 1, false}, {kKeyEnd, 2, false},
                 {kKeyHome, 0, false}, {kKeyF4, 0, true},     {kKeyDown, 1, true},  {kKeyEscape, 1, false},
                 {kKeyF4, 1, true},    {kKeyDown, 2, true},   {kKeyEnter, 2, false}};
    for (const Step& s : steps) {
        g_InputTaskFaults = 0;
        PressKey(s.key);
        EXPECT_EQ(g_InputTaskFaults, 0) << s.key;
        EXPECT_EQ(SendMessageA(child, CB_GETDROPPEDSTATE, 0, 0) != 0, s.dropped) << s.key;
        // With the list open the selection is not compared. The Esc or Enter that closes it shows
        // where the arrows had got to, 1 the first time and 2 the second.
        if (!s.dropped) EXPECT_EQ(combo->GetCurSel(), s.selection) << s.key;
        EXPECT_EQ(combo->WantsKey(kKeyEscape), s.dropped) << "Esc stays with an open list";
        EXPECT_EQ(combo->WantsKey(kKeyEnter), s.dropped) << "Enter closes an open list";
    }
    AutoString inserted(Text("first"));
    EXPECT_EQ(combo->InsertString(inserted, 0), 0);
    // "first" in front of the three names makes four strings. Index 3 is the last one, "gamma",
    // and three are left without it.
    EXPECT_EQ(combo->DeleteString(3), 3) << "the count left";
    delete combo;
    EXPECT_FALSE(IsWindow(child)) << "the child goes with the control";
}

TEST_F(NativeControlsTest, AltF4ClosesTheWindowWhileTheComboBoxHasTheFocus) {
    NativeComboBox* combo = Combo(2);
    SetFocus(combo->GetHandle());
    ASSERT_EQ(GetFocus(), combo->GetHandle());
    // Bit 29 of a key message's lParam says that Alt is down. The scan code goes into bits 16 to
    // 23 and the repeat count of 1 into the low word.
    constexpr LPARAM kAltDown = LPARAM(1) << 29;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(VK_F4, MAPVK_VK_TO_VSC)) << 16;
    // Sent to the child itself, past the program's key input, because this is how Alt+F4 arrives
    // when a native control has the focus.
    SendMessageA(combo->GetHandle(), WM_SYSKEYDOWN, VK_F4, kAltDown | scan | 1);
    // The system posts the close request; it is there after a few rounds.
    for (int round = 0; round < 200 && window->closeRequests == 0; ++round) RunUntilQuiet();
    EXPECT_EQ(window->closeRequests, 1);
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(NativeControlsTest, TheTextBoxGetsKeyPressesWithModifiersAroundThem) {
    // A multi-line edit control breaks lines at a carriage return with a line feed, so both are in
    // the text and both must come back.
    AutoString text(Text("line one\r\nline two"));
    auto* edit = new NativeEdit(10, 60, 200, 80, text, window, 4, kNoHelpContext);
    HWND child = edit->GetHandle();
    ASSERT_TRUE(IsWindow(child));
    char shown[64] = {};
    GetWindowTextA(child, shown, sizeof shown);
    EXPECT_STREQ(shown, "line one\r\nline two");
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Only after the creation, since the child must exist before its procedure can be replaced.
    RecordKeysOf(child);
    const struct Case {
        int32_t key;
        // The modifiers are wrapped around the key and released in reverse order: Ctrl down, Shift
        // down, Left down, Shift up, Ctrl up. The key itself gets no key-up message, and a key the
        // text box does not play sends nothing at all.
        std::vector<std::pair<UINT, WPARAM>> sent;
    } cases[] = {
        {kKeyLeft, {{WM_KEYDOWN, VK_LEFT}}},
        {kKeyShiftCtrlLeft,
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_SHIFT},
          {WM_KEYUP, VK_CONTROL}}},
        {kKeyShiftHome, {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_HOME}, {WM_KEYUP, VK_SHIFT}}},
        {kKeyCtrlC, {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_INSERT}, {WM_KEYUP, VK_CONTROL}}},
        {'x', {}},
        {kKeyF4, {}},
    };
    for (const Case& c : cases) {
        window->FocusControlById(4);
        // Cleared after the focus call, so that only messages caused by the key are counted.
        g_KeyMessages.clear();
        g_InputTaskFaults = 0;
        PressKey(c.key);
        EXPECT_EQ(g_InputTaskFaults, 0) << c.key;
        ASSERT_EQ(g_KeyMessages.size(), c.sent.size()) << c.key;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(g_KeyMessages[i].message, c.sent[i].first) << c.key << " #" << i;
            EXPECT_EQ(g_KeyMessages[i].key, c.sent[i].second) << c.key << " #" << i;
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(UINT(c.sent[i].second), MAPVK_VK_TO_VSC));
            // Bits 16 to 23 hold the scan code: 0x4B with one repeat gives 0x4B0001. The mask
            // leaves out the higher bits, which differ between key down and key up.
            EXPECT_EQ((g_KeyMessages[i].lParam >> 16) & 0xFF, scan) << c.key << " #" << i;
            EXPECT_EQ(g_KeyMessages[i].lParam & 0xFFFF, 1) << "one repeat";
        }
    }
}

TEST_F(NativeControlsTest, TheSystemFocusFollowsTheProgramsFocus) {
    new KeyControl(window, 1, 0, kNoHelpContext);
    NativeComboBox* combo = Combo(2);
    AutoString text(Text("text"));
    auto* edit = new NativeEdit(10, 60, 200, 80, text, window, 4, kNoHelpContext);
    SetFocus(window->GetHandle());
    const struct Step {
        int32_t focusId;
        // The control with id 1 has no child window of its own, so the system focus goes back to
        // the main window for it. The steps cover the ways from child to child, from child to
        // window and back.
        HWND expected;
    } steps[] = {{2, combo->GetHandle()}, {1, window->GetHandle()}, {4, edit->GetHandle()}, {2, combo->GetHandle()},
                 {4, edit->GetHandle()},  {1, window->GetHandle()}};
    for (const Step& s : steps) {
        window->FocusControlById(s.focusId);
        EXPECT_EQ(GetFocus(), s.expected) << s.focusId;
    }
    // Tab and Shift+Tab move the program's focus on.
    window->FocusControlById(2);
    // Tab is not played to the child. The program handles it and moves from the combo box, id 2,
    // to the text box, id 4, and Shift+Tab goes back.
    PressKey(kKeyTab);
    EXPECT_EQ(window->GetFocusControl()->GetId(), 4);
    PressKey(kKeyShiftTab);
    EXPECT_EQ(window->GetFocusControl()->GetId(), 2);
    EXPECT_EQ(g_InputTaskFaults, 0);
}

TEST_F(NativeControlsTest, EveryKeyPathReleasesTheLoopOnce) {
    const int32_t keys[] = {kKeyTab,  kKeyShiftTab,  kKeyEscape,  kKeyLeft,     kKeyShiftCtrlRight, kKeyUp,
                            kKeyDown, kKeyHome + 2,  kKeyEnd + 1, kKeyPageUp,   kKeyPageDown + 3,   kKeyF4,
                            kKeyCtrlF4, kKeyCtrlC,   kKeyCtrlInsert, 'a',       kKeyEnter,          kKeyAltF10};
    for (int32_t focusId : {2, 4}) {
        for (int32_t key : keys) {
            // New controls for each key, so that a selection or focus changed by one key cannot
            // affect the next.
            Combo(2);
            AutoString text(Text("text"));
            new NativeEdit(10, 60, 200, 80, text, window, 4, kNoHelpContext);
            window->FocusControlById(focusId);
            g_InputTaskFaults = 0;
            PressKey(key);
            // F4 opens the list when the combo box has the focus, and Esc closes it before the
            // controls are replaced. With the text box focused the additional Esc is just one more
            // key path.
            if (key == kKeyF4) PressKey(kKeyEscape);
            EXPECT_EQ(g_InputTaskFaults, 0) << "focus " << focusId << " key " << key;
            // The lock has to be free again after every key, or the next PressKey would start with
            // the loop still held.
            EXPECT_EQ(g_InputLoopLock.count, 0);
            window->Relayout();
        }
    }
}

}  // namespace
