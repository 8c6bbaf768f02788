#include "archive/zip/zip_names.h"

#include <windows.h>

#include "archive/archive_catalog.h"
#include "archive/zip/zip_entry.h"
#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"

namespace {

constexpr char kReplacement = '_';

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One UTF-16 character in the ANSI code page, exactly (no best fit: a
// character that comes back as another one has no ANSI form). 0 when none.
char AnsiOf(wchar_t unit) {
    char out[4];
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr,
                                            &usedDefault);
    if (written != 1 || usedDefault) return 0;
    wchar_t back = 0;
    if (MultiByteToWideChar(CP_ACP, 0, out, 1, &back, 1) != 1 || back != unit) return 0;
    return out[0];
}

// The ANSI text of UTF-16 units: every character without an ANSI form
// becomes '_' (so does U+FFFD where it stands for bytes that were no
// UTF-8: invalid), and *lossy is set.
RcString WideNameToAnsi(const wchar_t* wide, int units, bool invalid, bool* lossy) {
    char* out = static_cast<char*>(MemAlloc(units > 0 ? units : 1));
    int32_t used = 0;
    for (int i = 0; i < units; ++i) {
        const wchar_t unit = wide[i];
        char ansi = unit == 0xFFFD && invalid ? 0 : AnsiOf(unit);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(wide[i + 1])) {
            // One character outside the basic plane: one replacement.
            ++i;
            ansi = 0;
        }
        if (ansi == 0) {
            ansi = kReplacement;
            *lossy = true;
        }
        out[used++] = ansi;
    }
    RcString text;
    text.InitBuffer(out, used);
    MemFree(out);
    return text;
}

}  // namespace

int SurvivesOemRoundTrip(const RcString& ansi) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ansi.CStr());
    for (int32_t i = 0; i < ansi.GetLength(); ++i) {
        if (g_OemToAnsi[g_AnsiToOem[bytes[i]]] != bytes[i]) return 0;
    }
    return 1;
}

RcString EncodeZipName(const RcString& ansi, int utf8Only, bool* utf8) {
    *utf8 = false;
    RcString stored;
    if (!utf8Only && SurvivesOemRoundTrip(ansi)) {
        stored.InitCopy(ansi);
        stored.AnsiToOem();
        return stored;
    }
    *utf8 = true;
    const int32_t length = ansi.GetLength();
    if (length == 0) {
        stored.InitCStr("");
        return stored;
    }
    wchar_t* wide = static_cast<wchar_t*>(MemAlloc(static_cast<ptrdiff_t>(length) * sizeof(wchar_t)));
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.CStr(), length, wide, length);
    // Each UTF-16 unit takes at most three bytes of UTF-8.
    const int room = units * 3;
    char* bytes = static_cast<char*>(MemAlloc(room > 0 ? room : 1));
    const int written = units > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, units, bytes, room, nullptr, nullptr) : 0;
    if (written > 0) {
        stored.InitBuffer(bytes, written);
    } else {
        stored.InitCStr("");
    }
    MemFree(bytes);
    MemFree(wide);
    return stored;
}

RcString DecodeUtf8ZipName(const uint8_t* raw, int32_t length, bool* lossy) {
    *lossy = false;
    RcString text;
    if (length <= 0) {
        text.InitCStr("");
        return text;
    }
    const char* bytes = reinterpret_cast<const char*>(raw);
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, length, nullptr, 0);
    bool invalid = units <= 0;
    // Bytes that are no UTF-8 still give a name: each bad byte one '_'.
    if (invalid) units = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    wchar_t* wide = static_cast<wchar_t*>(MemAlloc(static_cast<ptrdiff_t>(units > 0 ? units : 1) * sizeof(wchar_t)));
    units = MultiByteToWideChar(CP_UTF8, 0, bytes, length, wide, units);
    text = WideNameToAnsi(wide, units, invalid, lossy);
    MemFree(wide);
    return text;
}

RcString DecodeUtf16Name(const uint8_t* raw, int32_t length, bool* lossy) {
    *lossy = false;
    int32_t units = length / 2;
    wchar_t* wide = static_cast<wchar_t*>(MemAlloc(static_cast<ptrdiff_t>(units > 0 ? units : 1) * sizeof(wchar_t)));
    for (int32_t i = 0; i < units; ++i) wide[i] = static_cast<wchar_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    // Some writers end the name with a zero unit.
    while (units > 0 && wide[units - 1] == 0) --units;
    RcString text = WideNameToAnsi(wide, units, false, lossy);
    MemFree(wide);
    return text;
}

FileNameString MakeZipDisplayName(const uint8_t* raw, int32_t length, bool utf8, int32_t* changedForSafety) {
    if (!utf8) return MakeEntryDisplayName(raw, length, changedForSafety);
    bool lossy = false;
    AutoString ansi(DecodeUtf8ZipName(raw, length, &lossy));
    FileNameString name = MakeAnsiEntryDisplayName(ansi.Get(), changedForSafety);
    if (lossy && changedForSafety != nullptr) *changedForSafety = 1;
    return name;
}

int32_t ZipPathCharset(const CatalogNode* node) {
    for (int32_t i = 0; i < node->rawPathLength; ++i) {
        if (node->rawPath[i] >= 0x80) {
            const ZipEntry* directory = static_cast<const ZipEntry*>(node->entry);
            return directory != nullptr && (directory->flags & kZipFlagUtf8) ? kZipPathUtf8 : kZipPathOem;
        }
    }
    return kZipPathAscii;
}
