#pragma once
#include <objbase.h>
#include <windows.h>

#include "foundation/tasks/tasks.h"
// The IUnknown part of the program's drag-and-drop objects, each of one
// interface: it answers IUnknown and that interface, counts references, and
// frees the object at its last release inside a no-switch region that ends
// without yielding, since OLE releases these objects from inside the
// system's drag loop, where no task may be switched.

template <class Interface>
class ProgramComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, interfaceId_)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            EnterNoSwitch();
            delete this;
            LeaveNoSwitchNoYield();
        }
        return ULONG(left);
    }

protected:
    // No reference yet: the maker takes the first.
    explicit ProgramComObject(REFIID interfaceId) : interfaceId_(interfaceId) {}
    virtual ~ProgramComObject() = default;

private:
    const IID& interfaceId_;
    LONG references_ = 0;
};
