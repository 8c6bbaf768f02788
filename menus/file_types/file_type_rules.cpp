/*
 * Turns typed text into an extension in upper case and judges extensions and class names. The
 * prefixes and suffixes come from the text table.
 */
#include "menus/file_types/file_type_rules.h"

#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "menus/file_types/file_types_dialog.h"

namespace {

constexpr int kTextDot = 95;
constexpr int kTextOwnClassSuffix = 93;

bool StartsWith(const RcString& text, const RcString& prefix) {
    // An empty prefix matches nothing, so a blank table text strips nothing.
    return prefix.length > 0 && text.length >= prefix.length &&
           CompareBytes(text.text, prefix.length, prefix.text, prefix.length) == 0;
}

}  // namespace

RcString ExtensionOfTypedText(const RcString& typed) {
    RcString text;
    text.InitCopy(typed);
    TrimBlanks(text);
    text.ToUpper();
    int32_t skip = 0;
    // One prefix goes at most, the longer tried first: " *.txt" gives "TXT", while "..txt" gives
    // ".TXT", which IsDefinableExtension refuses for its dot.
    if (StartsWith(text, GetText(kTextMaskPrefix))) {
        skip = GetText(kTextMaskPrefix).length;
    } else if (StartsWith(text, GetText(kTextDot))) {
        skip = GetText(kTextDot).length;
    }
    RcString extension = text.Mid(skip, text.length);
    text.Release();
    return extension;
}

bool IsDefinableExtension(const RcString& extension) {
    return IsValidLongName(extension.text, extension.length) && extension.Find(0, GetText(kTextDot)) < 0;
}

RcString DefaultTypeDescription(const RcString& extension) {
    return ConcatStr(extension, GetText(kTextDescriptionSuffix));
}

bool IsForeignClass(const RcString& extension, const RcString& className) {
    AutoString own(ConcatStr(extension, GetText(kTextOwnClassSuffix)));
    own->ToUpper();
    AutoString named(RcString{});
    // Works on a copy, so the record's class name keeps its case.
    named->InitCopy(className);
    named->ToUpper();
    return !named->Equals(own);
}
