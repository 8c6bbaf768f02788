#pragma once
#include <ole2.h>
#include <windows.h>
// The IUnknown part of a check program's COM object with one interface: it
// answers that interface's id and IUnknown, and frees itself with its last
// reference.

template <class Interface>
class CountedObject : public Interface {
public:
    explicit CountedObject(REFIID iid) : iid_(iid) {}
    virtual ~CountedObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == iid_) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    const IID& iid_;
    ULONG references_ = 1;
};
