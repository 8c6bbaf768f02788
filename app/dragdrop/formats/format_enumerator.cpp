/*
 * Lists a data object's own formats and then those of a wrapped enumerator. position_ counts
 * across both, while the wrapped enumerator also keeps a place of its own, so Next, Skip, Reset
 * and Clone have to move or copy the two together. The wrapped enumerator is held by reference
 * from construction to destruction.
 */
#include "app/dragdrop/formats/format_enumerator.h"

#include "foundation/tasks/tasks.h"

namespace {

// Every aspect bit set: the own formats serve any aspect.
constexpr DWORD kAnyAspect = 0xFFFFFFFFu;
constexpr LONG kAllIndices = -1;

}  // namespace

FORMATETC OwnFormatEtc(CLIPFORMAT format) { return FORMATETC{format, nullptr, kAnyAspect, kAllIndices, TYMED_HGLOBAL}; }

FormatEnumerator::FormatEnumerator(int32_t ownCount, const CLIPFORMAT* formats, IEnumFORMATETC* wrapped,
                                   ULONG position)
    : ProgramComObject(IID_IEnumFORMATETC), position_(position), ownCount_(ownCount < 0 ? 0 : ownCount > kMaxOwnFormats ? kMaxOwnFormats : ownCount),
      wrapped_(wrapped) {
    // Uses the count already limited to 0 to 3: a count of 5 stores three formats and -1 stores
    // none, so formats_ is not overrun.
    for (int32_t i = 0; i < kMaxOwnFormats; ++i) formats_[i] = i < ownCount_ ? formats[i] : 0;
    if (wrapped_) wrapped_->AddRef();
}

FormatEnumerator::~FormatEnumerator() {
    if (wrapped_) wrapped_->Release();
}

HRESULT FormatEnumerator::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!formats) return E_POINTER;
    ULONG given = 0;
    while (position_ < ULONG(ownCount_) && given < count) formats[given++] = OwnFormatEtc(formats_[position_++]);
    if (wrapped_ && given < count) {
        // Starts at 0 and is read in place of the call's result, so a wrapped enumerator that
        // fails without setting it adds nothing.
        ULONG more = 0;
        wrapped_->Next(count - given, formats + given, &more);
        // Limits a reported number larger than the space left, which would push given past the
        // caller's array.
        if (more > count - given) more = count - given;
        position_ += more;
        given += more;
    }
    if (fetched) *fetched = given;
    // With two own formats and two wrapped ones, a request for 5 gives 4 and S_FALSE, and
    // position_ ends at 4.
    return given == count ? S_OK : S_FALSE;
}

HRESULT FormatEnumerator::Skip(ULONG count) {
    const ULONG own = ULONG(ownCount_);
    // The old position decides how much of the skip falls in the wrapped list. With 3 own formats,
    // skipping 4 from position 1 leads to 5 and skips 2 there; skipping 2 from position 4 leads to
    // 6 and also skips 2.
    const ULONG before = position_;
    // Stops at the largest value instead of wrapping round, which would bring the own formats
    // back.
    position_ = count > ULONG(-1) - position_ ? ULONG(-1) : position_ + count;
    if (position_ <= own) return S_OK;
    // The part beyond the own formats is skipped in the wrapped list.
    const ULONG beyond = position_ - (before > own ? before : own);
    if (!wrapped_) return S_FALSE;
    return wrapped_->Skip(beyond);
}

HRESULT FormatEnumerator::Reset() {
    position_ = 0;
    // Both places go back together; otherwise the own formats would be followed by only the rest
    // of the wrapped ones.
    if (wrapped_) wrapped_->Reset();
    return S_OK;
}

HRESULT FormatEnumerator::Clone(IEnumFORMATETC** clone) {
    if (!clone) return E_POINTER;
    *clone = nullptr;
    IEnumFORMATETC* wrappedClone = nullptr;
    if (wrapped_) {
        // The wrapped clone brings its own place in its list, matching the position_ handed to the
        // copy below. If it cannot be made, the caller's pointer stays null.
        const HRESULT result = wrapped_->Clone(&wrappedClone);
        if (FAILED(result)) return result;
    }
    auto* copy = new FormatEnumerator(ownCount_, formats_, wrappedClone, position_);
    // The copy holds its own reference by now.
    if (wrappedClone) wrappedClone->Release();
    copy->AddRef();
    *clone = copy;
    return S_OK;
}
