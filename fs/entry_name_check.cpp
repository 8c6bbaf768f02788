#include "fs/entry_name_check.h"

#include "foundation/paths/device_name.h"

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
    return IsReservedDeviceName(text, length);
}

}  // namespace

int32_t CheckEntryNameBytes(char* text, int32_t length) {
    int32_t verdict = MendBytes(text, length);
    if (verdict != kEntryNameRefused && IsReservedDeviceName(text, length)) verdict = kEntryNameRefused;
    return verdict;
}

int32_t CheckEntryName(RcString* name) {
    if (!NeedsMending(name->CStr(), name->GetLength())) return kEntryNameAccepted;
    if (name->GetLength() <= 0) return kEntryNameRefused;
    name->MakeUnique();
    int32_t verdict = MendBytes(name->text, name->length);
    if (verdict == kEntryNameRefused) return verdict;
    if (IsReservedDeviceName(name->CStr(), name->GetLength())) {
        RcString mapped = ConcatCStrStr("_", *name);
        name->Release();
        *name = mapped;
        verdict = kEntryNameMapped;
    }
    return verdict;
}
