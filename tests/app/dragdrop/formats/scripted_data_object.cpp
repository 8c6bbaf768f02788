/*
 * Reference counting, interface lookup and list walking for a scripted format enumerator and the
 * data object that hands it out. Both objects start with zero references, so whoever creates one
 * calls AddRef, and the Release that reaches zero deletes it. EnumFormatEtc gives each caller a
 * new enumerator with its own copy of the formats and its own position.
 */
#include "tests/app/dragdrop/formats/scripted_data_object.h"

HRESULT ScriptedFormats::s_cloneError = S_OK;

HRESULT ScriptedFormats::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ScriptedFormats::Release() {
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    const LONG left = --references_;
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT ScriptedFormats::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    ULONG given = 0;
    for (; given < count && position_ < formats_.size(); ++given, ++position_) {
        formats[given] = FORMATETC{formats_[position_], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT ScriptedFormats::Skip(ULONG count) {
    // With three formats and position 1, a skip of 2 ends at 3 and is S_OK; a skip of 3 reaches 4,
    // is pulled back to 3 and gives S_FALSE.
    position_ += count;
    if (position_ <= formats_.size()) return S_OK;
    position_ = formats_.size();
    return S_FALSE;
}

HRESULT ScriptedFormats::Clone(IEnumFORMATETC** clone) {
    *clone = nullptr;
    if (FAILED(s_cloneError)) return s_cloneError;
    auto* copy = new ScriptedFormats(formats_, position_);
    copy->AddRef();
    *clone = copy;
    return S_OK;
}

HRESULT ScriptedDataObject::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ScriptedDataObject::Release() {
    const LONG left = --references_;
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT ScriptedDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
    *formats = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The list starts at its end, so a caller that does not call Reset first gets S_FALSE and no
    // formats from Next.
    auto* list = new ScriptedFormats(formats_, formats_.size());  // Reset is the caller's
    list->AddRef();
    *formats = list;
    return S_OK;
}
