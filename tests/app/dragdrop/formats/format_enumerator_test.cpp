// The format enumerator over the object's own formats and a wrapped list:
// Next crosses from one to the other, Skip past the own formats skips in
// the wrapped list, Clone keeps the position, Reset starts both again.
#include "app/dragdrop/formats/format_enumerator.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/dragdrop/formats/scripted_data_object.h"

namespace {

using Formats = std::vector<CLIPFORMAT>;

constexpr CLIPFORMAT kOwn[] = {CLIPFORMAT(0xC101), CLIPFORMAT(0xC102)};
const Formats kWrapped = {CLIPFORMAT(0xC201), CLIPFORMAT(0xC202), CLIPFORMAT(0xC203)};

// An enumerator over the two own formats and, when asked, the wrapped list.
IEnumFORMATETC* Enumerator(bool wrapped) {
    IEnumFORMATETC* inner = nullptr;
    if (wrapped) {
        inner = new ScriptedFormats(kWrapped, 0);
        // ScriptedFormats starts with no references, so this one keeps the list alive while the
        // enumerator is built over it. It is given up below, and from then on the list needs a
        // reference held by the enumerator.
        inner->AddRef();
    }
    auto* formats = new FormatEnumerator(2, kOwn, inner, 0);
    formats->AddRef();
    if (inner) inner->Release();
    return formats;
}

struct Taken {
    HRESULT result;
    Formats formats;
};

Taken Next(IEnumFORMATETC* formats, ULONG count) {
    // One element more than asked for keeps the buffer non-empty even for a count of 0. The 99 in
    // fetched makes the check below fail for the small counts used here if Next leaves it
    // unwritten, and the second loop bound keeps the reading inside the buffer.
    std::vector<FORMATETC> out(count + 1);
    ULONG fetched = 99;
    Taken taken = {formats->Next(count, out.data(), &fetched), {}};
    EXPECT_LE(fetched, count);
    for (ULONG i = 0; i < fetched && i < count; ++i) taken.formats.push_back(out[i].cfFormat);
    return taken;
}

TEST(FormatEnumerator, NextCrossesFromTheOwnFormatsIntoTheWrappedList) {
    IEnumFORMATETC* formats = Enumerator(true);
    Taken first = Next(formats, 1);
    EXPECT_EQ(S_OK, first.result);
    EXPECT_EQ(Formats{kOwn[0]}, first.formats);
    Taken across = Next(formats, 3);
    EXPECT_EQ(S_OK, across.result);
    EXPECT_EQ((Formats{kOwn[1], kWrapped[0], kWrapped[1]}), across.formats);
    // Five are asked for and one is left: it is still handed over, and S_FALSE reports the
    // shortfall.
    Taken rest = Next(formats, 5);
    EXPECT_EQ(S_FALSE, rest.result);
    EXPECT_EQ(Formats{kWrapped[2]}, rest.formats);
    EXPECT_EQ(S_FALSE, Next(formats, 1).result);
    formats->Reset();
    EXPECT_EQ((Formats{kOwn[0], kOwn[1], kWrapped[0]}), Next(formats, 3).formats) << "Reset starts both lists";
    formats->Release();
}

TEST(FormatEnumerator, SkipBeyondTheOwnFormatsSkipsInTheWrappedList) {
    const struct {
        const char* what;
        bool wrapped;
        ULONG first, second;  // two skips
        HRESULT result;       // of the second
        Formats next;         // then Next(2)
    } cases[] = {
        {"within the own formats", true, 1, 0, S_OK, {kOwn[1], kWrapped[0]}},
        {"to the boundary", true, 2, 0, S_OK, {kWrapped[0], kWrapped[1]}},
        {"across the boundary", true, 1, 2, S_OK, {kWrapped[1], kWrapped[2]}},
        {"from beyond it", true, 3, 1, S_OK, {kWrapped[2]}},
        {"past the wrapped list", true, 1, 9, S_FALSE, {}},
        {"past the own formats without a wrapped list", false, 1, 2, S_FALSE, {}},
        {"to the end without a wrapped list", false, 1, 1, S_OK, {}},
    };
    // In "across the boundary" the first skip passes kOwn[0], the second kOwn[1] and kWrapped[0],
    // so Next starts at kWrapped[1]. Landing exactly on the end is still S_OK (1 + 1 of two
    // formats); only a skip that runs beyond it, such as 1 + 9 of five, gives S_FALSE.
    for (const auto& c : cases) {
        IEnumFORMATETC* formats = Enumerator(c.wrapped);
        formats->Skip(c.first);
        EXPECT_EQ(c.result, formats->Skip(c.second)) << c.what;
        EXPECT_EQ(c.next, Next(formats, 2).formats) << c.what;
        formats->Release();
    }
}

TEST(FormatEnumerator, CloneGoesOnFromTheSamePositionOnItsOwn) {
    // Position 1 lies within the own formats, position 3 one format into the wrapped list, so the
    // clone has to carry over both places.
    for (ULONG position : {1u, 3u}) {
        IEnumFORMATETC* formats = Enumerator(true);
        Next(formats, position);
        IEnumFORMATETC* clone = nullptr;
        ASSERT_EQ(S_OK, formats->Clone(&clone));
        const Formats all = {kOwn[0], kOwn[1], kWrapped[0], kWrapped[1], kWrapped[2]};
        const Formats rest(all.begin() + position, all.end());
        // The clone is read to its end first. If it shared its position with the original, the
        // original would have nothing left to give.
        EXPECT_EQ(rest, Next(clone, 9).formats) << "clone at " << position;
        EXPECT_EQ(rest, Next(formats, 9).formats) << "original at " << position;
        clone->Release();
        formats->Release();
    }
    // The error is static and applies to every ScriptedFormats, so it is put back to S_OK at the
    // end; otherwise clones in later tests would fail too.
    ScriptedFormats::s_cloneError = E_OUTOFMEMORY;
    IEnumFORMATETC* formats = Enumerator(true);
    // A non-null start value, so that the null check below proves that a failing Clone clears the
    // pointer.
    IEnumFORMATETC* clone = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(E_OUTOFMEMORY, formats->Clone(&clone)) << "the wrapped list's error comes back";
    EXPECT_EQ(nullptr, clone);
    formats->Release();
    ScriptedFormats::s_cloneError = S_OK;
}

}  // namespace
