/*
 * Serves the data of one drag to OLE. A requested format is looked up in the object's own list
 * first; a match is written into global memory through WriteFormat and its helpers, and other
 * formats go to the shell's data object when there is one. The private formats carry a token, a
 * serial and a flag instead of the item. The constructor obtains that serial from StartLiveDrag,
 * and DetachItem or the destructor ends it. EnumFormatEtc lists the own formats and the shell's
 * through one FormatEnumerator.
 */
#include "app/dragdrop/formats/data_object.h"

#include <cstring>

#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/drop_files_block.h"
#include "app/dragdrop/formats/format_enumerator.h"
#include "app/dragdrop/formats/live_drags.h"
#include "app/dragdrop/formats/program_com_object.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/line_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/rc_string.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/ui_upcalls.h"

namespace {

// "C:" and shorter have no short form of their own.
constexpr int32_t kShortestShortenedPath = 3;

// OLE calls in from the drag loop: program lists are touched without a
// task switch, and none is taken on the way out.
class NoSwitchRegion {
public:
    NoSwitchRegion() { EnterNoSwitch(); }
    ~NoSwitchRegion() { LeaveNoSwitchNoYield(); }
    NoSwitchRegion(const NoSwitchRegion&) = delete;
    NoSwitchRegion& operator=(const NoSwitchRegion&) = delete;
};

// A block to write into: the caller's, or a new shareable one.
HGLOBAL NewOrGiven(HGLOBAL given, size_t size) {
    // Null only when a new allocation fails. A caller that fails later tests given again, because
    // it may free a new block but must leave the caller's alone.
    return given ? given : GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
}

}  // namespace

// Ownership differs by member: the path list is deleted with the object, the shell object is held
// by a counted reference, and the item is freed here only when the drag is not local.
class DataObject : public ProgramComObject<IDataObject> {
public:
    DataObject(const CLIPFORMAT* formats, int32_t formatCount, DragItem* item, CountedList* pathList,
               IDataObject* shellObject, bool local)
        : ProgramComObject(IID_IDataObject), formatCount_(formatCount), item_(item), pathList_(pathList), shellObject_(shellObject), local_(local) {
        // Slots past the count are zeroed, and IsOwnFormat stops at formatCount_, so they are not
        // compared with a request.
        for (int32_t i = 0; i < kMaxOwnFormats; ++i) formats_[i] = i < formatCount ? formats[i] : 0;
        if (shellObject_) shellObject_->AddRef();
        // Without an item serial_ stays 0, which no live drag has, so EndLiveDrag finds nothing to
        // end.
        if (item_) serial_ = StartLiveDrag(item_, local_);
    }

    // Once the drag is ended, blocks already handed out no longer lead to the item. With item_
    // null, WriteText and WriteDragBlock refuse with DV_E_FORMATETC and the destructor has no item
    // to free, while file names and shell formats are still served.
    void DetachItem() {
        EndLiveDrag(serial_);
        serial_ = 0;
        item_ = nullptr;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override {
        if (!format || !canonical) return E_INVALIDARG;
        *canonical = *format;
        // The assignment copied the caller's device pointer; clearing it keeps two structures from
        // holding the same one. The result code says the format is equivalent to the one asked
        // about.
        canonical->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override {
        if (advises) *advises = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Private, so outside code cannot delete the object directly: it goes through Release, which
    // reaches this destructor virtually.
    ~DataObject() override;

    bool IsOwnFormat(CLIPFORMAT format) const {
        for (int32_t i = 0; i < formatCount_; ++i) {
            if (formats_[i] == format) return true;
        }
        return false;
    }
    // Writes an own format's contents into the given block, or a new one.
    HRESULT WriteFormat(CLIPFORMAT format, HGLOBAL given, HGLOBAL* written);
    HRESULT WriteText(HGLOBAL given, HGLOBAL* written);
    HRESULT WriteFileNames(HGLOBAL given, HGLOBAL* written);
    HRESULT WriteDragBlock(HGLOBAL given, HGLOBAL* written);

    int32_t formatCount_;
    CLIPFORMAT formats_[kMaxOwnFormats];
    DragItem* item_;
    uint32_t serial_ = 0;
    CountedList* pathList_;
    IDataObject* shellObject_;
    bool local_;
};

DataObject::~DataObject() {
    // Ended before the item is freed below, so FindLiveDrag cannot answer an item that is gone.
    // After DetachItem the serial is 0 and this does nothing.
    EndLiveDrag(serial_);
    DeleteLineListIfAny(pathList_);
    if (shellObject_) shellObject_->Release();
    // A local drag's item belongs to its originator, so it is left alone here even when DetachItem
    // was not called.
    if (!local_ && item_) {
        if (item_->kind == kDragCommands) {
            // A drag through the taskbar holds no input loop of the program.
            if (item_->data) g_UiUpcalls.freeDroppedCommands(static_cast<CountedList*>(item_->data));
            delete item_;
        } else {
            FreeDragItem(item_);
        }
    }
}

HRESULT DataObject::WriteText(HGLOBAL given, HGLOBAL* written) {
    // The kind is checked before the cast below, since data is read as a ListingText only for text
    // lines.
    if (!item_ || item_->kind != kDragTextLines || !item_->data) return DV_E_FORMATETC;
    *written = LinesToTextBlock(static_cast<ListingText*>(item_->data)->lines, false, 0, given);
    return *written ? S_OK : E_OUTOFMEMORY;
}

HRESULT DataObject::WriteFileNames(HGLOBAL given, HGLOBAL* written) {
    // An absent or empty list is refused here because the first path is dereferenced next.
    if (!pathList_ || pathList_->Count() == 0) return DV_E_FORMATETC;
    auto* first = static_cast<RcString*>(pathList_->GetAt(0));
    // "C:" has length 2 and is written as it stands; "C:\" has length 3 and goes through the
    // shortening below.
    if (first->length < kShortestShortenedPath) {
        *written = LinesToTextBlock(pathList_, true, 0, given);
        return *written ? S_OK : E_OUTOFMEMORY;
    }
    RcString shortPath;
    shortPath.InitCopy(*first);
    ToShortPath(&shortPath, true);
    // The short form stands in the list only while the block is written.
    const RcString longPath = *first;
    *first = shortPath;
    *written = LinesToTextBlock(pathList_, true, 0, given);
    *first = longPath;
    // Released only after the long form is back in the list; earlier, the list would hold a string
    // already given up.
    shortPath.Release();
    return *written ? S_OK : E_OUTOFMEMORY;
}

// Writes the 16 bytes that name this drag. They mean something only while the serial is live in
// this process, so a detached object, which has no item, refuses.
HRESULT DataObject::WriteDragBlock(HGLOBAL given, HGLOBAL* written) {
    if (!item_) return DV_E_FORMATETC;
    // A given block of 12 bytes is refused before anything is written; one of 16 or more is
    // accepted and only its first 16 bytes are changed.
    if (given && GlobalSize(given) < kDragBlockSize) return STG_E_MEDIUMFULL;
    HGLOBAL block = NewOrGiven(given, kDragBlockSize);
    if (!block) return E_OUTOFMEMORY;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        // Only a block made here is freed; a given one stays with its owner.
        if (!given) GlobalFree(block);
        return E_UNEXPECTED;
    }
    const DragBlock contents = LiveDragBlock(serial_, local_);
    memcpy(bytes, &contents, sizeof(contents));
    GlobalUnlock(block);
    *written = block;
    return S_OK;
}

// Expects a format that IsOwnFormat has accepted: whatever is not text, a drop-file list or
// "FileName" is taken for a private format and gets the drag block.
HRESULT DataObject::WriteFormat(CLIPFORMAT format, HGLOBAL given, HGLOBAL* written) {
    // Held until the function returns, on whichever path, so the item and the path list are read
    // without a task switch.
    NoSwitchRegion region;
    *written = nullptr;
    if (format == CF_TEXT) return WriteText(given, written);
    if (format == CF_HDROP) {
        // Starts at 0, 0 so that the block has a defined point even when the cursor position
        // cannot be read.
        POINT cursor = {0, 0};
        GetCursorPos(&cursor);
        *written = WriteDropFilesBlock(pathList_, cursor, given);
        return *written ? S_OK : E_OUTOFMEMORY;
    }
    if (format == g_DragFormats.fileName) return WriteFileNames(given, written);
    return WriteDragBlock(given, written);
}

HRESULT DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // Cleared first, so a failure of an own format leaves an empty medium with nothing for the
    // caller to release.
    memset(medium, 0, sizeof(*medium));
    if (!IsOwnFormat(format->cfFormat)) {
        return shellObject_ ? shellObject_->GetData(format, medium) : DV_E_FORMATETC;
    }
    // tymed is a set of bits here: a request for global memory or a stream passes, and one for a
    // stream alone does not.
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    HGLOBAL block = nullptr;
    // With no block given, the writers allocate one, which then passes to the caller.
    const HRESULT result = WriteFormat(format->cfFormat, nullptr, &block);
    if (FAILED(result)) return result;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // With no release object named, the receiver owns the block and ReleaseStgMedium frees it.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

// Fills the caller's own block, which is not replaced or enlarged. One that is too small makes the
// write fail.
HRESULT DataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    if (!IsOwnFormat(format->cfFormat)) {
        return shellObject_ ? shellObject_->GetDataHere(format, medium) : DV_E_FORMATETC;
    }
    // Here tymed describes the one medium the caller supplied, so it is compared whole and not
    // tested as a set of bits.
    if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) return DV_E_FORMATETC;
    // Only meets WriteFormat's need for a result; the caller finds the data through the handle it
    // passed in.
    HGLOBAL block = nullptr;
    return WriteFormat(format->cfFormat, medium->hGlobal, &block);
}

HRESULT DataObject::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    // Judged by format and medium alone, without looking at the contents, so GetData can still
    // fail after S_OK here, for example for a private format once the item is detached.
    if (IsOwnFormat(format->cfFormat)) return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
    return shellObject_ ? shellObject_->QueryGetData(format) : DV_E_FORMATETC;
}

HRESULT DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
    if (!formats) return E_POINTER;
    *formats = nullptr;
    // SetData is not implemented, so there are no formats to list for the other direction.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    IEnumFORMATETC* shellFormats = nullptr;
    if (shellObject_) {
        const HRESULT result = shellObject_->EnumFormatEtc(DATADIR_GET, &shellFormats);
        if (FAILED(result)) return result;
        // The new enumerator starts at position 0, so the shell's list must stand at its start
        // too.
        if (shellFormats) shellFormats->Reset();
    }
    auto* enumerator = new FormatEnumerator(formatCount_, formats_, shellFormats, 0);
    // The enumerator took its own reference, so the one from the shell object is given back.
    if (shellFormats) shellFormats->Release();
    // A new enumerator has a count of 0; this first reference is the one the caller releases.
    enumerator->AddRef();
    *formats = enumerator;
    return S_OK;
}

DataObject* NewDataObject(UINT format1, UINT format2, UINT format3, DragItem* item, CountedList* pathList,
                          IDataObject* shellObject, bool local) {
    // The count goes up to the last format given.
    const CLIPFORMAT formats[kMaxOwnFormats] = {CLIPFORMAT(format1), CLIPFORMAT(format2), CLIPFORMAT(format3)};
    // Formats 5, 0, 7 give a count of 3 with the 0 kept in the middle slot; 5, 0, 0 give 1.
    const int32_t count = format3 ? 3 : format2 ? 2 : format1 ? 1 : 0;
    return new DataObject(formats, count, item, pathList, shellObject, local);
}

// Users of the header see DataObject only as a declared name, so the conversion to its base has to
// be made here. No reference is added.
IDataObject* DataObjectInterface(DataObject* object) { return object; }

void DetachDataObjectItem(DataObject* object) {
    if (object) object->DetachItem();
}
