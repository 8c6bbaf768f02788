/*
 * Composes the status line from the counts: directories, a joining text, files, then the files'
 * total size. A count of zero leaves its part out, so two zeros give an empty text.
 */
#include "windows/browser/browser_status.h"

#include "foundation/text/size_text.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextOneDirectory = 651;
constexpr int kTextDirectories = 175;
constexpr int kTextAnd = 173;
constexpr int kTextOneFile = 652;
constexpr int kTextFiles = 172;
constexpr int kTextSizeOpen = 653;
constexpr int kTextSizeClose = 654;

// For a count of 1 the text stands alone, without a number put before it; a count of 3 gives "3"
// followed by the text for many.
void AppendCount(RcString& text, int32_t count, int oneTextId, int manyTextId) {
    if (count == 1) {
        AppendStr(text, GetText(oneTextId));
        return;
    }
    AppendDecimal(text, count);
    AppendStr(text, GetText(manyTextId));
}

}  // namespace

RcString BrowserStatusText(int32_t directories, int32_t files, uint64_t fileBytes) {
    RcString text;
    text.InitCStr("");
    if (directories > 0) AppendCount(text, directories, kTextOneDirectory, kTextDirectories);
    if (files > 0) {
        // Joins the two parts, so it is needed only when directories came first.
        if (directories > 0) AppendStr(text, GetText(kTextAnd));
        AppendCount(text, files, kTextOneFile, kTextFiles);
        AppendStr(text, GetText(kTextSizeOpen));
        AppendOwned(text, FormatSizeText(0, fileBytes));
        AppendStr(text, GetText(kTextSizeClose));
    }
    return text;
}
