/*
 * Joins the quotation text to both ends of a path such as C:\a b.txt, while C:\a.txt or an already
 * enclosed path comes back as a copy.
 */
#include "app/programs/command_path_text.h"

#include "app/programs/command_quoting.h"
#include "foundation/text/text_table.h"

namespace {
constexpr int kTextQuote = 20;
}

RcString QuoteForCommandLine(const RcString& path) {
    RcString result;
    if (!NeedsCommandQuotes(path.CStr(), static_cast<size_t>(path.GetLength()))) {
        result.InitCopy(path);
        return result;
    }
    const RcString& quote = GetText(kTextQuote);
    result = ConcatStr(quote, path);
    AppendStr(result, quote);
    return result;
}
