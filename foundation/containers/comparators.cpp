/*
 * Orders strings, file names and activity records, and compares elements with search keys.
 * Elements arrive as untyped pointers and are cast without a check, so a vector must be paired
 * with a comparator for its own element type. The two key functions repeat the comparison of an
 * order function, with the element on the left.
 */
#include "foundation/containers/comparators.h"

#include "foundation/text/file_name_string.h"
#include "foundation/tasks/tasks.h"

namespace {

const RcString& AsString(const void* element) { return *static_cast<const RcString*>(element); }
const FileNameString& AsFileName(const void* element) {
    return *static_cast<const FileNameString*>(element);
}

// The text from its second character on; an empty text stays empty rather
// than reading past its NUL.
int CompareFromSecondChar(const RcString& a, const RcString& b) {
    // Skipping nothing for an empty text keeps its length at 0 instead of -1. As the first
    // character has no say, +abc and -abc compare equal, and so do a one-character text and an
    // empty one.
    int32_t skipA = a.length > 0 ? 1 : 0;
    int32_t skipB = b.length > 0 ? 1 : 0;
    return CompareBytes(a.text + skipA, a.length - skipA, b.text + skipB, b.length - skipB);
}

}  // namespace

int CompareStrings(const void* a, const void* b, uint32_t mode) {
    switch (mode) {
    case kStringsAscending:
        return AsString(a).Compare(AsString(b));
    case kStringsDescending:
        return AsString(b).Compare(AsString(a));
    case kStringsNoCase:
        return CompareNamesNoCase(AsString(a).text, AsString(b).text, true);
    default:
        return CompareFromSecondChar(AsString(a), AsString(b));
    }
}

int CompareStringsIgnoringMode(const void* a, const void* b, uint32_t) {
    return AsString(a).Compare(AsString(b));
}

int CompareStringKey(const void* element, const void* key) {
    return AsString(element).Compare(AsString(key));
}

int CompareFileNames(const void* a, const void* b, uint32_t mode) {
    int result = FileNameString::Compare(AsFileName(a), AsFileName(b));
    return mode != 0 ? -result : result;
}

int CompareFileNameStrings(const void* a, const void* b, uint32_t) {
    return FileNameString::Compare(AsFileName(a), AsFileName(b));
}

int CompareFileNameKey(const void* element, const void* key) {
    return FileNameString::Compare(AsFileName(element), AsFileName(key));
}

int CompareNumberedTexts(const void* a, const void* b, uint32_t) {
    const ActivityRecord& first = *static_cast<const ActivityRecord*>(a);
    const ActivityRecord& second = *static_cast<const ActivityRecord*>(b);
    int result = CompareSigned(first.owner, second.owner);
    if (result != 0) return result;
    // Reached only for equal owners. A missing name counts as 0 and a present one as 1, so the
    // missing one sorts first and two missing ones are equal, and neither pointer is followed.
    if (!first.name || !second.name) return CompareSigned(first.name != nullptr, second.name != nullptr);
    return first.name->Compare(*second.name);
}
