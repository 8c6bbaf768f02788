/*
 * Hosts Win32 combo boxes and read-only text boxes as child windows among the program's own
 * controls. The program's key codes reach OnKey, which first handles Tab, then turns a known code
 * into a virtual key and sends it to the child as window messages; other keys go to the owner as
 * accelerators. The base class owns the child's handle and moves the system focus between child
 * and owner. The input loop is released before a key is sent or the focus moves on.
 */
#include "ui/fields/native_controls.h"

#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"

namespace {

// How a group of four key codes carries its modifiers.
enum ModifierLayout : int32_t {
    // The groups carry no modifiers, or give their two bits in one of two orders.
    kNoModifiers,
    kShiftThenControl,  // plain, Shift, Ctrl, Shift+Ctrl
    kControlThenShift,  // plain, Ctrl, Shift, Ctrl+Shift (Home, End)
};

// Codes first to last, both included, share one virtual key; the distance from first holds the
// modifier bits.
struct KeyGroup {
    int32_t first, last;
    UINT virtualKey;
    ModifierLayout layout;
};

// The list box moves its selection up or down whichever arrow is pressed.
constexpr KeyGroup kComboBoxKeys[] = {
    {kKeyLeft, kKeyLeft + 3, VK_UP, kNoModifiers},       {kKeyUp, kKeyShiftUp, VK_UP, kNoModifiers},
    {kKeyRight, kKeyRight + 3, VK_DOWN, kNoModifiers},   {kKeyDown, kKeyShiftDown, VK_DOWN, kNoModifiers},
    {kKeyHome, kKeyHome + 3, VK_HOME, kNoModifiers},     {kKeyEnd, kKeyEnd + 3, VK_END, kNoModifiers},
    {kKeyPageUp, kKeyPageUp + 3, VK_PRIOR, kNoModifiers}, {kKeyPageDown, kKeyPageDown + 3, VK_NEXT, kNoModifiers},
    {kKeyF4, kKeyF4, VK_F4, kNoModifiers},               {kKeyShiftF4, kKeyShiftF4, VK_F4, kNoModifiers},
    {kKeyCtrlF4, kKeyCtrlF4, VK_F4, kNoModifiers},
};

// The Page groups take two codes here, plain and Shift, where the combo box table takes four.
constexpr KeyGroup kTextBoxKeys[] = {
    {kKeyLeft, kKeyLeft + 3, VK_LEFT, kShiftThenControl},
    {kKeyRight, kKeyRight + 3, VK_RIGHT, kShiftThenControl},
    {kKeyUp, kKeyShiftUp, VK_UP, kShiftThenControl},
    {kKeyDown, kKeyShiftDown, VK_DOWN, kShiftThenControl},
    {kKeyHome, kKeyHome + 3, VK_HOME, kControlThenShift},
    {kKeyEnd, kKeyEnd + 3, VK_END, kControlThenShift},
    {kKeyPageUp, kKeyPageUp + 1, VK_PRIOR, kShiftThenControl},
    {kKeyPageDown, kKeyPageDown + 1, VK_NEXT, kShiftThenControl},
};

// The first group holding the key wins. With no match press is left unset, so callers must test
// the result before reading it.
template <size_t count>
bool FindKeyPress(const KeyGroup (&groups)[count], int32_t key, NativeKeyPress* press) {
    for (const KeyGroup& group : groups) {
        if (key < group.first || key > group.last) continue;
        const int32_t variant = key - group.first;
        press->virtualKey = group.virtualKey;
        // kKeyShiftHome is 338 and its group starts at 336, so the variant is 2; under
        // kControlThenShift bit 1 means Shift, and Control stays off.
        press->shift = group.layout == kShiftThenControl ? (variant & 1) != 0
                                                         : group.layout == kControlThenShift && (variant & 2) != 0;
        press->control = group.layout == kShiftThenControl ? (variant & 2) != 0
                                                           : group.layout == kControlThenShift && (variant & 1) != 0;
        return true;
    }
    return false;
}

// Bits 30 and 31 of a WM_KEYUP parameter: the key was down before, and it is now being released.
constexpr LPARAM kKeyUpBits = LPARAM(0xC0000000u);

}  // namespace

// These groups have no modifier layout, so Shift and Ctrl variants act as the plain key.
bool ComboBoxKeyPress(int32_t key, NativeKeyPress* press) { return FindKeyPress(kComboBoxKeys, key, press); }

bool TextBoxKeyPress(int32_t key, NativeKeyPress* press) {
    // Both copy keys go out as Ctrl+Insert, which an edit control takes as copy.
    if (key == kKeyCtrlInsert || key == kKeyCtrlC) {
        *press = NativeKeyPress{VK_INSERT, false, true};
        return true;
    }
    return FindKeyPress(kTextBoxKeys, key, press);
}

// The empty rectangle: the input loop never finds these controls.
NativeChildControl::NativeChildControl(WindowBase* owner, int32_t id, int32_t helpContext)
    : Control(0, 0, -1, -1, id, owner, true, false, helpContext), handle_(nullptr) {}

// The handle is null when no child was created.
NativeChildControl::~NativeChildControl() {
    if (handle_) DestroyWindow(handle_);
}

// On failure the handle stays null and nothing is thrown, so derived constructors test GetHandle()
// before using the child.
void NativeChildControl::CreateChild(DWORD extendedStyle, const char* className, DWORD style, int32_t x, int32_t y,
                                     int32_t width, int32_t height) {
    WindowBase* owner = GetOwner();
    handle_ = CreateWindowExA(extendedStyle, className, "", style, x, y, width, height, owner->GetHandle(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(GetId())), GetModuleHandleA(nullptr),
                              nullptr);
    if (!handle_) return;
    // Both derived classes pass styles without WS_VISIBLE, so the font is set before the window
    // first shows.
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(g_WindowFont), FALSE);
    // SW_SHOWNA shows the child without activating it, so a control without the focus does not
    // take it.
    ShowWindow(handle_, IsFocused() ? SW_SHOW : SW_SHOWNA);
}

void NativeChildControl::OnGotFocus() {
    // The focus may already be in the child, for example after a click in it; then it is not set
    // again.
    if (handle_ && GetFocus() != handle_) SetFocus(handle_);
    GetOwner()->ActivateDefaultButton();
}

void NativeChildControl::GiveFocusToOwner() const { SetFocus(GetOwner()->GetHandle()); }

// The parameter holds a repeat count of 1 and the scan code from bit 16: Up, with scan code 0x48,
// gives 0x480001. The message goes straight to the child, past the message loop, so no WM_CHAR is
// made from it.
void NativeChildControl::SendKeyDown(UINT virtualKey) const {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    SendMessageA(handle_, WM_KEYDOWN, virtualKey, scan << 16 | 1);
}

void NativeChildControl::SendKeyUp(UINT virtualKey) const {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    SendMessageA(handle_, WM_KEYUP, virtualKey, kKeyUpBits | scan << 16 | 1);
}

// True means the key is used up and OnKey must stop there.
bool NativeChildControl::MovedFocus(int32_t key) {
    if (key != kKeyTab && key != kKeyShiftTab) return false;
    ReleaseInputLoop();
    if (key == kKeyTab) {
        GetOwner()->FocusNextControl();
    } else {
        GetOwner()->FocusPreviousControl();
    }
    return true;
}

namespace {

// The procedure ComboBoxProc replaced, shared by all combo boxes here and needed before it can
// pass a message on.
WNDPROC g_SystemComboProc;

// Some systems' combo boxes swallow every Alt key but Alt+Up and Alt+Down,
// so that Alt+F4 would not close the window while one has the focus: the
// others go to the system's default handling, as in any other window.
LRESULT CALLBACK ComboBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) && wParam != VK_UP && wParam != VK_DOWN)
        return DefWindowProcA(handle, message, wParam, lParam);
    return CallWindowProcA(g_SystemComboProc, handle, message, wParam, lParam);
}

}  // namespace

NativeComboBox::NativeComboBox(int32_t x, int32_t y, int32_t width, int32_t rows, WindowBase* owner, int32_t id,
                               int32_t helpContext)
    : NativeChildControl(owner, id, helpContext) {
    // The height of a drop-down combo box includes its open list. With 5 rows, lineHeight 16 and
    // lineHeightPlus8 24 it is 6 * 16 + 24 + 1 = 121.
    const int32_t height = (rows + 1) * g_FontMetrics.lineHeight + g_FontMetrics.lineHeightPlus8 + 1;
    CreateChild(0, "COMBOBOX", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, width, height);
    if (!GetHandle()) return;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboBoxProc)));
    // Later combo boxes are of the same window class, so the first one's procedure serves them
    // too.
    if (!g_SystemComboProc) g_SystemComboProc = previous;
}

void NativeComboBox::OnKey(int32_t key) {
    if (MovedFocus(key)) return;
    NativeKeyPress press;
    if (key == kKeyEscape) {
        ReleaseInputLoop();
        // Closes the list; sent to a closed one, it changes nothing.
        SendMessageA(GetHandle(), CB_SHOWDROPDOWN, FALSE, 0);
    } else if (key == kKeyEnter) {
        // The list's own Enter: it closes and keeps the entry chosen in it.
        ReleaseInputLoop();
        SendKeyDown(VK_RETURN);
    } else if (ComboBoxKeyPress(key, &press)) {
        ReleaseInputLoop();
        SendKeyDown(press.virtualKey);
    } else {
        GetOwner()->HandleAcceleratorKey(key);
    }
}

// Escape and Enter are claimed just while the list is open; with it closed, this control makes no
// claim to them.
bool NativeComboBox::WantsKey(int32_t key) {
    return (key == kKeyEscape || key == kKeyEnter) && SendMessageA(GetHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Gives the focus back just when the child holds it, so a focus already moved elsewhere is not
// pulled to the owner.
void NativeComboBox::OnLostFocus() {
    if (GetHandle() && GetFocus() == GetHandle()) GiveFocusToOwner();
}

// Position -1 appends. The result is the new entry's index, or a negative error code.
LRESULT NativeComboBox::InsertString(const RcString& text, int32_t position) {
    return SendMessageA(GetHandle(), CB_INSERTSTRING, static_cast<WPARAM>(position),
                        reinterpret_cast<LPARAM>(text.CStr()));
}

LRESULT NativeComboBox::DeleteString(int32_t position) {
    return SendMessageA(GetHandle(), CB_DELETESTRING, static_cast<WPARAM>(position), 0);
}

// Replaces all entries. The vector must hold RcString items; without a sort style the list keeps
// their order, so list index and vector index agree.
void NativeComboBox::FillFromList(const SortedVector& strings, int32_t start) {
    SendMessageA(GetHandle(), CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < strings.Count(); ++i) {
        const auto* text = static_cast<const RcString*>(strings.GetAt(i));
        // Skips the first start characters, stopping at the terminator: with start 4, "abc" is
        // added as an empty entry.
        const int32_t from = start < text->GetLength() ? start : text->GetLength();
        SendMessageA(GetHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text->CStr() + from));
    }
}

// Index -1 clears the selection.
LRESULT NativeComboBox::SetCurSel(int32_t index) {
    return SendMessageA(GetHandle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// CB_ERR, which is -1, when nothing is selected.
LRESULT NativeComboBox::GetCurSel() const { return SendMessageA(GetHandle(), CB_GETCURSEL, 0, 0); }

NativeEdit::NativeEdit(int32_t x, int32_t y, int32_t width, int32_t height, const RcString& text, WindowBase* owner,
                       int32_t id, int32_t helpContext)
    : NativeChildControl(owner, id, helpContext) {
    // Read-only, so the text can be scrolled, selected and copied but not typed over.
    CreateChild(WS_EX_CLIENTEDGE, "EDIT", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, x, y,
                width, height);
    if (GetHandle()) SetWindowTextA(GetHandle(), text.CStr());
}

void NativeEdit::OnKey(int32_t key) {
    if (MovedFocus(key)) return;
    NativeKeyPress press;
    if (!TextBoxKeyPress(key, &press)) {
        GetOwner()->HandleAcceleratorKey(key);
        return;
    }
    ReleaseInputLoop();
    // Modifiers go down before the key and come up after it in reverse order, as on a keyboard.
    if (press.control) SendKeyDown(VK_CONTROL);
    if (press.shift) SendKeyDown(VK_SHIFT);
    SendKeyDown(press.virtualKey);
    if (press.shift) SendKeyUp(VK_SHIFT);
    if (press.control) SendKeyUp(VK_CONTROL);
}

// The owner's window takes the focus whether or not the child holds it.
void NativeEdit::OnLostFocus() { GiveFocusToOwner(); }
