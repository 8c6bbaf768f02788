/*
 * Measures text in pixels with GDI and cuts texts, paths and lists of paths to a given width.
 * Measurements end in MeasureChars, which picks a device context, leaves accelerator marks out and
 * asks GDI for the extent. The fitting functions build on it: FittingLength searches for the
 * longest piece that fits, and TextBuilder assembles candidates that are measured as a whole. The
 * contexts, the font and the scratch buffer are shared globals without a lock of their own, and
 * FreeTextMetrics gives back what was created here.
 */
#include "foundation/text/text_metrics.h"

#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/text/text_table.h"
#include "foundation/system/utilities.h"

namespace {

constexpr int kTextListSeparator = 157;
constexpr int kTextContinuationMark = 161;
constexpr int kTextEllipsis = 163;
constexpr int kTextPathEllipsis = 164;

HDC g_ScreenContext = nullptr;
HDC g_OwnContext = nullptr;
HFONT g_MeasureFont = nullptr;
// The font the memory context had before the first selection, kept so that it can be put back
// before the context is deleted.
HGDIOBJ g_OriginalFont = nullptr;

// Texts with accelerator marks are measured from a copy without them; the
// copy's buffer only grows, so measuring stays free of allocations.
char* g_Scratch = nullptr;
int32_t g_ScratchSize = 0;

void FreeScratch() {
    MemFree(g_Scratch);
    g_Scratch = nullptr;
    g_ScratchSize = 0;
}

void SelectMeasureFont() {
    HGDIOBJ font = g_MeasureFont ? static_cast<HGDIOBJ>(g_MeasureFont) : GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ previous = SelectObject(g_OwnContext, font);
    // Only the first selection records the previous font; on later calls it would be a font
    // selected here, not the original.
    if (!g_OriginalFont) g_OriginalFont = previous;
}

// An explicit context wins over the screen context, which wins over the memory context. The last
// is created on first need, so the result is null if that creation fails.
HDC ResolveContext(HDC dc) {
    if (dc) return dc;
    if (g_ScreenContext) return g_ScreenContext;
    if (!g_OwnContext) {
        g_OwnContext = CreateCompatibleDC(nullptr);
        if (g_OwnContext) SelectMeasureFont();
    }
    return g_OwnContext;
}

int32_t MeasureChars(const char* text, int32_t count, HDC dc) {
    if (count <= 0) return 0;
    dc = ResolveContext(dc);
    // A width of 0 stands for failure too. Without a context, the fitting functions therefore
    // treat text as fitting any width of zero or more.
    if (!dc) return 0;
    const char* measured = text;
    if (memchr(text, kAcceleratorMark, static_cast<size_t>(count))) {
        if (g_ScratchSize < count) {
            // The old contents are not needed, so the buffer is freed before the larger one is
            // allocated instead of being copied over.
            FreeScratch();
            g_Scratch = static_cast<char*>(MemAlloc(count));
            g_ScratchSize = count;
        }
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (text[i] != kAcceleratorMark) g_Scratch[kept++] = text[i];
        }
        measured = g_Scratch;
        count = kept;
        // A text made up of accelerator marks alone has no width.
        if (count == 0) return 0;
    }
    SIZE size;
    if (!GetTextExtentPoint32A(dc, measured, count, &size)) return 0;
    return size.cx;
}

int32_t Measure(const RcString& text, HDC dc) { return MeasureChars(text.text, text.length, dc); }

RcString Piece(const char* text, int32_t count) {
    RcString result;
    result.InitBuffer(text, count);
    return result;
}

// The longest prefix (fromEnd false) or suffix of text that fits into width,
// by binary search over its length; widths grow with the length.
int32_t FittingLength(const char* text, int32_t length, int32_t width, HDC dc, bool fromEnd) {
    // Length fits is known to fit (0 to begin with) and tooLong is taken not to. Starting tooLong
    // at length + 1 lets the whole text be the answer: for length 5 the first probe is 3, and if
    // that fits the next is 4, then 5.
    int32_t fits = 0;
    int32_t tooLong = length + 1;
    if (width < 0) return 0;
    while (tooLong - fits > 1) {
        int32_t probe = fits + (tooLong - fits) / 2;
        const char* start = fromEnd ? text + length - probe : text;
        if (MeasureChars(start, probe, dc) <= width) {
            fits = probe;
        } else {
            tooLong = probe;
        }
    }
    return fits;
}

// A text assembled from pieces for measuring and returning.
class TextBuilder {
public:
    ~TextBuilder() { MemFree(buffer_); }
    // The text must not point into this builder's own buffer, because Reserve may free that buffer
    // before the copy is made.
    void Append(const char* text, int32_t count) {
        if (count <= 0) return;
        Reserve(length_ + count);
        memcpy(buffer_ + length_, text, static_cast<size_t>(count));
        length_ += count;
    }
    void Append(const RcString& text) { Append(text.text, text.length); }
    void AppendText(int id) { Append(GetText(id)); }
    // The buffer is kept, so a candidate can be cut back and extended again without a new
    // allocation.
    void Truncate(int32_t length) {
        if (length < length_) length_ = length;
    }
    int32_t Length() const { return length_; }
    int32_t Width(HDC dc) const { return MeasureChars(buffer_, length_, dc); }
    RcString Result() const { return Piece(buffer_, length_); }

private:
    void Reserve(int32_t needed) {
        if (needed <= capacity_) return;
        int32_t capacity = capacity_ < 64 ? 64 : capacity_;
        while (capacity < needed) capacity = capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2;
        char* grown = static_cast<char*>(MemAlloc(capacity));
        if (length_ > 0) memcpy(grown, buffer_, static_cast<size_t>(length_));
        MemFree(buffer_);
        buffer_ = grown;
        capacity_ = capacity;
    }
    char* buffer_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

int32_t TextIdWidth(int id, HDC dc) { return Measure(GetText(id), dc); }

int32_t LastBackslashBefore(const char* text, int32_t end) {
    for (int32_t i = end - 1; i >= 0; --i) {
        if (text[i] == '\\') return i;
    }
    return -1;
}

}  // namespace

void SetScreenTextContext(HDC dc) { g_ScreenContext = dc; }

void SetTextMeasureFont(HFONT font) {
    g_MeasureFont = font;
    if (g_OwnContext) SelectMeasureFont();
}

int32_t TextWidth(const RcString& text, HDC dc) {
    // This value is a signal, not a real context, so it must be caught before anything is measured
    // with it.
    if (dc == VEL_FREE_TEXT_WIDTH_BUFFER) {
        if (text.length == 0) FreeScratch();
        return 0;
    }
    return Measure(text, dc);
}

void FreeTextMetrics() {
    FreeScratch();
    if (g_OwnContext) {
        // Putting the original font back first leaves the caller's font unselected when the
        // context goes. g_MeasureFont stays set and is selected again if a later measurement
        // creates a new context.
        if (g_OriginalFont) SelectObject(g_OwnContext, g_OriginalFont);
        DeleteDC(g_OwnContext);
        g_OwnContext = nullptr;
        g_OriginalFont = nullptr;
    }
}

RcString FitTextPrefix(const RcString& text, int32_t width, HDC dc) {
    if (Measure(text, dc) <= width) {
        RcString whole;
        whole.InitCopy(text);
        return whole;
    }
    return Piece(text.text, FittingLength(text.text, text.length, width, dc, false));
}

RcString FitTextSuffix(const RcString& text, int32_t width, HDC dc) {
    // The search also covers the whole text, so no separate measurement is needed before it.
    int32_t count = FittingLength(text.text, text.length, width, dc, true);
    if (count == text.length) {
        RcString whole;
        whole.InitCopy(text);
        return whole;
    }
    return Piece(text.text + text.length - count, count);
}

RcString ShortenPathText(const RcString& path, int32_t width, HDC dc) {
    if (Measure(path, dc) <= width) {
        RcString whole;
        whole.InitCopy(path);
        return whole;
    }

    // Length of the leading bracket part: 4 for "[ab]C:\dir", and 0 when there is no closing
    // bracket.
    int32_t keptLength = 0;
    if (path.length > 0 && path.text[0] == '[') {
        const char* close = static_cast<const char*>(memchr(path.text, ']', static_cast<size_t>(path.length)));
        if (close) keptLength = static_cast<int32_t>(close - path.text) + 1;
    }
    const char* rest = path.text + keptLength;
    int32_t restLength = path.length - keptLength;
    int32_t driveLength = restLength < 2 ? restLength : 2;
    int32_t remaining = width - MeasureChars(path.text, keptLength, dc);

    TextBuilder result;
    result.Append(path.text, keptLength);

    // The bracket part alone uses up the width, so the result is empty rather than a cut bracket.
    if (remaining <= 0) return Piece(nullptr, 0);
    if (MeasureChars(rest, driveLength, dc) > remaining) {
        if (remaining >= TextIdWidth(kTextEllipsis, dc)) result.AppendText(kTextEllipsis);
        return result.Result();
    }

    // The search starts before the final character, so a trailing backslash stays with the last
    // component: "C:\a\b\" gives 4, and the tail is "\b\".
    int32_t lastSlash = LastBackslashBefore(rest, restLength - 1);
    if (lastSlash < 0) {
        result.Append(rest, driveLength);
        return result.Result();
    }

    int32_t keptEnd = result.Length();
    result.Append(rest, driveLength);
    result.AppendText(kTextPathEllipsis);
    // Marks the end of bracket part, drive and ellipsis, which the candidates below share; each
    // one is cut back to here before another tail is added.
    int32_t headEnd = result.Length();
    result.Append(rest + lastSlash, restLength - lastSlash);
    if (result.Width(dc) > width) {
        // Not even the last component fits: an ellipsis and the end of its name.
        result.Truncate(keptEnd);
        int32_t ellipsisWidth = TextIdWidth(kTextEllipsis, dc);
        if (ellipsisWidth > remaining) return result.Result();
        result.AppendText(kTextEllipsis);
        const char* name = rest + lastSlash + 1;
        int32_t nameLength = restLength - lastSlash - 1;
        int32_t count = FittingLength(name, nameLength, remaining - ellipsisWidth, dc, true);
        result.Append(name + nameLength - count, count);
        return result.Result();
    }

    // Drop leading components one at a time until the tail fits; the last
    // component alone fits, as just checked.
    for (int32_t i = driveLength; i < lastSlash; ++i) {
        // Tails start at a backslash and are tried longest first. For "C:\a\b\c.txt" these are
        // "\a\b\c.txt" and "\b\c.txt"; "\c.txt" is left for after the loop.
        if (rest[i] != '\\') continue;
        result.Truncate(headEnd);
        result.Append(rest + i, restLength - i);
        if (result.Width(dc) <= width) return result.Result();
    }
    result.Truncate(headEnd);
    result.Append(rest + lastSlash, restLength - lastSlash);
    return result.Result();
}

RcString FitListText(const SortedVector& strings, int32_t width) {
    int32_t count = strings.LastIndex() + 1;
    if (count <= 0) return Piece(nullptr, 0);
    const RcString& first = *static_cast<const RcString*>(strings.GetAt(0));
    if (count == 1) return ShortenPathText(first, width);

    TextBuilder result;
    result.Append(first);
    for (int32_t i = 1; i < count; ++i) {
        result.AppendText(kTextListSeparator);
        result.Append(*static_cast<const RcString*>(strings.GetAt(i)));
    }
    // Everything fits: no room needs to be kept for the continuation mark.
    if (result.Width(nullptr) <= width) return result.Result();

    // Since something will be left out, the mark's width is set aside before any path is chosen.
    int32_t room = width - TextIdWidth(kTextContinuationMark, nullptr);
    result.Truncate(0);
    if (Measure(first, nullptr) > room) {
        RcString shortened = ShortenPathText(first, room);
        result.Append(shortened);
        // Append has copied the characters, so the new reference from ShortenPathText must be
        // released here.
        shortened.Release();
    } else {
        result.Append(first);
        for (int32_t i = 1; i < count; ++i) {
            // Taken before the separator is added, so that a path that does not fit is removed
            // together with its separator.
            int32_t before = result.Length();
            result.AppendText(kTextListSeparator);
            result.Append(*static_cast<const RcString*>(strings.GetAt(i)));
            if (result.Width(nullptr) > room) {
                result.Truncate(before);
                break;
            }
        }
    }
    result.AppendText(kTextContinuationMark);
    return result.Result();
}

void AppendShortenedPath(RcString& text, const RcString& path, int32_t width) {
    AppendOwned(text, ShortenPathText(path, width));
}

// The width limits the path alone; the two frame texts come on top of it.
RcString FramePathText(int beforeId, const RcString& path, int afterId, int32_t width) {
    RcString text;
    text.InitCopy(GetText(beforeId));
    AppendShortenedPath(text, path, width);
    AppendStr(text, GetText(afterId));
    return text;
}
