#pragma once
#include <objidl.h>
#include <windows.h>

#include <cstdint>

#include "app/dragdrop/formats/program_com_object.h"
// The formats of a data object as OLE lists them: the object's own formats
// first, then those of the shell's data object it wraps, under one
// position that counts across both.

constexpr int32_t kMaxOwnFormats = 3;

class FormatEnumerator : public ProgramComObject<IEnumFORMATETC> {
public:
    // Takes a reference on wrapped (may be null); no reference of its own yet.
    FormatEnumerator(int32_t ownCount, const CLIPFORMAT* formats, IEnumFORMATETC* wrapped, ULONG position);

    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** clone) override;

private:
    ~FormatEnumerator() override;

    ULONG position_;
    int32_t ownCount_;
    CLIPFORMAT formats_[kMaxOwnFormats];
    IEnumFORMATETC* wrapped_;
};

// How the data object offers each of its own formats: global memory, any
// aspect, no target device.
FORMATETC OwnFormatEtc(CLIPFORMAT format);
