#pragma once
#include <cstdint>
// The one rule that decides what a name from outside (an archive member, a
// disk image entry, a file a help file brings) may become on disk: a path
// that stays below the directory it is put in, made of names that never
// open a device and that Windows creates exactly as shown. Header-only and
// free of Windows and of the C runtime, so that the self-extracting stubs,
// which have no C runtime, use the same rule as the program and the
// converter.
//
// A path ('/'-separated, see ConfineEntryPath) loses what would climb out
// of it; each of its names then passes MendEntryName:
// - control bytes, DEL and \ / : * ? " < > | become '_';
// - trailing dots and blanks are cut, as Windows cuts them when it opens
//   the name ("a." would open "a");
// - two dots in a row inside a name become "__", so that no name reads as
//   a step up when a path is pieced together from it;
// - nothing is left of an empty name or one made only of dots and blanks
//   ("." and ".." among them): the caller gives a stand-in or leaves the
//   entry out;
// - a device name (CON, NUL.TXT, COM1.log ...) gets a leading '_'.

namespace entry_name_detail {

// Device names are plain ASCII, so ASCII folding is enough and needs no
// code-page tables.
inline uint8_t AsciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

inline bool EqualsNoCase(const char* text, int32_t length, const char* word) {
    int32_t i = 0;
    for (; i < length && word[i] != '\0'; ++i) {
        if (AsciiUpper(static_cast<uint8_t>(text[i])) != static_cast<uint8_t>(word[i])) return false;
    }
    return i == length && word[i] == '\0';
}

// Superscript one, two and three in code page 1252: Windows takes "COM\xB9"
// for the port as it takes "COM1".
inline bool IsPortDigit(uint8_t c) { return (c >= '0' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

inline bool IsDriveLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace entry_name_detail

// True when the length bytes of text (one name, no NUL needed) name a
// device: CON, PRN, AUX, NUL, CLOCK$, CONIN$, CONOUT$, COM1-9 and LPT1-9,
// in any case, with any extension and with blanks before the extension.
inline bool IsDeviceName(const char* text, int32_t length) {
    using namespace entry_name_detail;
    int32_t base = 0;
    while (base < length && text[base] != '.') ++base;
    while (base > 0 && text[base - 1] == ' ') --base;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (EqualsNoCase(text, base, device)) return true;
    }
    return base == 4 && (EqualsNoCase(text, 3, "COM") || EqualsNoCase(text, 3, "LPT")) &&
           IsPortDigit(static_cast<uint8_t>(text[3]));
}

// Characters that would split a path, name a drive or a stream, or that
// Windows refuses in a name.
inline bool IsUnsafeEntryNameChar(uint8_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

// MendEntryName's answer when no safe name is left.
constexpr int32_t kEntryNameNone = -1;

// Mends the name text[0, length) in place into a safe name and returns its
// new length (at most capacity: a device name's leading '_' needs one byte
// more than the name). kEntryNameNone when nothing is left of it or the
// '_' does not fit. *changed (optional) tells whether the name changed.
inline int32_t MendEntryName(char* text, int32_t length, int32_t capacity, bool* changed) {
    bool mended = false;
    for (int32_t i = 0; i < length; ++i) {
        if (IsUnsafeEntryNameChar(static_cast<uint8_t>(text[i]))) {
            text[i] = '_';
            mended = true;
        }
    }
    int32_t kept = length;
    while (kept > 0 && (text[kept - 1] == '.' || text[kept - 1] == ' ')) --kept;
    if (kept != length) mended = true;
    for (int32_t i = 0; i + 1 < kept; ++i) {
        if (text[i] == '.' && text[i + 1] == '.') {
            text[i] = text[i + 1] = '_';
            mended = true;
        }
    }
    if (kept > 0 && IsDeviceName(text, kept)) {
        if (kept + 1 > capacity) {
            kept = kEntryNameNone;
        } else {
            for (int32_t i = kept; i > 0; --i) text[i] = text[i - 1];
            text[0] = '_';
            ++kept;
        }
        mended = true;
    }
    if (changed != nullptr) *changed = mended;
    return kept > 0 ? kept : kEntryNameNone;
}

// True when the name text[0, length) passes MendEntryName unchanged.
inline bool IsSafeEntryName(const char* text, int32_t length) {
    if (length <= 0 || text[length - 1] == '.' || text[length - 1] == ' ') return false;
    for (int32_t i = 0; i < length; ++i) {
        if (IsUnsafeEntryNameChar(static_cast<uint8_t>(text[i]))) return false;
        if (text[i] == '.' && i + 1 < length && text[i + 1] == '.') return false;
    }
    return !IsDeviceName(text, length);
}

// Confines a stored '/'-separated path in place so that it stays below the
// directory it is put in: a drive ("C:") in front of the first part kept
// (also behind dropped parts as in "../C:x", and repeated), leading '/',
// and empty, "." and ".." parts are removed. A trailing '/' (a directory)
// is kept. Returns the new length; 0 when nothing is left.
inline int32_t ConfineEntryPath(uint8_t* name, int32_t length) {
    if (length <= 0) return 0;
    const bool directory = name[length - 1] == '/';
    int32_t out = 0;
    int32_t i = 0;
    while (i < length) {
        int32_t end = i;
        while (end < length && name[end] != '/') ++end;
        int32_t from = i;
        while (out == 0 && end - from >= 2 && name[from + 1] == ':' &&
               entry_name_detail::IsDriveLetter(name[from])) {
            from += 2;
        }
        const int32_t part = end - from;
        const bool dropped = part == 0 || (part == 1 && name[from] == '.') ||
                             (part == 2 && name[from] == '.' && name[from + 1] == '.');
        if (!dropped) {
            if (out != 0) name[out++] = '/';
            for (int32_t k = 0; k < part; ++k) name[out++] = name[from + k];
        }
        i = end + 1;
    }
    if (out == 0) return 0;
    if (directory) name[out++] = '/';
    return out;
}
