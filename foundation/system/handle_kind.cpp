/*
 * Tells section handles from others by asking the system for the object's type name and comparing
 * it with "Section".
 */
#include "foundation/system/handle_kind.h"

#include <winternl.h>

#include <cstring>

namespace {

// Room for the type record and its name.
constexpr ULONG kTypeInfoBytes = 512;
constexpr OBJECT_INFORMATION_CLASS kObjectTypeInformation = static_cast<OBJECT_INFORMATION_CLASS>(2);
constexpr wchar_t kSectionTypeName[] = L"Section";

}  // namespace

HandleKind KindOfHandle(HANDLE handle, NtQueryObjectCall query) {
    if (!query) return kHandleKindUnknown;
    alignas(8) unsigned char buffer[kTypeInfoBytes];
    ULONG written = 0;
    // A negative status is a failure, so a handle that cannot be queried counts as not a section.
    if (query(handle, kObjectTypeInformation, buffer, sizeof(buffer), &written) < 0) return kHandleOther;
    const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
    // TypeName.Length counts bytes without a terminator: 7 characters of 2 bytes make 14. Equal
    // lengths are required before memcmp, so longer names do not match by prefix.
    const size_t nameBytes = sizeof(kSectionTypeName) - sizeof(wchar_t);
    const bool section = info->TypeName.Buffer && info->TypeName.Length == nameBytes &&
                         std::memcmp(info->TypeName.Buffer, kSectionTypeName, nameBytes) == 0;
    return section ? kHandleSection : kHandleOther;
}
