/*
 * Serves a fixed list of formats, each with its bytes, through OLE's IDataObject. A caller either
 * walks the formats with an enumerator, which holds its own copy of the list and its own position,
 * or asks for one directly. Queries and fetches share one look-up, so a format the query accepts
 * is one the fetch tries to deliver. Every successful fetch fills a fresh block of global memory.
 * Storing data and change notices are refused.
 */
#include "tests/app/dragdrop/checks/offered_data_object.h"

#include <cstring>

#include "tests/app/dragdrop/checks/counted_object.h"
#include "tests/hook/shell/driver_log.h"

namespace {

FORMATETC FormatEntry(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Enumerates the offered formats in their order.
class OfferedFormatList final : public CountedObject<IEnumFORMATETC> {
public:
    OfferedFormatList(const std::vector<OfferedFormat>& formats, ULONG position)
        : CountedObject(IID_IEnumFORMATETC), formats_(formats), position_(position) {}

    // S_FALSE marks a short answer: with two formats left and three wanted, both are written and
    // given ends at 2.
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* out, ULONG* fetched) override {
        ULONG given = 0;
        while (given < wanted && position_ < formats_.size()) out[given++] = FormatEntry(formats_[position_++].format);
        if (fetched) *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    // Landing exactly on the end still succeeds: with two formats, Skip(2) from the start is S_OK
    // and Skip(3) is S_FALSE.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        position_ += count;
        return position_ <= formats_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    // The clone goes on from the current position, not from the first format.
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
        *out = new OfferedFormatList(formats_, position_);
        return S_OK;
    }

private:
    std::vector<OfferedFormat> formats_;
    ULONG position_;
};

class OfferedDataObject final : public CountedObject<IDataObject> {
public:
    explicit OfferedDataObject(const std::vector<OfferedFormat>& formats)
        : CountedObject(IID_IDataObject), formats_(formats) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        LogLine("! asked GetData %u", format ? format->cfFormat : 0u);
        const OfferedFormat* offered = Find(format);
        if (!offered) return DV_E_FORMATETC;
        // A movable block of size 0 would be created discarded and could not be filled, so an
        // empty offer gets one byte.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, offered->bytes.size() ? offered->bytes.size() : 1);
        if (!memory) return E_OUTOFMEMORY;
        memcpy(GlobalLock(memory), offered->bytes.data(), offered->bytes.size());
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no release object, the receiver owns the block and frees it through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return Find(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // COM wants the target device cleared even when the call is not implemented.
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        LogLine("! asked EnumFormatEtc %lu", direction);
        if (direction != DATADIR_GET) return E_NOTIMPL;
        *out = new OfferedFormatList(formats_, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    const OfferedFormat* Find(const FORMATETC* format) const {
        // The medium is a bit mask, so a request naming several media passes if global memory is
        // among them.
        if (!format || !(format->tymed & TYMED_HGLOBAL) || format->dwAspect != DVASPECT_CONTENT) return nullptr;
        for (const OfferedFormat& offered : formats_)
            if (offered.format == format->cfFormat) return &offered;
        return nullptr;
    }

    std::vector<OfferedFormat> formats_;
};

}  // namespace

IDataObject* NewOfferedDataObject(const std::vector<OfferedFormat>& formats) {
    return new OfferedDataObject(formats);
}
