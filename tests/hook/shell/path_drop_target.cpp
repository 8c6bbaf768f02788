/*
 * Answers OLE drag calls and logs what they bring. DragEnter asks the data once whether it offers
 * paths and stores the answer, which DragOver and Drop then turn into the copy or no-drop effect.
 * Entry also clears the flag that limits move logging to one line.
 */
#include "tests/hook/shell/path_drop_target.h"

#include <shellapi.h>

#include <string>

#include "tests/hook/shell/driver_log.h"

namespace {

FORMATETC DropFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Missing data counts as offering no paths.
bool OffersPaths(IDataObject* data) {
    FORMATETC format = DropFormat();
    return data && data->QueryGetData(&format) == S_OK;
}

// Joins the paths with '|'; two files give "C:\a|C:\b". GetData hands over the medium, so it must
// be released here after unlocking.
std::string DroppedPaths(IDataObject* data) {
    FORMATETC format = DropFormat();
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&format, &medium))) return "(no data)";
    std::string paths;
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH * 2];
        DragQueryFileA(drop, i, path, sizeof(path));
        if (i) paths += '|';
        paths += path;
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return paths;
}

}  // namespace

HRESULT PathDropTarget::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT PathDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    accepts_ = OffersPaths(data);
    moved_ = false;
    LogLine("! enter %d", accepts_ ? 1 : 0);
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT PathDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    if (!moved_) LogLine("! over %ld %ld", point.x, point.y);
    moved_ = true;
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT PathDropTarget::DragLeave() {
    LogLine("! leave");
    return S_OK;
}

HRESULT PathDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    // The paths are fetched even if entry was refused; a failed fetch logs "(no data)".
    LogLine("! drop %s", DroppedPaths(data).c_str());
    *effect = accepts_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}
