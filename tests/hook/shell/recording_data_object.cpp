/*
 * Offers a list of paths as CF_HDROP data and logs the format and data calls made on it. The data
 * object keeps the paths and builds a fresh memory block for each successful GetData, while
 * EnumFormatEtc hands out a separate list object with its own position. Both classes live on the
 * heap, start with one reference for whoever created them, and delete themselves on the last
 * Release. The advise calls are refused without a log line.
 */
#include "tests/hook/shell/recording_data_object.h"

#include <shlobj.h>

#include <cstring>

#include "tests/hook/shell/driver_log.h"

namespace {

const FORMATETC kDropFormat = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// `tymed` is a bit mask, so a caller that accepts several media passes as long as global memory is
// among them. The aspect must match exactly.
bool IsDropFormat(const FORMATETC* format) {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
           format->dwAspect == DVASPECT_CONTENT;
}

// Enumerates the one format the object offers.
class DropFormatList final : public IEnumFORMATETC {
public:
    explicit DropFormatList(ULONG position) : position_(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC) {
            *out = static_cast<IEnumFORMATETC*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The count is copied first because the member is gone once the object is deleted.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // With one format to give, Next(1) on a new list yields it and S_OK, and a second Next(1)
    // yields nothing and S_FALSE. Next(5) on a new list yields one format and S_FALSE, since fewer
    // came than were wanted.
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* formats, ULONG* fetched) override {
        ULONG given = 0;
        if (wanted > 0 && position_ == 0) {
            formats[0] = kDropFormat;
            position_ = 1;
            given = 1;
        }
        if (fetched) *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // Skip(1) from the start lands on the end and succeeds; Skip(2) gives position 2 and
        // S_FALSE, and Next then finds nothing.
        position_ += count;
        return position_ <= 1 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    // The copy continues from the current position and has its own reference count.
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
        *out = new DropFormatList(position_);
        return S_OK;
    }

private:
    ULONG references_ = 1;
    // 0 while the format is still to be given, 1 or more once it is used up or skipped.
    ULONG position_;
};

class RecordingDataObject final : public IDataObject {
public:
    // The paths are copied, so the caller's vector may go away while another holder still uses the
    // object.
    explicit RecordingDataObject(const std::vector<std::string>& paths) : paths_(paths) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            // Logged before the delete, so the line shows that the last holder has let go.
            LogLine("! data-object released");
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Logged ahead of the format check, so refused requests show up too; a null format is
        // logged as zeros.
        LogLine("! asked GetData %u %lu", format ? format->cfFormat : 0u, format ? format->tymed : 0ul);
        if (!IsDropFormat(format)) return DV_E_FORMATETC;
        // Each caller gets its own block. With pUnkForRelease null, ReleaseStgMedium frees that
        // block on the receiving side, so nothing is kept here.
        HGLOBAL list = BuildDropFiles(paths_);
        if (!list) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = list;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM*) override {
        LogLine("! asked GetDataHere %u", format ? format->cfFormat : 0u);
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        LogLine("! asked QueryGetData %u", format ? format->cfFormat : 0u);
        return IsDropFormat(format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        LogLine("! asked GetCanonicalFormatEtc");
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM*, BOOL) override {
        LogLine("! asked SetData %u", format ? format->cfFormat : 0u);
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        LogLine("! asked EnumFormatEtc %lu", direction);
        // Only formats to read are listed, in line with SetData, which accepts none.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        *out = new DropFormatList(0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ULONG references_ = 1;
    std::vector<std::string> paths_;
};

}  // namespace

// The caller owns the first reference and must release it.
IDataObject* NewRecordingDataObject(const std::vector<std::string>& paths) { return new RecordingDataObject(paths); }

// Builds the CF_HDROP layout: a DROPFILES header, then each path with its NUL, then one more NUL
// that ends the list. The caller owns the returned block; null means the allocation failed.
HGLOBAL BuildDropFiles(const std::vector<std::string>& paths) {
    // The extra byte is the closing NUL. For "C:\" and "D:\a" with the 20-byte header, the size is
    // 20 + 1 + 4 + 5 = 30.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& path : paths) size += path.size() + 1;
    // Zeroed memory supplies the closing NUL and the header fields that are not set below.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!memory) return nullptr;
    auto* head = static_cast<DROPFILES*>(GlobalLock(memory));
    head->pFiles = sizeof(DROPFILES);
    // The names are single-byte strings, so a reader must not take them as wide characters.
    head->fWide = FALSE;
    char* names = reinterpret_cast<char*>(head) + sizeof(DROPFILES);
    for (const std::string& path : paths) {
        // Copies the path's own NUL as well. An empty path would add a lone NUL, which readers
        // take as the end of the list.
        memcpy(names, path.c_str(), path.size() + 1);
        names += path.size() + 1;
    }
    GlobalUnlock(memory);
    return memory;
}
