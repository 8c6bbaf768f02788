#include "fs/entry_name_check.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/entry_name_rule.h"

int32_t CheckEntryNameBytes(char* text, int32_t length) {
    if (IsSafeEntryName(text, length)) return kEntryNameAccepted;
    // A fixed buffer keeps its length: a name the rule would cut or lengthen
    // has no safe form here.
    const int32_t mended = MendEntryName(text, length, length, nullptr);
    return mended == length ? kEntryNameMapped : kEntryNameRefused;
}

int32_t CheckEntryName(RcString* name) {
    const int32_t length = name->GetLength();
    if (IsSafeEntryName(name->CStr(), length)) return kEntryNameAccepted;
    if (length <= 0) return kEntryNameRefused;
    // One byte more for the '_' in front of a device name.
    char* work = static_cast<char*>(MemAlloc(length + 1));
    for (int32_t i = 0; i < length; ++i) work[i] = name->CStr()[i];
    const int32_t mended = MendEntryName(work, length, length + 1, nullptr);
    int32_t verdict = kEntryNameRefused;
    if (mended != kEntryNameNone) {
        name->Release();
        name->InitBuffer(work, mended);
        verdict = kEntryNameMapped;
    }
    MemFree(work);
    return verdict;
}
