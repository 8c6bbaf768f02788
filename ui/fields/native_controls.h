#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "ui/controls/control.h"
// The only controls that are system windows: a drop-down list box and a
// read-only multi-line text box, child windows of their window's system
// window with the control id as child id. Their control rectangle is
// empty, so the input loop never hits them: the system window takes the
// mouse itself. Keys come through the program's key table and are played
// to the child window as the system's key presses.

// A program key as the system key to play.
struct NativeKeyPress {
    UINT virtualKey;
    bool shift, control;
};

// The keys each wrapper plays, with their modifiers; false for the others.
bool ComboBoxKeyPress(int32_t key, NativeKeyPress* press);
bool TextBoxKeyPress(int32_t key, NativeKeyPress* press);

class NativeChildControl : public Control {
public:
    ~NativeChildControl() override;
    // Gives the system focus to the child window, then makes the default
    // button active.
    void OnGotFocus() override;
    HWND GetHandle() const { return handle_; }

protected:
    NativeChildControl(WindowBase* owner, int32_t id, int32_t helpContext);
    // Makes the child window with the window font, shown as the focus says.
    void CreateChild(DWORD extendedStyle, const char* className, DWORD style, int32_t x, int32_t y, int32_t width,
                     int32_t height);
    // WM_KEYDOWN with the key's scan code.
    void SendKeyDown(UINT virtualKey) const;
    void SendKeyUp(UINT virtualKey) const;
    // Tab and Shift+Tab move the focus; true when the key was one of them.
    bool MovedFocus(int32_t key);
    void GiveFocusToOwner() const;

private:
    HWND handle_;
};

class NativeComboBox : public NativeChildControl {
public:
    NativeComboBox(int32_t x, int32_t y, int32_t width, int32_t rows, WindowBase* owner, int32_t id,
                   int32_t helpContext);

    void OnKey(int32_t key) override;
    void OnLostFocus() override;
    bool WantsKey(int32_t key) override;

    // The answers of the list box messages.
    LRESULT InsertString(const RcString& text, int32_t position);
    LRESULT DeleteString(int32_t position);
    // The list's strings (RcString elements), each from start on.
    void FillFromList(const SortedVector& strings, int32_t start);
    LRESULT SetCurSel(int32_t index);
    LRESULT GetCurSel() const;
};

class NativeEdit : public NativeChildControl {
public:
    NativeEdit(int32_t x, int32_t y, int32_t width, int32_t height, const RcString& text, WindowBase* owner,
               int32_t id, int32_t helpContext);

    void OnKey(int32_t key) override;
    void OnLostFocus() override;
};
