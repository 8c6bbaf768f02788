#pragma once
#include <ole2.h>

#include <cstdint>
// The drop source of a drag that runs in the taskbar's thread. The right
// button holds the drag; each left click meanwhile brings another window
// forward, so the user can reach a target hidden behind others.
class ShellDropSource final : public IDropSource {
public:
    ShellDropSource(int32_t kind, int32_t mode) : kind_(kind), mode_(mode) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    LONG references_ = 0;
    int32_t kind_;
    int32_t mode_;
    // The current left press was already acted on.
    bool leftPressHandled_ = false;
};

// One left press during the drag: the window under the cursor comes to the
// foreground, or, when it is already the top one, goes to the bottom and
// the next one comes forward.
void CycleForegroundWindow(POINT cursor);
