/*
 * Declares two COM objects for tests that need predictable answers from a data object.
 * ScriptedDataObject hands out its formats through ScriptedFormats enumerators, while its data
 * requests all go through one helper that records them. Both count references from zero and delete
 * themselves in Release, so they have to be created with new and given an AddRef before use.
 */
#pragma once
#include <objidl.h>
#include <windows.h>

#include <vector>
// A stand-in for the shell's data object: it lists the formats it is given,
// answers every request with kShellAnswer and notes which format was asked.

constexpr HRESULT kShellAnswer = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x2A0);

// position_ is an index into formats_; when it equals the size, nothing is left to read. The
// constructor stores the position as given, which lets Clone start a copy in the middle and a data
// object hand out a list already at its end.
class ScriptedFormats : public IEnumFORMATETC {
public:
    ScriptedFormats(const std::vector<CLIPFORMAT>& formats, size_t position) : formats_(formats), position_(position) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references_); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** clone) override;

    // Clone answers this instead of a copy when it is set.
    static HRESULT s_cloneError;

private:
    // Private, so that the object cannot live on the stack or be deleted from outside: Release is
    // the way it ends.
    virtual ~ScriptedFormats() = default;
    std::vector<CLIPFORMAT> formats_;
    size_t position_;
    LONG references_ = 0;
};

class ScriptedDataObject : public IDataObject {
public:
    explicit ScriptedDataObject(const std::vector<CLIPFORMAT>& formats) : formats_(formats) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references_); }
    ULONG STDMETHODCALLTYPE Release() override;
    // The three data requests differ only in name here: each records the format and fails, and the
    // storage medium is left untouched.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM*) override { return Asked(format); }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM*) override { return Asked(format); }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return Asked(format); }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // One entry per request, in call order, with repeated formats kept, so a test can check both
    // what was asked and how often.
    std::vector<CLIPFORMAT> asked;
    // Reads the count without changing it, so a test can check whether the code that used the
    // object gave its references back.
    LONG References() const { return references_; }

private:
    virtual ~ScriptedDataObject() = default;
    // Reads through the pointer unconditionally, so a request needs a non-null format.
    HRESULT Asked(FORMATETC* format) {
        asked.push_back(format->cfFormat);
        return kShellAnswer;
    }
    std::vector<CLIPFORMAT> formats_;
    LONG references_ = 0;
};
