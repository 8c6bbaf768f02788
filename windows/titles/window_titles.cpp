/*
 * Builds a window's title around its path and finds the path again in a finished title. Composing
 * adds the pieces in order to a bounded writer, which is given the room. Finding measures the
 * number prefix first and then looks for the suffix only in what follows it. Both directions need
 * the same bracket texts, and an incomplete prefix or suffix counts as part of the path.
 */
#include "windows/titles/window_titles.h"

#include <cstring>

#include "foundation/text/bounded_text_writer.h"

namespace {

constexpr char kMultiDirectoryMark[] = "\\";
// The digits of any 32-bit number.
constexpr int32_t kNumberDigitsMax = 10;

int32_t FormatDecimal(uint32_t number, char* digits) {
    char reversed[kNumberDigitsMax];
    int32_t count = 0;
    do {
        // The body runs before the test, so 0 still gives one digit.
        reversed[count++] = char('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (int32_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

bool StartsWith(const char* text, int32_t length, const char* start) {
    const int32_t startLength = int32_t(std::strlen(start));
    // The length is compared first, so memcmp does not read past the text.
    return startLength <= length && std::memcmp(text, start, size_t(startLength)) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of an instance prefix at the title's start, or 0.
int32_t PrefixLength(const char* title, int32_t length, const TitleTexts& texts) {
    const int32_t open = int32_t(std::strlen(texts.numberOpen));
    if (open == 0 || !StartsWith(title, length, texts.numberOpen)) return 0;
    int32_t at = open;
    while (at < length && IsDigit(title[at])) ++at;
    // At least one digit is required. With "[" and "] " as brackets, "[12] C:\" gives 5, while "[]
    // C:\" gives 0 and stays whole.
    if (at == open || !StartsWith(title + at, length - at, texts.numberClose)) return 0;
    return at + int32_t(std::strlen(texts.numberClose));
}

// Where a search-result suffix starts within the path part, or its end.
int32_t SuffixStart(const char* path, int32_t length, const TitleTexts& texts) {
    const int32_t open = int32_t(std::strlen(texts.resultOpen));
    const int32_t close = int32_t(std::strlen(texts.resultClose));
    // An empty bracket text would match anywhere, so it means no suffix. The length test also
    // keeps the read before the closing text from starting ahead of the path.
    if (open == 0 || close == 0 || length < open + close) return length;
    if (std::memcmp(path + length - close, texts.resultClose, size_t(close)) != 0) return length;
    // Searching forward leaves a result text that itself holds the open text inside the suffix:
    // with " <" and ">", "C:\docs <a <b>" gives 7. The bound keeps the two brackets from
    // overlapping.
    for (int32_t at = 0; at + open <= length - close; ++at) {
        if (std::memcmp(path + at, texts.resultOpen, size_t(open)) == 0) return at;
    }
    return length;
}

}  // namespace

int32_t ComposeFileWindowTitle(const char* path, int32_t instance, TitleKind kind, const char* resultText,
                               const TitleTexts& texts, char* buffer, int32_t room) {
    BoundedTextWriter title(buffer, room);
    if (instance > 0) {
        char digits[kNumberDigitsMax];
        title.Add(texts.numberOpen);
        title.Add(digits, FormatDecimal(uint32_t(instance), digits));
        title.Add(texts.numberClose);
    }
    title.Add(path);
    if (kind == TitleKind::kMultiDirectory) title.Add(kMultiDirectoryMark);
    if (kind == TitleKind::kSearchResult) {
        title.Add(texts.resultOpen);
        title.Add(resultText);
        title.Add(texts.resultClose);
    }
    return title.Finish();
}

TitlePathSpan FindPathInTitle(const char* title, const TitleTexts& texts) {
    const int32_t length = int32_t(std::strlen(title));
    const int32_t start = PrefixLength(title, length, texts);
    // The suffix is sought from start on, so its position there is also the path's length.
    return {start, SuffixStart(title + start, length - start, texts)};
}
