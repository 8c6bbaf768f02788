#pragma once
#include <cstdint>
// The title of a file window: its full path, with "[n] " before it when
// several windows show the path, "\" after it for a multi-directory window
// and " <result>" after it for a search-result window. Free of windows: the
// bracket texts come from the text table through the caller.

// The text ids of the brackets around the instance number and the search
// result.
constexpr int kTitleNumberOpenText = 506;
constexpr int kTitleNumberCloseText = 507;
constexpr int kTitleResultOpenText = 508;
constexpr int kTitleResultCloseText = 509;

struct TitleTexts {
    const char* numberOpen;
    const char* numberClose;
    const char* resultOpen;
    const char* resultClose;
};

enum class TitleKind {
    kDirectory,
    kMultiDirectory,
    kSearchResult,
};

// Writes the title of a window showing path with the instance number
// (0: none) into buffer, at most room - 1 characters and a terminating zero
// (nothing when room is 0), and returns the full title's length, so a
// caller with too small a buffer knows the size to ask for. The result text
// is used by search-result windows only.
int32_t ComposeFileWindowTitle(const char* path, int32_t instance, TitleKind kind, const char* resultText,
                               const TitleTexts& texts, char* buffer, int32_t room);

// The part of a title that is the path: after an instance prefix (the open
// text, decimal digits, the close text) and before a search-result suffix
// (from the first result open text, which no path holds, to a title ending
// in the result close text). A multi-directory window's trailing "\" stays.
struct TitlePathSpan {
    int32_t start;
    int32_t length;
};
TitlePathSpan FindPathInTitle(const char* title, const TitleTexts& texts);
