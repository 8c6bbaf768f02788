#pragma once
#include <cstdint>

#include "editor/text/text_line_source.h"

// The editor's search over its lines: forwards or backwards from the caret,
// with or without case, optionally whole words only. Lines are searched as
// stored, and because their trailing blanks are never stored, pattern blanks
// that run past a line's end match the blanks that are not there. Free of
// windows.h: the character tables come in as inputs.

// FindReplaceOptions bits.
constexpr uint32_t kFindCaseSensitive = 1;
constexpr uint32_t kFindConfirmEach = 2;
constexpr uint32_t kFindWholeWords = 4;
constexpr uint32_t kFindBackwards = 8;
constexpr uint32_t kFindReplaceAll = 16;
// The editor's own bit: the user chose to replace the rest of the run
// without being asked.
constexpr uint32_t kFindReplaceRestUnasked = 32;

// Last column a caret or a selection end may stand in.
constexpr int32_t kFindLastColumn = 1022;

struct FindCharTables {
    const uint8_t* ansiUpper;     // g_UpperCase
    const uint8_t* oemUpper;      // g_OemUpperCase
    const uint8_t* ansiToOem;     // g_AnsiToOem
    bool (*isWordSeparator)(uint8_t c);
};

struct FindPosition {
    int32_t column;
    int32_t row;
};

// A prepared search: the pattern in the document's character set (upper
// case unless case-sensitive) and the fold applied to line characters.
struct FindRequest {
    const uint8_t* pattern;
    int32_t length;
    int32_t trailingBlanks;
    uint32_t options;
    const uint8_t* lineFold;      // null when case-sensitive
    bool (*isWordSeparator)(uint8_t c);
};

// Turns the dialog's ANSI text into the pattern of a request; out holds
// length bytes and must outlive the request.
FindRequest PrepareFindRequest(const char* text, int32_t length, uint32_t options, bool oemDocument,
                               const FindCharTables& tables, uint8_t* out);

// A match at column of a line of length characters is rejected when it
// starts or ends inside a word; a match that begins or ends with a
// separator may touch a word.
bool IsWholeWordAt(const char* line, int32_t length, int32_t column, int32_t patternLength,
                   bool (*isWordSeparator)(uint8_t c));

// The first match from the caret; false when none (or the pattern is empty).
// Backwards the first column tried is the caret column minus the pattern
// length, so the match found ends at or before the caret.
bool FindMatch(const TextLineSource& lines, const FindRequest& request, FindPosition caret, FindPosition* match);

// Where selecting a match puts selection and caret: the caret goes first to
// the far end (so the whole match scrolls into sight), then to the near end
// (the end forwards, the start backwards).
struct MatchSelection {
    FindPosition start;
    FindPosition end;
    FindPosition farCaret;
    FindPosition nearCaret;
};
MatchSelection SelectMatch(FindPosition match, int32_t patternLength, bool backwards);

// Whether replacing a match keeps its line within kFindLastColumn
// characters: the line loses the matched characters it stores (a tail
// match stores fewer than the pattern has) and gains the replacement. A
// replacement that does not fit is skipped and the run goes on.
bool ReplacementFits(int32_t lineLength, int32_t column, int32_t patternLength, int32_t replaceLength);

// What one step of a replace run did with a match.
enum class ReplaceStep {
    kStop,
    kSkipped,
    kReplaced,
};

// The window's side of a replace run: its question boxes and the edit.
class ReplaceRunHost {
public:
    // Replaces (or, after the user's answer or a limit, skips) the match.
    virtual ReplaceStep ReplaceAt(FindPosition match) = 0;

protected:
    ~ReplaceRunHost() = default;
};

// Where the next search of a replace run starts. Forwards it is the caret
// behind the replacement (or behind the skipped match). Backwards it is the
// match start, so the next match lies before it: starting from the caret
// behind the replacement would search the replacement itself, and a
// replacement that matches again (a -> A without case, a -> aa) would be
// replaced without end.
FindPosition NextRunOrigin(FindPosition match, ReplaceStep step, int32_t patternLength, int32_t replaceLength,
                           bool backwards);

// The replace run from a first match: replaces it, and with replace-all
// searches on and replaces until no match is left or the host stops.
// findOptions is the window's options word, in which the host sets
// kFindReplaceRestUnasked when the user answers so; the run clears it at its
// end, so the following run asks again. Returns the number of matches
// replaced.
int32_t RunReplace(const TextLineSource& lines, const FindRequest& request, int32_t replaceLength,
                   FindPosition firstMatch, ReplaceRunHost& host, uint32_t* findOptions);
