#include "fs/entry_name_check.h"

#include "foundation/text/char_tables.h"

namespace {

// Characters that would split a path, name a drive or that Windows refuses
// in a name.
bool IsUnsafeChar(uint8_t c) {
    if (c < 32 || c == 127) return true;
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

bool EqualsNoCase(const char* text, int32_t length, const char* word) {
    int32_t i = 0;
    for (; i < length && word[i] != '\0'; ++i) {
        if (ToUpperChar(static_cast<uint8_t>(text[i])) != static_cast<uint8_t>(word[i])) return false;
    }
    return i == length && word[i] == '\0';
}

// Superscript one, two and three in code page 1252: Windows takes "COM\xB9"
// for the port as it takes "COM1".
constexpr uint8_t kSuperscriptOne = 0xB9;
constexpr uint8_t kSuperscriptTwo = 0xB2;
constexpr uint8_t kSuperscriptThree = 0xB3;

bool IsPortDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || c == kSuperscriptOne || c == kSuperscriptTwo || c == kSuperscriptThree;
}

// Windows opens a device for these base names whatever extension follows.
bool IsDeviceName(const char* text, int32_t length) {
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

// Maps the unsafe characters and trailing dots and blanks; the verdict
// without the device rule.
int32_t MendBytes(char* text, int32_t length) {
    if (length <= 0) return kEntryNameRefused;
    bool onlyDots = true;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '.' && text[i] != ' ') onlyDots = false;
    }
    if (onlyDots) return kEntryNameRefused;
    int32_t verdict = kEntryNameAccepted;
    for (int32_t i = 0; i < length; ++i) {
        if (IsUnsafeChar(static_cast<uint8_t>(text[i]))) {
            text[i] = '_';
            verdict = kEntryNameMapped;
        }
    }
    for (int32_t i = length - 1; i >= 0 && (text[i] == '.' || text[i] == ' '); --i) {
        text[i] = '_';
        verdict = kEntryNameMapped;
    }
    return verdict;
}

bool NeedsMending(const char* text, int32_t length) {
    if (length <= 0) return true;
    if (text[length - 1] == '.' || text[length - 1] == ' ') return true;
    if (text[0] == '.' && (length == 1 || (length == 2 && text[1] == '.'))) return true;
    for (int32_t i = 0; i < length; ++i) {
        if (IsUnsafeChar(static_cast<uint8_t>(text[i]))) return true;
    }
    return IsDeviceName(text, length);
}

}  // namespace

int32_t CheckEntryNameBytes(char* text, int32_t length) {
    int32_t verdict = MendBytes(text, length);
    if (verdict != kEntryNameRefused && IsDeviceName(text, length)) verdict = kEntryNameRefused;
    return verdict;
}

int32_t CheckEntryName(RcString* name) {
    if (!NeedsMending(name->CStr(), name->GetLength())) return kEntryNameAccepted;
    if (name->GetLength() <= 0) return kEntryNameRefused;
    name->MakeUnique();
    int32_t verdict = MendBytes(name->text, name->length);
    if (verdict == kEntryNameRefused) return verdict;
    if (IsDeviceName(name->CStr(), name->GetLength())) {
        RcString mapped = ConcatCStrStr("_", *name);
        name->Release();
        *name = mapped;
        verdict = kEntryNameMapped;
    }
    return verdict;
}
