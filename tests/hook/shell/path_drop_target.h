#pragma once
#include <ole2.h>
#include <windows.h>
// A drop target that takes CF_HDROP paths and logs what reaches it:
// "! enter 1" (0 when the data offers no paths), "! over X Y" (the first
// move after each entry), "! leave", "! drop PATH|PATH...". It lives as long
// as the program (its references are not counted down to a free).

class PathDropTarget final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    ULONG references_ = 1;
    bool accepts_ = false;
    bool moved_ = false;
};
