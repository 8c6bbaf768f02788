/*
 * Stands in for a real data object in the drag start tests. Its count starts at zero, so the code
 * under test takes the first reference, and the last Release deletes the object and sets a flag
 * that the test owns. It supplies no data; the distinctive QueryGetData answer shows that a call
 * got through.
 */
#pragma once
#include <objidl.h>
#include <windows.h>

#include <cstdint>
// An IDataObject that counts its references and answers QueryGetData with
// a code of its own, so a test can tell that a call reached it.

constexpr HRESULT kFakeDataAnswer = 0x00040123;

class FakeDataObject final : public IDataObject {
public:
    // Clears the flag at once, so one variable can serve several objects in turn.
    explicit FakeDataObject(bool* destroyed) : destroyed_(destroyed) { *destroyed_ = false; }
    ULONG References() const { return references_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, because the member is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) {
            *destroyed_ = true;
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return kFakeDataAnswer; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override {
        *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    ULONG references_ = 0;
    // Written during destruction, so the variable must outlive the object; the tests use globals.
    bool* destroyed_;
};
