#include "hook/taskbar/forwarding_data_object.h"

ForwardingDataObject::ForwardingDataObject(IDataObject* wrapped) : wrapped_(wrapped) { wrapped_->AddRef(); }

ForwardingDataObject::~ForwardingDataObject() { wrapped_->Release(); }

HRESULT ForwardingDataObject::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ForwardingDataObject::AddRef() { return ULONG(InterlockedIncrement(&references_)); }

ULONG ForwardingDataObject::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT ForwardingDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    return wrapped_->GetData(format, medium);
}

HRESULT ForwardingDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    return wrapped_->GetDataHere(format, medium);
}

HRESULT ForwardingDataObject::QueryGetData(FORMATETC* format) { return wrapped_->QueryGetData(format); }

HRESULT ForwardingDataObject::GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) {
    return wrapped_->GetCanonicalFormatEtc(format, canonical);
}

HRESULT ForwardingDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    return wrapped_->SetData(format, medium, release);
}

HRESULT ForwardingDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
    return wrapped_->EnumFormatEtc(direction, formats);
}

HRESULT ForwardingDataObject::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
    return wrapped_->DAdvise(format, flags, sink, connection);
}

HRESULT ForwardingDataObject::DUnadvise(DWORD connection) { return wrapped_->DUnadvise(connection); }

HRESULT ForwardingDataObject::EnumDAdvise(IEnumSTATDATA** advises) { return wrapped_->EnumDAdvise(advises); }
