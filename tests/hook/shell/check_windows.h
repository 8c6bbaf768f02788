#pragma once
#include <ole2.h>
#include <windows.h>
// Pieces of the check programs' own windows: a drop source for drags held
// with the left button, plain coloured windows at fixed places, and the log
// line that tells a check where a window shows.

class LeftButtonDropSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

struct WindowPlace {
    int left, top, width, height;
};

// A bordered popup of one colour, its class registered on the way.
HWND MakeColouredWindow(const char* windowClass, const char* title, COLORREF colour, const WindowPlace& place,
                        WNDPROC procedure, DWORD extendedStyle = 0);

// "! ready NAME LEFT TOP RIGHT BOTTOM" with the window's screen rectangle.
void LogWindowPlace(const char* name, HWND window);
